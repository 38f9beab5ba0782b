// Appearances chosen from the input state through the modifier element,
// enabling and disabling, transform elements handed to the display data,
// and the show and hide requests of the sub-object element.
#include <gtest/gtest.h>

#include "PLXCommon/Actions/PLXEvent.h"
#include "PLXCommon/Actions/PLXKeyboardTrigger.h"
#include "PLXCommon/Actions/PLXTriggerList.h"
#include "PLXCommon/Appearance/PLXAppearanceModifierElement.h"
#include "PLXCommon/Appearance/PLXRotateAppearance.h"
#include "PLXCommon/Appearance/PLXStretchAppearance.h"
#include "PLXCommon/Appearance/PLXSubObjectAppearanceElement.h"
#include "PLXCommon/Appearance/PLXTransparencyElement.h"
#include "PLXCommon/tests/PLXTestActions.h"
#include "PLXCommon/tests/PLXTestObjects.h"

namespace LooksTest {

struct Fixture {
    PLXTestTimedApp app;
    PLXTestSessionScope sessions;
    PLXTestRunView view;
    PLXTestInstance* instance = new PLXTestInstance(&view);
    std::vector<std::string> log;

    ~Fixture()
    {
        PLXTestHideChildren(instance);
        delete instance;
    }
    PLXTestActive* Add(uint32_t unique, PLXRecursiveObjectContainer* parent = nullptr)
    {
        auto* o = new PLXTestActive(unique);
        o->DesignRect() = RKRect(0, 0, 100, 100);
        o->log = &log;
        (parent ? parent : instance)->AddChild(o, nullptr);
        return o;
    }
    void Show()
    {
        PLXTestShowActiveChildren(instance);
        log.clear();
    }
};

PLXGraphicalAppearance* Look(PLXActiveGraphicalObject* o, int32_t id, int32_t parent)
{
    auto* a = new PLXGraphicalAppearance(id, parent);
    o->GetActiveProperties()->AddAppearance(a);
    return a;
}

// Appearance 1 maps over, left, right and key to 2, 3, 5 and 6; 2 inherits
// 1's stretch; 3 turns and has no stretch; 4 is the disabled look.
void AddButtonLooks(PLXActiveGraphicalObject* o)
{
    PLXGraphicalAppearance* normal = Look(o, 1, 0);
    auto* modifier = new PLXAppearanceModifierElement;
    modifier->SetStateIndex(1, 2);
    modifier->SetStateIndex(2, 3);
    modifier->SetStateIndex(4, 5);
    modifier->SetStateIndex(8, 6);
    normal->AddElement(modifier);
    auto* stretch = new PLXStretchAppearance;
    stretch->stretchX = 500;
    stretch->stretchY = 2000;
    normal->AddElement(stretch);
    Look(o, 2, 1);
    auto* turn = new PLXRotateAppearance;
    turn->angle = 0.5f;
    Look(o, 3, 0)->AddElement(turn);
    Look(o, 4, 0);
    Look(o, 5, 0);
    Look(o, 6, 0);
}

void AddKeyEvent(PLXObject* o, uint16_t key)
{
    PLXEvent* e = o->GetEventList()->CreateEvent();
    auto* entry = new PLXTestEntry(1);
    e->CreateActionList()->AddEntry(entry);
    entry->Release();
    auto* trigger = new PLXKeyboardTrigger(PLXKeyboardTrigger::kKeyDown, key, 0);
    e->CreateTriggerList()->AddTrigger(trigger);
    trigger->Release();
}

} // namespace LooksTest

TEST(Looks, InputStateChoosesKeyOverRightOverLeftOverMouseOver)
{
    LooksTest::Fixture f;
    auto* a = f.Add(1);
    LooksTest::AddButtonLooks(a);
    LooksTest::AddKeyEvent(a, 0x41);
    f.Show();
    auto* s = PLXTestSessionScope::Of(a);
    ASSERT_EQ(a->GetCurrentAppearance(), 1);
    ASSERT_EQ(s->data.GetScaleX(), 0.5f);
    enum Step { Enter, LeftDown, RightDown, KeyDown, OtherKeyDown, KeyUp, RightUp, LeftUp, Leave };
    struct Case {
        Step step;
        int32_t look;
    };
    const Case steps[] = {{Enter, 2},     {LeftDown, 3},     {RightDown, 5}, {KeyDown, 6}, {KeyUp, 5},
                          {OtherKeyDown, 5}, {RightUp, 3},   {LeftUp, 2},    {Leave, 1},   {Enter, 2},
                          {LeftDown, 3},  {RightDown, 5},    {Leave, 1}, // leaving forgets the buttons
                          {Enter, 2}};
    for (const Case& c : steps) {
        switch (c.step) {
        case Enter: a->FireMouseEnterTrigger(0); break;
        case LeftDown: a->FireLeftPressTrigger(0); break;
        case RightDown: a->FireRightPressTrigger(0); break;
        case KeyDown: a->FireKeyDownTrigger(0x41, 0); break;
        case OtherKeyDown: a->FireKeyDownTrigger(0x42, 0); break; // no actions: no key bit
        case KeyUp: a->FireKeyUpTrigger(0x41, 0); break;
        case RightUp: a->FireRightClickTrigger(0); break;
        case LeftUp: a->FireLeftClickTrigger(0); break;
        case Leave: a->FireMouseLeaveTrigger(0); break;
        }
        EXPECT_EQ(a->GetCurrentAppearance(), c.look) << "step " << int(&c - steps);
        EXPECT_EQ(s->current, c.look);
    }
    EXPECT_EQ(a->GetInputState(), 1u);
}

