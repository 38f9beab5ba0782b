// Linked into every test program: started by hand, outside CTest, a program
// gets the settings CTest gives it (cmake/RKModule.cmake,
// rk_test_environment): test mode (headless display), where the sources and
// the build are, a home of its own that is removed at exit (no test writes
// the user's real settings), and its folder of the build as the working
// folder. Settings the caller gave are kept; under CTest nothing changes.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "RKTestLsanSuppressions.h"
#include "testsupport/RKTestTempDir.h"

extern "C" const char* __lsan_default_options();

namespace {

std::string* g_byHandHome = nullptr;

void RKTestRemoveByHandHome()
{
    std::error_code ec;
    std::filesystem::remove_all(*g_byHandHome, ec);
}

void RKTestSetIfUnset(const char* name, const std::string& value)
{
    setenv(name, value.c_str(), 0);
}

// Before any static object of the program reads its settings.
__attribute__((constructor(101))) void RKTestByHandEnvironment()
{
    if (std::getenv("RK_TEST_MODE"))
        return; // CTest's run, or one that chose its own settings
    setenv("RK_TEST_MODE", "1", 1);
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
    try {
        RKTestSetIfUnset("RK_BINARY_DIR", RKTestBuildDir());
        const std::string source = RKTestSourceDir();
        RKTestSetIfUnset("RK_SOURCE_DIR", source);
        // The programs a test starts (the player, the uninstaller) check
        // their leaks as CTest has them do.
        RKTestSetIfUnset("LSAN_OPTIONS", std::string(__lsan_default_options()) +
                                             ":suppressions=" + source + "/testsupport/lsan-suppressions.txt");
    } catch (...) {
        // A program outside its build tree: the tests that need it say so.
    }
    const char* base = std::getenv("TMPDIR");
    std::string home = std::string(base && *base ? base : "/tmp") + "/rktest-home.XXXXXX";
    if (mkdtemp(home.data())) {
        g_byHandHome = new std::string(home);
        std::atexit(RKTestRemoveByHandHome);
        setenv("HOME", home.c_str(), 1);
        setenv("RK_REGISTRY_USER", (home + "/registry-user.db").c_str(), 1);
        setenv("RK_REGISTRY_MACHINE", (home + "/registry-machine.db").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    }
    RKTestSetIfUnset("RK_TRACE", "0");
    // CTest runs a module's program in the module's build folder, where
    // the program lies.
    if (!ec && chdir(self.parent_path().c_str()) != 0) {
        // Left where it was started; paths through the build tree still serve.
    }
}

} // namespace

// The sanitizer build's leak check, as CTest sets it (LSAN_OPTIONS still wins).
extern "C" const char* __lsan_default_options()
{
    return "intercept_tls_get_addr=0";
}

// The build writes testsupport/lsan-suppressions.txt into the header.
extern "C" const char* __lsan_default_suppressions()
{
    return kRKTestLsanSuppressions;
}
