#pragma once
// The joystick layer: attached game controllers by instance id, and an
// opened controller read as one extended joystick state (axes, two sliders,
// four hats, 128 buttons) with a range, a dead zone and a saturation applied
// to its axes. Real runs read SDL2's joysticks; headless runs read scripted
// controllers (RK_JOYSTICK=FILE, or a test through RKSysSetJoystickScript):
//
//   device BUTTONS [NAME...]     a controller (declared before its events;
//                                without any line, one of 12 buttons)
//   TIME_MS axis N VALUE         axis N (0 x, 1 y, 2 twist, 3 and 4 the
//                                sliders) at VALUE, -32768 to 32767
//   TIME_MS hat DIRECTION        centered, up, rightup, right, rightdown,
//                                down, leftdown, left or leftup
//   TIME_MS down N | up N        button N (0 to 127)
//   TIME_MS lost N               the next N reads find the input lost
//   TIME_MS unplug | plug        reads find the input lost and it cannot be
//                                acquired again, until plugged
//
// Events belong to the controller declared last before them and take effect
// when the clock reaches their time; '#' starts a comment. SDL's axes map
// the same way (0 x, 1 y, 2 twist, 3 and 4 the sliders).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct RKSysJoystickId {
    uint8_t bytes[16] = {};
    bool IsZero() const;
    bool operator==(const RKSysJoystickId& other) const;
};

struct RKSysJoystickInfo {
    RKSysJoystickId instance;
    std::string name;
    int32_t buttons = 0;
    bool forceFeedback = false;
};

// What one read delivers, in the device's configured range.
struct RKSysJoystickRawState {
    int32_t x = 0, y = 0, z = 0, rx = 0, ry = 0, rz = 0;
    int32_t sliders[2] = {};
    uint32_t pov[4] = {};
    uint8_t buttons[128] = {}; // bit 7 set: down
};

enum class RKSysJoystickResult { Ok, InputLost, NotAcquired, Failed };

class RKSysJoystickDevice {
public:
    virtual ~RKSysJoystickDevice() = default;
    // Axis configuration: the range of every axis, and the dead zone and
    // saturation in ten-thousandths of the travel from the centre.
    virtual void SetRange(int32_t minimum, int32_t maximum) = 0;
    virtual void SetDeadZone(int32_t deadZone) = 0;
    virtual void SetSaturation(int32_t saturation) = 0;
    virtual bool Acquire() = 0;
    virtual void Unacquire() = 0;
    // Brings the device's view of the controller up to date.
    virtual void Poll() = 0;
    virtual RKSysJoystickResult GetState(RKSysJoystickRawState& state) = 0;
    virtual const RKSysJoystickInfo& GetInfo() const = 0;
    // The name of button i (0 based); false past the last button.
    virtual bool GetButtonName(int32_t index, std::string& name) = 0;
};

// Starts the layer (SDL's joystick subsystem; headless always starts); false
// when it cannot, and the next call tries again.
bool RKSysJoystickStart();
// The attached controllers, in the order the system reports them.
std::vector<RKSysJoystickInfo> RKSysEnumerateJoysticks();
// Opens the attached controller with the instance id; null when none has it.
std::unique_ptr<RKSysJoystickDevice> RKSysOpenJoystick(const RKSysJoystickId& instance);

// The scripted controllers of headless runs.
class RKSysJoystickScript {
public:
    struct Event {
        enum Kind { Axis, Hat, Down, Up, Lost, Unplug, Plug };
        uint64_t time = 0;
        Kind kind = Axis;
        int32_t index = 0;
        int32_t value = 0;
        int32_t device = 0;
    };
    struct Device {
        std::string name;
        int32_t buttons = 12;
    };
    static constexpr size_t kMaxBytes = 16u << 20;
    static constexpr int32_t kMaxDevices = 16;

    static bool Parse(std::string_view text, RKSysJoystickScript& script, std::string& error);

    std::vector<Device> devices;
    std::vector<Event> events;
};

// Tests: the headless controllers from now on (null: none attached), and
// whether the layer can start at all.
void RKSysSetJoystickScript(std::shared_ptr<const RKSysJoystickScript> script);
void RKSysSetJoystickLayerAvailable(bool available);
// SDL's hat bits (SDL_HAT_UP 1, RIGHT 2, DOWN 4, LEFT 8) as a hat reading in
// hundredths of degrees clockwise from up; centred 0xFFFFFFFF.
uint32_t RKSysJoystickHatToPov(uint8_t hat);
// An axis reading (-32768 to 32767) in the configured range, dead zone and
// saturation.
int32_t RKSysJoystickScaleAxis(int32_t value, int32_t minimum, int32_t maximum, int32_t deadZone, int32_t saturation);
