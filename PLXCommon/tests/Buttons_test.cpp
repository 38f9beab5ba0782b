// Writer-made buttons shown in the run view on the headless host and
// driven by scripted mouse and key input: the state, the look shown and
// the base look, the press (12) and release (13) triggers and the linked
// variable after each run of input, as one table of cases; radio groups
// with their group variables; the layout of the text area and indicator.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXEvent.h"
#include "PLXCommon/Actions/PLXKeyboardTrigger.h"
#include "PLXCommon/Actions/PLXMouseTrigger.h"
#include "PLXCommon/Appearance/PLXAppearanceElement.h"
#include "PLXCommon/Appearance/PLXButtonAppearanceElement.h"
#include "PLXCommon/Appearance/PLXGraphicalAppearance.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "script/RKScriptExecutionContext.h"
#include "PLXCommon/Objects/PLXPlayerButton.h"
#include "PLXCommon/Objects/Text/PLXPlayerText.h"
#include "PLXCommon/View/IPLXPageGraphicsSession.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestViewRun.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "testsupport/RKTestViewHost.h"

namespace ButtonsTest {

const PLXClassRegistration regEvent(3, 0, &PLXTestMake<PLXEvent>);
const PLXClassRegistration regMouse(3, 14, &PLXTestMake<PLXMouseTrigger>);
const PLXClassRegistration regAction(3, 1, &PLXTestMake<PLXObjectAction>);
const PLXClassRegistration regKey(3, 15, &PLXTestMake<PLXKeyboardTrigger>);

// Every look a button uses, each of its own colour (0x00BBGGRR).
struct LookColour {
    int32_t id;
    uint32_t stored;
    uint32_t pixel;
};
const LookColour kLooks[] = {
    {1, 0x000000FF, 0xFF0000}, {2, 0x0000FF00, 0x00FF00}, {4, 0x00808080, 0x808080},
    {5, 0x00FF0000, 0x0000FF}, {6, 0x00FFFF00, 0x00FFFF}, {7, 0x00404040, 0x404040},
};

// A button that notes the mouse triggers 12 and 13 as they fire.
class LoggedButton : public PLXPlayerButton {
public:
    using PLXPlayerButton::PLXPlayerButton;
    void FireTrigger(PLXTrigger* probe) override
    {
        if (auto* m = dynamic_cast<PLXMouseTrigger*>(probe); m && (m->GetEvent() == 12 || m->GetEvent() == 13))
            fired.push_back(m->GetEvent());
        PLXPlayerButton::FireTrigger(probe);
    }
    std::vector<int32_t> fired;
};

struct ButtonSetup {
    uint32_t unique;
    RKRect rect;
    int32_t kind = 0;
    int32_t group = 1;
    bool down = false;
    std::string variable{}; // linked when not empty
    std::string name{};
    int32_t key = 0; // a key-down trigger on this key
};

std::string Button(const ButtonSetup& s)
{
    std::string d = "  button 1/2/" + std::to_string(s.unique) + "\n    properties\n";
    d += "      kind " + std::to_string(s.kind) + "\n";
    if (s.kind == 2)
        d += "      group " + std::to_string(s.group) + "\n";
    if (s.down)
        d += "      down 1\n";
    if (!s.variable.empty())
        d += "      linked 1\n      variable \"" + s.variable + "\"\n";
    d += "      active\n        hotspot\n          graphical\n";
    if (s.key)
        d += "            object\n              events\n                event 3/0/" + std::to_string(s.unique) +
             " name \"k\"\n                  action 3/1/" + std::to_string(s.unique) + " target 1/2/" +
             std::to_string(s.unique) + " action 9999\n                  trigger 3/15/" + std::to_string(s.unique) + " key " +
             std::to_string(s.key) + " modifiers 0xFFFF event 0x800401\n";
    char rect[64];
    std::snprintf(rect, sizeof rect, "            rect %d %d %d %d\n", s.rect.left, s.rect.top, s.rect.right,
                  s.rect.bottom);
    d += rect;
    d += "          passthrough 0\n";
    for (const LookColour& l : kLooks) {
        char look[120];
        std::snprintf(look, sizeof look, "        appearance id %d parent 0\n          background type 1 colours 0x%08X 0\n",
                      l.id, l.stored);
        d += look;
    }
    if (!s.name.empty())
        d += "    name \"" + s.name + "\"\n";
    return d;
}

class Buttons : public PLXTestViewRun {
protected:
    void SetUp() override
    {
        PLXTestViewRun::SetUp();
        FillWindowWithPage();
    }
    void Load(const std::vector<ButtonSetup>& setups)
    {
        std::string lines;
        for (const ButtonSetup& s : setups)
            lines += Button(s);
        PLXWrittenFolder folder(0x05000110, lines);
        for (const ButtonSetup& s : setups) {
            auto* b = new LoggedButton(PLXObjectCode(1, 2, s.unique));
            page.AddChild(b, nullptr);
            try {
                b->Read(folder.File());
            } catch (const RKFileNonFatalException&) {
                ADD_FAILURE() << "button " << s.unique << " did not read";
            }
            buttons.push_back(b);
        }
    }
    void Show() { ShowPageWithLook(); }
    void Play(const std::string& lines, uint32_t ms = 100) { PlayInput(lines, ms); }
    std::string Variable(const char* name)
    {
        RKScriptValue* v = page.FindVariable(name);
        if (!v)
            return "<none>";
        RKString s;
        v->ToString(s);
        return s.GetText();
    }
    uint32_t LookPixel(int32_t id)
    {
        for (const LookColour& l : kLooks)
            if (l.id == id)
                return l.pixel;
        return 0;
    }

