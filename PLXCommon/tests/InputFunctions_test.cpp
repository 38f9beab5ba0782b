// The keyboard, mouse, lock-key, clipboard and help functions of scripts,
// against the layer's key state and clipboard.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PLXCommon/Script/PLXScriptInputFunctions.h"
#include "PLXCommon/tests/PLXTestCallRow.h"
#include "platform/RKSysClipboard.h"
#include "platform/RKSysGlobalMemory.h"
#include "platform/RKSysKeyState.h"
#include "platform/RKSysWindowDefs.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptStatus.h"
#include "script/RKScriptValue.h"

namespace InputFunctionsTest {

RKScriptValue Call(const char* name, std::vector<RKScriptValue> args = {})
{
    return PLXTestCallRow(PLXScriptInputFunctions::MethodTable, name, std::move(args));
}

} // namespace InputFunctionsTest

TEST(InputFunctions, KeysByCodeLetterAndName)
{
    using InputFunctionsTest::Call;
    struct Name {
        const char* name;
        int32_t code;
    } names[] = {{"up", 0x26}, {"f1", 0x70}, {"f24", 0x87}, {"numpad0", 0x60}, {"numpad9", 0x69},
                 {"numlock", 0x90}, {"backspace", 0x08}, {"rightwin", 0x5C}, {"f25", 0}, {"Up", 0}};
    for (const Name& n : names)
        EXPECT_EQ(PLXScriptInputFunctions::KeyCode(n.name), n.code) << n.name;
    RKSysClearKeyState();
    RKSysSetKeyState('A', true);
    RKSysSetKeyState(0x26, true);
    struct Case {
        std::vector<RKScriptValue> args;
        const char* result; // "true", "false" or "undefined"
    } cases[] = {
        {{RKScriptValue("a")}, "true"},          // one character: its capital
        {{RKScriptValue(97)}, "true"},           // a lower-case code counts as its capital
        {{RKScriptValue("b"), RKScriptValue("UP")}, "true"},
        {{RKScriptValue("down"), RKScriptValue(300)}, "false"}, // out-of-range numbers are skipped
        {{RKScriptValue("b"), RKScriptValue("nokey"), RKScriptValue("a")}, "undefined"},
        {{}, "undefined"},
    };
    for (const Case& c : cases) {
        RKScriptValue v = Call("IsKeyPressed", c.args);
        const std::string got = v.IsUndefined() ? "undefined" : v.ToBoolean() ? "true" : "false";
        EXPECT_EQ(got, c.result);
    }
    RKSysSetKeyState(RK_VK_RBUTTON, true);
    EXPECT_TRUE(Call("IsMousePressed", {RKScriptValue("left"), RKScriptValue("Right")}).ToBoolean());
    EXPECT_FALSE(Call("IsMousePressed", {RKScriptValue("left"), RKScriptValue(2)}).ToBoolean());
    RKSysClearKeyState();
}

TEST(InputFunctions, LockKeysAreReadAndSwitchedThroughTheDisplayLayer)
{
    using InputFunctionsTest::Call;
    RKSysClearKeyState();
    RKSysSetKeyToggle(RK_VK_CAPITAL, true);
    EXPECT_TRUE(Call("GetKeyState", {RKScriptValue("caps")}).ToBoolean());
    EXPECT_FALSE(Call("GetKeyState", {RKScriptValue("num")}).ToBoolean());
    EXPECT_FALSE(Call("GetKeyState", {RKScriptValue("x")}).ToBoolean());
    EXPECT_FALSE(Call("GetKeyState", {}).ToBoolean());
    // Held down as well as on: not exactly "on".
    RKSysSetKeyState(RK_VK_CAPITAL, true);
    RKSysSetKeyToggle(RK_VK_CAPITAL, true);
    EXPECT_FALSE(Call("GetKeyState", {RKScriptValue("Caps")}).ToBoolean());
    RKSysClearKeyState();
    setenv("RK_DISPLAY", "headless", 0);
    // Switched only when the state differs; the caller sees the new state.
    struct Step {
        const char* key;
        bool on, switched, after;
    } steps[] = {
        {"scroll", true, true, true}, {"scroll", true, false, true}, {"Scroll", false, true, false},
        {"caps", true, true, true},   {"num", false, false, false}, {"x", true, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.key) + (s.on ? " on" : " off"));
        EXPECT_EQ(Call("SetKeyState", {RKScriptValue(s.key), RKScriptValue::MakeBoolean(s.on)}).ToBoolean(), s.switched);
        EXPECT_EQ(Call("GetKeyState", {RKScriptValue(s.key)}).ToBoolean(), s.after);
    }
    EXPECT_FALSE(Call("SetKeyState", {RKScriptValue("caps")}).ToBoolean());
    RKSysClearKeyState();
}

TEST(InputFunctions, TextGoesToTheClipboardAndHelpDoesNothing)
{
    using InputFunctionsTest::Call;
    setenv("RK_DISPLAY", "headless", 0);
    EXPECT_TRUE(Call("ToClipboard", {RKScriptValue("copied words")}).IsUndefined());
    ASSERT_TRUE(RKSysOpenClipboard(0));
    const char* text = static_cast<const char*>(RKSysGlobalLock(RKSysGetClipboardData(RK_CF_TEXT)));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "copied words");
    RKSysCloseClipboard();
    // An empty text or a number leaves the clipboard as it was.
    Call("ToClipboard", {RKScriptValue("")});
    Call("ToClipboard", {RKScriptValue(5)});
    ASSERT_TRUE(RKSysOpenClipboard(0));
    EXPECT_STREQ(static_cast<const char*>(RKSysGlobalLock(RKSysGetClipboardData(RK_CF_TEXT))), "copied words");
    RKSysCloseClipboard();
    EXPECT_TRUE(Call("WinHelp", {RKScriptValue("help.hlp"), RKScriptValue(3)}).IsUndefined());
    EXPECT_TRUE(Call("HtmlHelp", {RKScriptValue("help.chm")}).IsUndefined());
}