TEST(Looks, TransformElementsChangeOnlyWhenTheElementChanges)
{
    LooksTest::Fixture f;
    auto* a = f.Add(1);
    LooksTest::AddButtonLooks(a);
    f.Show();
    auto* s = PLXTestSessionScope::Of(a);
    // A running animation's value stays while 1 and 2 share one stretch.
    s->data.SetScaleX(0.75f);
    a->ApplyAppearance(2);
    EXPECT_TRUE(a->GetAppearanceTransform().IsEmpty());
    EXPECT_EQ(s->data.GetScaleX(), 0.75f);
    // 3 turns and has no stretch: the stretch goes back to neutral.
    a->ApplyAppearance(3);
    EXPECT_EQ(a->GetAppearanceTransform().GetFlags(), uint32_t(PLXDisplayData::kAngle | PLXDisplayData::kScaleX |
                                                               PLXDisplayData::kScaleY));
    EXPECT_EQ(s->data.GetAngle(), 0.5f);
    EXPECT_EQ(s->data.GetScaleX(), 1.0f);
    EXPECT_EQ(s->data.GetScaleY(), 1.0f);
    EXPECT_EQ(a->GetPreviousAppearance(), 2);
    // An id without an appearance changes nothing.
    a->ApplyAppearance(9);
    EXPECT_EQ(a->GetCurrentAppearance(), 3);
    // Reset: authored place and the current look's transform.
    a->SetDisplayOffset(30, 40);
    auto* clear = new PLXTransparencyElement;
    clear->level = 99;
    a->GetActiveProperties()->FindAppearance(3)->AddElement(clear);
    a->ResetAppearanceTransform();
    EXPECT_EQ(s->data.GetX(), 0.0f);
    EXPECT_EQ(s->data.GetY(), 0.0f);
    EXPECT_EQ(s->data.GetAngle(), 0.5f);
    EXPECT_EQ(s->data.GetTransparency(), 99);
    EXPECT_EQ(s->data.GetScaleX(), 1.0f);
}

TEST(Looks, DisabledObjectsIgnoreInputAndEnablingRestoresTheNormalLook)
{
    LooksTest::Fixture f;
    auto* a = f.Add(1);
    auto* plain = f.Add(2);
    LooksTest::AddButtonLooks(a);
    LooksTest::Look(plain, 1, 0);
    LooksTest::Look(plain, 2, 0);
    f.Show();
    a->Disable();
    EXPECT_EQ(a->GetCurrentAppearance(), 4);
    EXPECT_EQ(a->GetStateAppearance(), 4);
    a->FireMouseEnterTrigger(0);
    a->FireLeftPressTrigger(0);
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(a->GetCurrentAppearance(), 4);
    EXPECT_EQ(a->GetInputState(), 0u);
    // The mouse came in while disabled: the over bit is set again, but the
    // state appearance is applied last.
    a->Enable();
    EXPECT_EQ(a->GetInputState(), 1u);
    EXPECT_EQ(a->GetStateAppearance(), 1);
    EXPECT_EQ(a->GetCurrentAppearance(), 1);
    a->FireLeftPressTrigger(0);
    EXPECT_EQ(a->GetCurrentAppearance(), 3);
    EXPECT_FALSE(f.log.empty());
    // Without a modifier element the state appearance shows whatever the
    // input; without appearance 4 disabling keeps the state appearance.
    plain->FireMouseEnterTrigger(0);
    plain->FireLeftPressTrigger(0);
    EXPECT_EQ(plain->GetCurrentAppearance(), 1);
    plain->Disable();
    EXPECT_FALSE(plain->IsEnabled());
    EXPECT_EQ(plain->GetStateAppearance(), 1);
    EXPECT_EQ(plain->GetCurrentAppearance(), 1);
}

TEST(Looks, SubObjectElementRequestsAShowOrHidePerActiveChild)
{
    LooksTest::Fixture f;
    auto* a = f.Add(1);
    auto* shown = f.Add(2, a);
    auto* hidden = f.Add(3, a);
    auto* graphical = new PLXTestGraphical(4);
    a->AddChild(graphical, nullptr);
    LooksTest::Look(a, 1, 0);
    auto* list = new PLXSubObjectAppearanceElement;
    list->SetChildFlag(shown->GetObjectCode(), 1);
    LooksTest::Look(a, 7, 0)->AddElement(list);
    LooksTest::Look(a, 8, 7); // inherits the list
    f.Show();
    f.app.posted.clear();
    a->ApplyAppearance(7);
    EXPECT_EQ(f.app.posted, (std::vector<int32_t>{12, 13}));
    a->ApplyAppearance(8);
    EXPECT_EQ(f.app.posted, (std::vector<int32_t>{12, 13, 12, 13}));
    a->ApplyAppearance(1);
    EXPECT_EQ(f.app.posted.size(), 4u);
    (void)hidden;
}