    std::vector<LoggedButton*> buttons;
};

// Inside the button and outside it.
const char* const kIn = "60 40";
const char* const kOut = "300 200";

std::string At(const std::string& lines)
{
    std::string out;
    for (size_t at = 0; at < lines.size();) {
        size_t end = lines.find('\n', at);
        if (end == std::string::npos)
            end = lines.size();
        std::string line = lines.substr(at, end - at);
        for (const char* word : {"IN", "OUT"})
            if (size_t p = line.find(word); p != std::string::npos)
                line.replace(p, std::strlen(word), word[0] == 'I' ? kIn : kOut);
        out += line + "\n";
        at = end + 1;
    }
    return out;
}

} // namespace ButtonsTest

using namespace ButtonsTest;

TEST_F(Buttons, EachKindFollowsItsStateTableThroughTheRunViewsInput)
{
    struct Case {
        const char* what;
        int32_t kind;
        bool down;
        bool enabled;
        const char* input;
        uint16_t state;
        int32_t look;
        int32_t base;
        std::vector<int32_t> fired;
        const char* variable; // the linked variable after the input
    } cases[] = {
        {"push: pointer enters", 0, false, true, "0 move IN", 0, 2, 1, {}, "false"},
        {"push: held", 0, false, true, "0 move IN\n10 down left IN", 1, 6, 5, {12}, "false"},
        {"push: clicked", 0, false, true, "0 move IN\n10 click left IN", 0, 2, 1, {12, 13}, "false"},
        {"push: dragged off while held, released outside", 0, false, true,
         "0 move IN\n10 down left IN\n20 move OUT\n30 up left OUT", 0, 1, 1, {12, 13}, "false"},
        {"push: initially down, pointer enters", 0, true, true, "0 move IN", 1, 6, 5, {}, "true"},
        {"push: right button", 0, false, true, "0 move IN\n10 down right IN\n20 up right IN", 0, 2, 1, {12, 13},
         "false"},
        {"toggle: clicked once", 1, false, true, "0 move IN\n10 click left IN", 1, 6, 5, {12}, "true"},
        {"toggle: clicked twice", 1, false, true, "0 move IN\n10 click left IN\n50 click left IN", 0, 2, 1, {12, 13},
         "false"},
        {"toggle: pressed again while down", 1, true, true, "0 move IN\n10 down left IN", 0x11, 6, 5, {}, "true"},
        {"toggle: released with the release pending", 1, true, true, "0 move IN\n10 click left IN", 0, 2, 1, {13},
         "false"},
        {"toggle: double click while up", 1, false, true, "0 move IN\n10 dblclick left IN", 0, 2, 1, {12, 13},
         "false"},
        {"toggle: left after a click", 1, false, true, "0 move IN\n10 click left IN\n50 move OUT", 1, 5, 5, {12},
         "true"},
        {"push: key with a keyboard trigger", 0, false, true, "0 key 65", 0, 1, 1, {12, 13}, "false"},
        {"push: key without one", 0, false, true, "0 key 66", 0, 1, 1, {}, "false"},
        {"push: disabled, clicked", 0, false, false, "0 move IN\n10 click left IN", 0, 4, 4, {}, "false"},
        {"toggle: disabled while down, clicked", 1, true, false, "0 move IN\n10 click left IN", 1, 7, 7, {}, "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The variable agrees with the initial state, which it would drive.
        page.DefineVariable("linked", RKScriptValue::MakeBoolean(c.down));
        Load({{1, RKRect(20, 20, 100, 60), c.kind, 1, c.down, "linked", "", 65}});
        Show();
        LoggedButton* b = buttons.back();
        if (!c.enabled)
            b->Disable();
        b->fired.clear();
        Play(At(c.input));
        EXPECT_EQ(b->GetState(), c.state);
        EXPECT_EQ(b->IsDown(), c.state == 1);
        EXPECT_EQ(b->GetCurrentAppearance(), c.look);
        EXPECT_EQ(b->GetStateAppearance(), c.base);
        EXPECT_EQ(b->fired, c.fired);
        EXPECT_EQ(Variable("linked"), c.variable);
        EXPECT_EQ(host->GetPixel(30, 30), LookPixel(c.look));
        // A push that went up by dragging off fires no click later.
        host->HidePage(&page);
        page.DeleteChildren();
        buttons.clear();
    }
}

TEST_F(Buttons, ARadioButtonReleasesTheOthersOfItsGroupAndPublishesItsIndexAndName)
{
    // A push button first counts in group 1; group 2 is apart.
    page.DefineVariable("RADIO_GROUP_1_ID", RKScriptValue(-1));
    page.DefineVariable("RADIO_GROUP_1_NAME", RKScriptValue(""));
    Load({{1, RKRect(10, 10, 50, 30), 0},
          {2, RKRect(60, 10, 100, 30), 2, 1, false, "", "first"},
          {3, RKRect(110, 10, 150, 30), 2, 1, false, "", "second"},
          {4, RKRect(160, 10, 200, 30), 2, 1, true, "", "third"},
          {5, RKRect(210, 10, 250, 30), 2, 2, true, "", "other"}});
    Show();
    EXPECT_EQ(buttons[1]->GetRadioIndex(), 1);
    EXPECT_EQ(buttons[2]->GetRadioIndex(), 2);
    EXPECT_EQ(buttons[3]->GetRadioIndex(), 3);
    EXPECT_EQ(buttons[4]->GetRadioIndex(), 0);
    for (LoggedButton* b : buttons)
        b->fired.clear();

    Play("0 move 130 20\n10 click left 130 20\n");
    std::vector<uint16_t> states;
    for (LoggedButton* b : buttons)
        states.push_back(b->GetState());
    EXPECT_EQ(states, (std::vector<uint16_t>{0, 0, 1, 0, 1}));
    EXPECT_EQ(Variable("RADIO_GROUP_1_ID"), "2");
    EXPECT_EQ(Variable("RADIO_GROUP_1_NAME"), "second");
    EXPECT_EQ(buttons[2]->fired, (std::vector<int32_t>{12}));
    EXPECT_EQ(buttons[3]->fired, (std::vector<int32_t>{13}));
    EXPECT_TRUE(buttons[4]->fired.empty());

    // Down already: a click fires nothing.
    Play("0 click left 130 20\n");
    EXPECT_EQ(buttons[2]->fired, (std::vector<int32_t>{12}));

    // A script that sets the group variable moves the choice.
    page.SetVariable(RKString("RADIO_GROUP_1_ID"), RKScriptValue(1));
    EXPECT_EQ(buttons[1]->GetState(), 1);
    EXPECT_EQ(buttons[2]->GetState(), 0);
    EXPECT_EQ(Variable("RADIO_GROUP_1_NAME"), "first");
    page.SetVariable(RKString("RADIO_GROUP_1_ID"), RKScriptValue(7));
    EXPECT_EQ(buttons[1]->GetState(), 1);
}

TEST_F(Buttons, ALinkedToggleFollowsItsVariableAndScriptsSetItsState)
{
    page.DefineVariable("t", RKScriptValue::MakeBoolean(true));
    Load({{1, RKRect(20, 20, 100, 60), 1, 1, false, "t"}});
    Show();
    LoggedButton* b = buttons[0];
    // Read at attach: the variable put it down.
    EXPECT_EQ(b->GetState(), 1);
    page.SetVariable(RKString("t"), RKScriptValue(0));
    EXPECT_EQ(b->GetState(), 0);
    EXPECT_EQ(b->fired.back(), 13);
    page.SetVariable(RKString("t"), RKScriptValue(5));
    EXPECT_EQ(b->GetState(), 1);

    // "SetState" true with a release pending presses again.
    Play("0 move 60 40\n10 down left 60 40\n");
    EXPECT_EQ(b->GetState(), 0x11);
    b->fired.clear();
    const PLXScriptMethodEntry* setState = nullptr;
    for (const PLXScriptMethodEntry* e = PLXButton::MethodTable; e->name; ++e)
        if (std::string(e->name) == "SetState")
            setState = e;
    ASSERT_NE(setState, nullptr);
    RKScriptValue self(static_cast<RKScriptObject*>(b));
    RKScriptValue yes = RKScriptValue::MakeBoolean(true);
    RKScriptStatus status;
    setState->callback(status, nullptr, &yes, 1, self);
    EXPECT_EQ(b->GetState(), 1);
    EXPECT_EQ(b->fired, (std::vector<int32_t>{12}));
    // Without an argument nothing changes.
    setState->callback(status, nullptr, nullptr, 0, self);
    EXPECT_EQ(b->GetState(), 1);
    Play("20 up left 60 40\n");

    // Detached, it no longer follows.
    host->HidePage(&page);
    page.SetVariable(RKString("t"), RKScriptValue(0));
    EXPECT_EQ(b->GetState(), 1);
}

TEST_F(Buttons, TheTextAreaAndIndicatorBoxLieBySideAndStayInsideTheButton)
{
    struct Case {
        int32_t side;
        int32_t gap;
        RKRect text;
        RKRect box;
    } cases[] = {
        {0, 4, RKRect(4, 4, 96, 36), RKRect(0, 0, 100, 40)},
        {1, 4, RKRect(28, 4, 96, 36), RKRect(4, 0, 24, 40)},
        {2, 4, RKRect(4, 28, 96, 36), RKRect(0, 4, 100, 24)},
        {3, 4, RKRect(4, 4, 72, 36), RKRect(76, 0, 96, 40)},
        {4, 4, RKRect(4, 4, 96, 12), RKRect(0, 16, 100, 36)},
        {9, 4, RKRect(4, 4, 96, 36), RKRect(0, 0, 100, 40)},
        // Huge gaps give an empty box at the edge.
        {1, 0x7FFFFFF0, RKRect(100, 4, 100, 36), RKRect(100, 0, 100, 40)},
        {3, -0x7FFFFFF0, RKRect(4, 4, 100, 36), RKRect(100, 0, 100, 40)},
    };
    PLXPlayerButton b(PLXObjectCode(1, 2, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        b.GetButtonProperties()->indicatorSide = c.side;
        b.GetButtonProperties()->indicatorGap = c.gap;
        RKRect text, box;
        b.GetLayoutRects(text, RKRect(1000, 2000, 1100, 2040), &box);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(box, c.box);
    }
    // A huge rectangle keeps its edges.
    b.GetButtonProperties()->indicatorSide = 1;
    b.GetButtonProperties()->indicatorGap = 4;
    RKRect text, box;
    b.GetLayoutRects(text, RKRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), &box);
    EXPECT_LE(text.left, text.right);
    EXPECT_EQ(box.right - box.left, 20);
}

TEST_F(Buttons, StoredFieldsReadWithTheirDefaultsWhenMissingOrOld)
{
    const std::string one = "  button 1/2/1\n    properties\n      kind 2\n      group 6\n      down 1\n"
                            "      linked 1\n      variable \"v\"\n      side 3\n      size 30\n      gap 7\n";
    struct Case {
        uint32_t version;
        std::string lines;
        int32_t kind, group, down, side, size, gap;
        const char* variable;
    } cases[] = {
        {0x05000110, one, 2, 6, 1, 3, 30, 7, "v"},
        {0x04000000, "  button 1/2/1\n", 0, 1, 0, 0, 20, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        PLXWrittenFolder folder(c.version, c.lines);
        PLXPlayerButton b(PLXObjectCode(1, 2, 1));
        try {
            b.Read(folder.File());
        } catch (const RKFileNonFatalException&) {
            ADD_FAILURE() << "did not read";
        }
        PLXButton::PLXButtonProperties* p = b.GetButtonProperties();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->buttonKind, c.kind);
        EXPECT_EQ(p->radioGroup, c.group);
        EXPECT_EQ(p->initiallyDown, c.down);
        EXPECT_EQ(p->indicatorSide, c.side);
        EXPECT_EQ(p->indicatorSize, c.size);
        EXPECT_EQ(p->indicatorGap, c.gap);
        EXPECT_STREQ(p->variableName.GetText(), c.variable);
        std::unique_ptr<PLXObject> copy(b.Clone());
        auto* q = dynamic_cast<PLXPlayerButton*>(copy.get())->GetButtonProperties();
        EXPECT_EQ(q->radioGroup, c.group);
        EXPECT_STREQ(q->variableName.GetText(), c.variable);
    }
}

TEST_F(Buttons, TheFirstTextChildTakesTheTimedActionsAndScriptsReachIt)
{
    PLXPlayerButton button(PLXObjectCode(1, 2, 1));
    auto* caption = new PLXPlayerText(PLXObjectCode(1, 4, 2));
    button.AddChild(new PLXTestActive(3), nullptr);
    button.AddChild(caption, nullptr);
    button.AddChild(new PLXPlayerText(PLXObjectCode(1, 4, 4)), nullptr);
    ASSERT_EQ(button.FindTextChild(), static_cast<PLXText*>(caption));
    PLXText::PLXTextProperties* text = caption->GetTextProperties();
    ASSERT_NE(text, nullptr);

    // The text's timed-highlight actions go to it only while it has a
    // timed range, whatever object they name.
    PLXObjectAction action;
    action.SetTarget(button.GetObjectCode());
    action.SetActionCode(370);
    button.ReceiveAction(&action, nullptr);
    EXPECT_FALSE(caption->IsNarrating());
    text->cueIds = {5};
    text->cueTimes = {100};
    EXPECT_EQ(button.ReceiveAction(&action, nullptr), 1);
    EXPECT_TRUE(caption->IsNarrating());
    action.SetActionCode(371);
    EXPECT_EQ(button.ReceiveAction(&action, nullptr), 1);
    EXPECT_FALSE(caption->IsNarrating());
    action.SetActionCode(12);
    button.ReceiveAction(&action, nullptr);
    EXPECT_FALSE(caption->IsNarrating());

    // Scripts reach it with "GetTextObject"; without a text child, null.
    const PLXScriptMethodEntry* get = nullptr;
    for (const PLXScriptMethodEntry* e = PLXButton::MethodTable; e->name; ++e)
        if (std::string(e->name) == "GetTextObject")
            get = e;
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->methodNumber, 1331);
    RKScriptExecutionContext context(static_cast<RKScriptSession*>(nullptr), nullptr, GlobalCode);
    RKScriptStatus status;
    get->callback(status, &context, nullptr, 0, RKScriptValue(static_cast<RKScriptObject*>(&button)));
    EXPECT_EQ(context.GetReturnValue().GetObject(), static_cast<RKScriptObject*>(caption));
    PLXPlayerButton bare(PLXObjectCode(1, 2, 9));
    get->callback(status, &context, nullptr, 0, RKScriptValue(static_cast<RKScriptObject*>(&bare)));
    EXPECT_EQ(context.GetReturnValue().GetKind(), RKScriptKindNull);
}

