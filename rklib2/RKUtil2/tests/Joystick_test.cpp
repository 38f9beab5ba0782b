#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/RKSysClock.h"
#include "platform/RKSysJoystick.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKJoystick.h"

namespace {

// Scripted controllers on a virtual clock at 0.
class Joystick : public ::testing::Test {
protected:
    void SetUp() override { RKSysUseVirtualClock(true, 0); }
    void TearDown() override
    {
        RKSysSetJoystickScript(nullptr);
        RKSysSetJoystickLayerAvailable(true);
        RKSysUseVirtualClock(false);
    }
    static void Script(const char* text)
    {
        auto script = std::make_shared<RKSysJoystickScript>();
        std::string error;
        ASSERT_TRUE(RKSysJoystickScript::Parse(text, *script, error)) << error;
        RKSysSetJoystickScript(script);
    }
    static RKInterfacePtr<RKJoystick> Make()
    {
        RKInterfacePtr<RKJoystick> joystick;
        joystick.Attach(new RKJoystick());
        return joystick;
    }
};

TEST_F(Joystick, StatesConvertAsTheDeviceReadsThem)
{
    const struct {
        const char* script;
        float x, y, z, slider;
        int32_t pov;
    } cases[] = {
        {"device 4\n", 0.0f, 0.0f, 0.0f, 0.0f, -1},
        {"0 hat right\n", 0.0f, 0.0f, 0.0f, 0.0f, 90},
        {"0 hat rightup\n", 0.0f, 0.0f, 0.0f, 0.0f, 45},
        {"0 hat leftup\n", 0.0f, 0.0f, 0.0f, 0.0f, 315},
        {"0 axis 0 6000\n0 axis 1 -6000\n", 0.0f, 0.0f, 0.0f, 0.0f, -1}, // resting near the centre
        {"0 axis 0 -32768\n", -1.0f, 0.0f, 0.0f, 0.0f, -1},
        {"0 axis 0 18841\n0 axis 1 32767\n", 0.5f, 1.0f, 0.0f, 0.0f, -1},
        {"0 axis 2 -32768\n", 0.0f, 0.0f, -1.0f, 0.0f, -1},
        {"0 axis 3 32767\n0 axis 4 32767\n", 0.0f, 0.0f, 0.0f, 2.0f, -1}, // the sliders add up
        {"0 axis 3 32767\n0 axis 4 -32768\n", 0.0f, 0.0f, 0.0f, 0.0f, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Script(c.script);
        RKInterfacePtr<RKJoystick> joystick = Make();
        ASSERT_TRUE(joystick->Poll());
        const RKJoystickState* s = joystick->GetState();
        EXPECT_EQ(s->x, c.x);
        EXPECT_EQ(s->y, c.y);
        EXPECT_EQ(s->z, c.z);
        EXPECT_EQ(s->slider, c.slider);
        EXPECT_EQ(s->pov, c.pov);
    }
}

TEST_F(Joystick, ButtonsFollowTheClockForAll128)
{
    Script("device 128\n10 down 0\n10 down 127\n20 up 0\n");
    RKInterfacePtr<RKJoystick> joystick = Make();
    const uint8_t* buttons = joystick->GetState()->buttons;
    ASSERT_TRUE(joystick->Poll());
    EXPECT_EQ(buttons[0] + buttons[127], 0);
    RKSysAdvanceVirtualClockTo(10);
    ASSERT_TRUE(joystick->Poll());
    EXPECT_EQ(buttons[0], 1);
    EXPECT_EQ(buttons[127], 1);
    EXPECT_EQ(buttons[1], 0);
    RKSysAdvanceVirtualClockTo(25);
    ASSERT_TRUE(joystick->Poll());
    EXPECT_EQ(buttons[0], 0);
    EXPECT_EQ(buttons[127], 1);
}

TEST_F(Joystick, LostInputIsAcquiredAgainUpToTenReads)
{
    // Ten lost reads, each acquired again: nothing was read, so the poll
    // fails and the last state stands (not a released stick pointing north).
    Script("0 axis 0 -32768\n0 hat right\n0 down 0\n10 lost 10\n20 lost 9\n");
    RKInterfacePtr<RKJoystick> joystick = Make();
    const RKJoystickState* s = joystick->GetState();
    ASSERT_TRUE(joystick->Poll());
    EXPECT_EQ(s->x, -1.0f);
    RKSysAdvanceVirtualClockTo(10);
    EXPECT_FALSE(joystick->Poll());
    EXPECT_EQ(s->x, -1.0f);
    EXPECT_EQ(s->slider, 0.0f);
    EXPECT_EQ(s->pov, 90);
    EXPECT_EQ(s->buttons[0], 1);
    // Nine lost reads: the tenth reads the controller.
    RKSysAdvanceVirtualClockTo(20);
    ASSERT_TRUE(joystick->Poll());
    EXPECT_EQ(s->x, -1.0f);
    EXPECT_EQ(s->pov, 90);
}

TEST_F(Joystick, AnUnpluggedControllerFailsAndKeepsTheLastState)
{
    Script("0 axis 0 -32768\n10 unplug\n20 plug\n20 axis 0 32767\n");
    RKInterfacePtr<RKJoystick> joystick = Make();
    ASSERT_TRUE(joystick->Poll());
    RKSysAdvanceVirtualClockTo(10);
    EXPECT_FALSE(joystick->Poll());
    EXPECT_EQ(joystick->GetState()->x, -1.0f);
    RKSysAdvanceVirtualClockTo(20);
    ASSERT_TRUE(joystick->Poll());
    EXPECT_EQ(joystick->GetState()->x, 1.0f);
}

TEST_F(Joystick, WithoutAControllerOrTheLayerEveryPollFails)
{
    RKSysSetJoystickScript(nullptr);
    RKInterfacePtr<RKJoystick> none = Make();
    EXPECT_FALSE(none->Poll());
    EXPECT_EQ(none->EnumerateButtons(), 0);
    EXPECT_TRUE(none->GetChosenDevice().IsZero());

    Script("device 4\n0 axis 0 -32768\n");
    RKSysSetJoystickLayerAvailable(false);
    RKInterfacePtr<RKJoystick> early = Make();
    EXPECT_FALSE(early->Poll());
    EXPECT_EQ(early->GetState()->x, 0.0f);
    EXPECT_NE(early->GetState()->buttons, nullptr);
    // Found at construction only: a controller that comes later is not seen.
    RKSysSetJoystickLayerAvailable(true);
    EXPECT_FALSE(early->Poll());
    EXPECT_TRUE(Make()->Poll());
}

TEST_F(Joystick, TheControllerReportedLastIsUsedAndItsButtonsNamed)
{
    const struct {
        const char* script;
        int32_t names;
    } cases[] = {{"device 3 First\ndevice 6 Second\n", 6}, {"device 40\n", 32}, {"device 0\n", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Script(c.script);
        RKInterfacePtr<RKJoystick> joystick = Make();
        EXPECT_EQ(joystick->EnumerateButtons(), c.names);
        EXPECT_TRUE(joystick->IsDeviceOpen());
        if (c.names > 0) {
            EXPECT_EQ(std::string(joystick->GetButtonName(0).GetText()), "Button 1");
            EXPECT_EQ(std::string(joystick->GetButtonName(c.names - 1).GetText()),
                      "Button " + std::to_string(c.names));
        }
        EXPECT_EQ(std::string(joystick->GetButtonName(c.names).GetText()), "");
    }
    // More than 32 buttons: the state still carries every one.
    Script("device 40\n0 down 39\n");
    RKInterfacePtr<RKJoystick> joystick = Make();
    ASSERT_TRUE(joystick->Poll());
    EXPECT_EQ(joystick->GetState()->buttons[39], 1);
}

TEST_F(Joystick, ButtonNamesOfAnEmptyListReadEmpty)
{
    Script("device 2\n");
    RKInterfacePtr<RKJoystick> joystick = Make();
    EXPECT_EQ(std::string(joystick->GetButtonName(5).GetText()), "");
    EXPECT_EQ(std::string(joystick->GetButtonName(0).GetText()), "");
}

TEST_F(Joystick, TheModuleMakesItByClassIdBehindItsInterface)
{
    Script("device 2\n0 down 1\n");
    IRKLibraryEntryPoint* module = RKGetJoystickLibraryEntryPoint();
    ASSERT_NE(module, nullptr);
    void* out = nullptr;
    ASSERT_TRUE(module->CreateInstance(CLSID_RKJoystick, IID_IRKJoystick, &out, nullptr));
    auto* joystick = static_cast<IRKJoystick*>(out);
    EXPECT_TRUE(joystick->Poll());
    EXPECT_EQ(joystick->GetState()->buttons[1], 1);
    EXPECT_EQ(joystick->GetVersion(), 1);
    EXPECT_FALSE(joystick->IsSupported(0));
    void* same = nullptr;
    EXPECT_TRUE(joystick->QueryInterface(IID_IRKUnknown, &same));
    static_cast<IRKUnknown*>(same)->Release();
    void* other = nullptr;
    EXPECT_FALSE(joystick->QueryInterface(IID_IRKLibraryEntryPoint, &other));
    EXPECT_EQ(other, nullptr);
    joystick->Release();
    module->Release();
}

} // namespace
