// A script loads the player's own "User32" and calls its message box
// through "CallFn"; the box is answered by Return. Libraries of the machine
// do not load, and calls that do not fit the declared kinds are not made.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/RKTestPlayerRun.h"

TEST(LibraryCallRun, TheMessageBoxIsCalledThroughItsDeclaredKinds)
{
    const std::string script =
        "var d = LoadDLL('User32');"
        "Debug.trace(d + ' ' + LoadDLL('kernel32') + ' ' + LoadDLL('libc.so.6') + '\\\\n');"
        "var r = d.CallFn('MessageBoxA', true, 'slong', 'hwnd', 0, 'string', 'Go on?', 'string', 'Call', 'ulong', 0);"
        "Debug.trace('box ' + r + '\\\\n');"
        "Debug.trace('missing ' + d.CallFn('MessageBeep', false, 'slong', 'ulong', 0) + '\\\\n');"
        "Debug.trace('bad ' + d.CallFn('MessageBoxA', false, 'slong', 'pointer', 0) + '\\\\n');"
        "Debug.trace('mismatch ' + d.CallFn('MessageBoxA', false, 'slong', 'string', 'x') + '\\\\n');"
        "Debug.trace('few ' + d.CallFn('MessageBoxA') + '\\\\n');";
    const std::string description =
        "container plain version 0x05000110\n"
        "translations\n  text 161 \"Call\"\n"
        "publication\n  properties\n    title \"Call\"\n    size 320 240\n    window 0x4E\n"
        "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
        "      minimum 320 240\n      title \"Call\"\n"
        "    page 0/4/1 name \"First\" content 10\n"
        "      properties rect 0 0 320 240 name \"First\" colour 0x00336699\n"
        "        events\n          event 3/0/1 name \"call\"\n"
        "            scriptaction 3/48/1 text \"" + script + "\"\n"
        "            trigger 3/22/1\n";
    RKTestPlayerOptions options;
    options.input = "600 key 13\n1200 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(description, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "[DLLObject] null null\nbox 1\nmissing -1\nbad null\nmismatch -1\nfew null\n") << run.err;
}
