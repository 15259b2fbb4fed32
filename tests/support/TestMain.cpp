// Test main: every test program runs in its own temporary HOME with the XDG folders inside
// it, a fixed locale and, for widget and GUI tests, Qt's offscreen platform. No test ever touches
// the user's real folders.
#include <gmock/gmock.h>

#include <QtGlobal>
#include <cstdlib>
#include <string>

#include "tests/support/TestEnv.h"

#if defined(SENDWELL_TEST_WIDGETS)
#include "shell/ui/MessageBox.h"
#include <QApplication>
#elif defined(SENDWELL_TEST_GUI)
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif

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
    const std::string base = g_tempRoot;
    ::setenv("HOME", base.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (base + "/etc-xdg").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("TZ", "UTC", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The fax layer looks for serial devices here, never among the machine's own.
    ::setenv("SENDWELL_SERIAL_ROOT", (base + "/serial-root").c_str(), 1);
    // Nor among its scanners: a folder without SANE's settings names no scanner driver (a test
    // that wants SANE's test device sets it up in its own folder).
    ::setenv("SANE_CONFIG_DIR", (base + "/no-sane").c_str(), 1);
    ::setenv("SENDWELL_PROGRAM_DATA_DIR", SENDWELL_TEST_PROGRAM_DATA_DIR, 0);
    ::setenv("SENDWELL_SOURCE_DIR", SENDWELL_TEST_SOURCE_DIR, 0);

    testing::InitGoogleMock(&argc, argv);
#if defined(SENDWELL_TEST_WIDGETS)
    QApplication app(argc, argv);
    MessageBox::SetTestMode(true);
#elif defined(SENDWELL_TEST_GUI)
    // Text drawn on pages needs a GUI application, without any widget.
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    int rc = RUN_ALL_TESTS();
    if (!std::getenv("SENDWELL_KEEP_TEST_DIR"))
        std::system(("rm -rf '" + base + "'").c_str());
    return rc;
}
