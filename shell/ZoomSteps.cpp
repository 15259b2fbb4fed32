/*
 * Loads and saves the zoom tables of an ini file. Reading is all or nothing: the base and both
 * counts are checked first, then each table, and one bad value rejects the whole set. Writing
 * checks nothing, so steps that break these rules are stored but refused at the next read.
 */
#include "shell/ZoomSteps.h"

#include "outside/platform/IniFile.h"

namespace {
constexpr const char* kSection = "BZOOM";
constexpr int kMaxSteps = 10;

// Reads count steps under prefix1..prefixN: the first equal to the base, each further one
// strictly above the one before.
bool ReadTable(const std::string& path, const char* prefix, int count, int base, std::vector<int>* table)
{
    for (int i = 1; i <= count; ++i) {
        const int step = ini::ReadInt(path, kSection, prefix + std::to_string(i), -1);
        // The table must come in empty; back() is reached only from the second step on. With base
        // 100, the steps 100, 150, 200 pass and 100, 150, 150 fail. A missing key reads as -1 and
        // fails as well.
        if (i == 1 ? step != base : step <= table->back())
            return false;
        table->push_back(step);
    }
    return true;
}
} // namespace

std::optional<ZoomSteps> ReadZoomSteps(const std::string& iniPath)
{
    ZoomSteps steps;
    steps.base = ini::ReadInt(iniPath, kSection, "BASE", -1);
    const int enlargeCount = ini::ReadInt(iniPath, kSection, "E_NUM", -1);
    const int reduceCount = ini::ReadInt(iniPath, kSection, "R_NUM", -1);
    // The limits on the counts also bound the loops in ReadTable, whatever the file says.
    if (steps.base < 1 || steps.base > 1000 || enlargeCount < 1 || enlargeCount > kMaxSteps || reduceCount < 1
        || reduceCount > kMaxSteps)
        return std::nullopt;
    if (!ReadTable(iniPath, "E_", enlargeCount, steps.base, &steps.enlarge)
        || !ReadTable(iniPath, "R_", reduceCount, steps.base, &steps.reduce))
        return std::nullopt;
    return steps;
}

void WriteZoomSteps(const std::string& iniPath, const ZoomSteps& steps)
{
    ini::WriteInt(iniPath, kSection, "BASE", steps.base);
    // Step keys beyond a new, smaller count are not deleted; ReadZoomSteps stops at the count and
    // does not see them.
    ini::WriteInt(iniPath, kSection, "E_NUM", int(steps.enlarge.size()));
    for (size_t i = 0; i < steps.enlarge.size(); ++i)
        ini::WriteInt(iniPath, kSection, "E_" + std::to_string(i + 1), steps.enlarge[i]);
    ini::WriteInt(iniPath, kSection, "R_NUM", int(steps.reduce.size()));
    for (size_t i = 0; i < steps.reduce.size(); ++i)
        ini::WriteInt(iniPath, kSection, "R_" + std::to_string(i + 1), steps.reduce[i]);
}
