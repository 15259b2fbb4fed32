// IsValidFaxNumber reads five keys of the program ini on every call; importers call it once
// per record. Measures a call on an unchanged file of realistic size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "shell/CBroadcastApp.h"
#include "shell/FieldHelpers.h"

static void BM_IsValidFaxNumber(benchmark::State& state)
{
    char dir[] = "/tmp/sendwell-bench-XXXXXX";
    theApp.m_szIniFile = std::string(::mkdtemp(dir)) + "/Sendwell.ini";
    {
        std::ofstream ini(theApp.m_szIniFile);
        for (int s = 0; s < 40; ++s) {
            ini << "[Section " << s << "]\n";
            for (int k = 0; k < 15; ++k)
                ini << "Key" << k << "=value " << k << "\n";
        }
        ini << "[Fax Number Format]\nComma=1\nHashmark=0\nAsterisk=1\nExclamation=0\nAmhersamp=0\n";
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(IsValidFaxNumber("(555) 123-4567,89", 0, 0));
    std::remove(theApp.m_szIniFile.c_str());
}
BENCHMARK(BM_IsValidFaxNumber);

BENCHMARK_MAIN();