TEST_F(Buttons, AFlatFaceMovesThePressedPictureByItsBorderWidthOver141)
{
    struct Case {
        int32_t kind;
        int16_t width;
        int32_t offset;
    } cases[] = {{0, 5, 4}, {0, 2, 1}, {0, 1, 1}, {0, 0, 0}, {0, -3, -1}, {0, 32767, 23239}, {1, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        PLXPlayerButton b(PLXObjectCode(1, 2, 1));
        PLXButton::PLXButtonProperties* p = b.GetButtonProperties();
        p->AddAppearance(new PLXGraphicalAppearance(1, 0));
        auto* down = new PLXGraphicalAppearance(5, 0);
        auto* face = new PLXButtonAppearanceElement;
        face->kind = c.kind;
        face->borderWidth = c.width;
        down->AddElement(face);
        p->AddAppearance(down);
        // Looks 6 and 7 take the face from look 5, their parent.
        p->AddAppearance(new PLXGraphicalAppearance(6, 5));
        EXPECT_EQ(b.GetPressedOffset(), 0);
        b.SetMouseState(PLXHotSpot::kOver); // pressed with the pointer over it
        b.Press();
        EXPECT_EQ(b.GetCurrentAppearance(), 6);
        EXPECT_EQ(b.GetPressedOffset(), c.offset);
        b.ReleaseButton();
        EXPECT_EQ(b.GetPressedOffset(), 0);
    }
}
