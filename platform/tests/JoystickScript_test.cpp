#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/RKSysJoystick.h"

namespace {

using Event = RKSysJoystickScript::Event;

TEST(JoystickScript, ReadsDevicesAndEventsInOrder)
{
    RKSysJoystickScript s;
    std::string error;
    ASSERT_TRUE(RKSysJoystickScript::Parse("# pads\n"
                                           "device 6 Flight stick\n"
                                           "10 axis 0 -32768\n"
                                           "10 hat rightup   # diagonal\n"
                                           "20 down 127\n"
                                           "device 40\n"
                                           "30 up 0\n"
                                           "40 lost 10\n"
                                           "50 unplug\n"
                                           "60 plug\n",
                                           s, error))
        << error;
    ASSERT_EQ(s.devices.size(), 2u);
    EXPECT_EQ(s.devices[0].name, "Flight stick");
    EXPECT_EQ(s.devices[0].buttons, 6);
    EXPECT_EQ(s.devices[1].name, "");
    EXPECT_EQ(s.devices[1].buttons, 40);
    struct Want {
        uint64_t time;
        Event::Kind kind;
        int32_t index, value, device;
    } want[] = {{10, Event::Axis, 0, -32768, 0}, {10, Event::Hat, 0, SDL_HAT_RIGHTUP, 0}, {20, Event::Down, 127, 0, 0},
                {30, Event::Up, 0, 0, 1},        {40, Event::Lost, 0, 10, 1},              {50, Event::Unplug, 0, 0, 1},
                {60, Event::Plug, 0, 0, 1}};
    ASSERT_EQ(s.events.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.events[i].time, want[i].time);
        EXPECT_EQ(s.events[i].kind, want[i].kind);
        EXPECT_EQ(s.events[i].index, want[i].index);
        EXPECT_EQ(s.events[i].value, want[i].value);
        EXPECT_EQ(s.events[i].device, want[i].device);
    }
}

TEST(JoystickScript, EventsWithoutADeviceGetTheDefaultOne)
{
    RKSysJoystickScript s;
    std::string error;
    ASSERT_TRUE(RKSysJoystickScript::Parse("5 down 1\n", s, error));
    ASSERT_EQ(s.devices.size(), 1u);
    EXPECT_EQ(s.devices[0].buttons, 12);
    EXPECT_TRUE(RKSysJoystickScript::Parse("", s, error));
    EXPECT_TRUE(s.devices.empty());
}

TEST(JoystickScript, BadLinesAreRefusedWithTheirLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"10 axis 5 0", "line 1: axis needs an axis from 0 to 4"},
        {"10 axis 0 32768", "line 1: axis needs a value from -32768 to 32767"},
        {"\n10 hat north", "line 2: unknown hat direction"},
        {"10 down 128", "line 1: a button from 0 to 127"},
        {"20 up 1\n10 up 1", "line 2: events must be in time order"},
        {"10 wobble", "line 1: unknown event"},
        {"10 plug now", "line 1: unexpected text after the event"},
        {"device 129", "line 1: device needs a button count from 0 to 128"},
        {"x down 1", "line 1: expected a time or device"},
        {"-5 down 1", "line 1: expected a time or device"},
    };
    for (const auto& c : cases) {
        RKSysJoystickScript s;
        std::string error;
        EXPECT_FALSE(RKSysJoystickScript::Parse(c.text, s, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::string many;
    for (int i = 0; i <= RKSysJoystickScript::kMaxDevices; ++i)
        many += "device 1\n";
    RKSysJoystickScript s;
    std::string error;
    EXPECT_FALSE(RKSysJoystickScript::Parse(many, s, error));
    EXPECT_EQ(error, "line 17: too many devices");
}

TEST(JoystickScript, HatBitsBecomeHundredthsOfDegrees)
{
    const struct {
        uint8_t hat;
        uint32_t pov;
    } cases[] = {{SDL_HAT_CENTERED, 0xFFFFFFFFu}, {SDL_HAT_UP, 0},          {SDL_HAT_RIGHTUP, 4500},
                 {SDL_HAT_RIGHT, 9000},          {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},
                 {SDL_HAT_LEFTDOWN, 22500},      {SDL_HAT_LEFT, 27000},     {SDL_HAT_LEFTUP, 31500},
                 {SDL_HAT_UP | SDL_HAT_DOWN, 0xFFFFFFFFu}};
    for (const auto& c : cases)
        EXPECT_EQ(RKSysJoystickHatToPov(c.hat), c.pov) << int(c.hat);
}

TEST(JoystickScript, AxesTakeRangeDeadZoneAndSaturation)
{
    // The device's configuration: -10000 to 10000, 20 % dead, 95 % full.
    const struct {
        int32_t value;
        int32_t scaled;
    } cases[] = {
        {0, 0},          {6553, 0},          {-6553, 0},        // inside the dead zone
        {-32768, -10000}, {32767, 10000},                        // the ends
        {31130, 10000},  {-31130, -10000},                      // beyond 95 %: the end value
        {18841, 5000},   {-18841, -5000},                       // half way between 20 % and 95 %
    };
    for (const auto& c : cases)
        EXPECT_EQ(RKSysJoystickScaleAxis(c.value, -10000, 10000, 2000, 9500), c.scaled) << c.value;
    // Without configuration the reading passes unchanged.
    EXPECT_EQ(RKSysJoystickScaleAxis(-32768, -32768, 32767, 0, 10000), -32768);
    EXPECT_EQ(RKSysJoystickScaleAxis(1234, -32768, 32767, 0, 10000), 1234);
}

} // namespace
