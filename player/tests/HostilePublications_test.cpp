// Damaged publications that once kept a headless run going past its
// scripted quit or had it allocate gigabytes: each run ends by a second of
// virtual time after the quit, in little memory (neither can show its first
// page, so both now end at once, saying so).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "testsupport/RKTestPlayerRun.h"
#include "testsupport/RKTestTempDir.h"

namespace {

std::string HostileReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(HostilePublications, EndWithinASecondOfTheScriptedQuitInBoundedMemory)
{
    const std::string folder = RKTestSourceDir() + "/player/tests/hostile/";
    const std::string input = HostileReadAll(folder + "input");
    ASSERT_NE(input.find("900 quit"), std::string::npos);
    struct Case {
        const char* file;
        const char* why;
    } cases[] = {
        // No page to show: the window kept hidden and the close found
        // nothing to end.
        {"clock-stall.plx", "a publication without a page"},
        // Its stored page height asks for a window of 640 x 3,473,888.
        {"huge-window.plx", "a stored window size of millions of pixels"},
    };
    for (const Case& c : cases) {
        RKTestPlayerOptions options;
        options.arguments = {folder + c.file};
        options.input = input;
        // Real time only bounds a run that does not end; the sanitizers
        // make a loaded machine slow.
        options.timeoutMs = 120000;
        RKTestPlayerResult run = RKTestRunPlayer(options);
        EXPECT_FALSE(run.timedOut) << c.file << " (" << c.why << ") never ended";
        EXPECT_LE(run.endTimeMs, 1900u) << c.file << " ended long after its quit";
        EXPECT_EQ(run.status, 1) << c.file;
        EXPECT_NE(run.err.find("first page cannot be shown"), std::string::npos) << c.file << run.err;
        // Tens of megabytes plain, a few hundred under the sanitizers;
        // the huge window alone asked for 8.9 GB.
        EXPECT_LT(run.peakMemoryKb, 600L * 1024) << c.file;
        EXPECT_EQ(run.err.find("AddressSanitizer"), std::string::npos) << run.err;
    }
}

} // namespace
