// Test main for the parts of the imaging layer that draw text: they need a QGuiApplication,
// which the shared test main does not make. Same isolation as the shared one: a temporary
// HOME with the XDG folders inside it, a fixed locale, Qt's offscreen platform.
#include <gmock/gmock.h>

#include <QGuiApplication>

#include <cstdlib>
#include <string>

#include "tests/support/TestEnv.h"

namespace {
std::string g_tempRoot;
}

const std::string& TestTempRoot()
{
    return g_tempRoot;
}

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/sendwell-test-XXXXXX";
    const char* root = ::mkdtemp(pattern);
    if (!root)
        return 2;
    g_tempRoot = root;
    for (const auto& [name, sub] : { std::pair { "HOME", "" }, std::pair { "XDG_DATA_HOME", "/data" },
             std::pair { "XDG_CONFIG_HOME", "/config" }, std::pair { "XDG_CACHE_HOME", "/cache" },
             std::pair { "XDG_CONFIG_DIRS", "/etc-xdg" }, std::pair { "XDG_RUNTIME_DIR", "/runtime" } })
        ::setenv(name, (g_tempRoot + sub).c_str(), 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("TZ", "UTC", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleMock(&argc, argv);
    QGuiApplication app(argc, argv);
    const int rc = RUN_ALL_TESTS();
    if (!std::getenv("SENDWELL_KEEP_TEST_DIR"))
        std::system(("rm -rf '" + g_tempRoot + "'").c_str());
    return rc;
}
