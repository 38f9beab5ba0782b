#pragma once
// One game controller, read through the platform's joystick layer: the
// player's joystick manager and the scripts' joystick state poll the same
// instance of the thread (the application's per-thread singleton). Without
// the layer or an attached controller every poll answers false.
#include <cstdint>
#include <memory>

#include "platform/RKSysJoystick.h"
#include "rklib2/RKUtil2/IRKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKArray.h"
#include "rklib2/RKUtil2/RKString.h"
#include "rklib2/RKUtil2/RKUnknown.h"

inline constexpr RKGUID CLSID_RKJoystick = RKMakeGUID("{F364F178-8A30-433A-A530-C06CE3E13C67}");
inline constexpr RKGUID IID_IRKJoystick = RKMakeGUID("{75F2E581-D18B-45F9-A716-3BDAFDE4B67A}");

// The converted state: axes from -1.0 to +1.0 (0 inside the dead zone), the
// first hat in whole degrees (-1 centred), one byte per button (1 down).
struct RKJoystickState {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float slider = 0.0f;
    int32_t pov = 0;
    uint8_t* buttons = nullptr;
};

class IRKJoystick : public virtual IRKUnknown {
public:
    bool QueryInterface(RKREFIID iid, void** out) override = 0;
    // True when a state was read and converted.
    virtual bool Poll() = 0;
    // Valid while the joystick lives; overwritten by each successful poll.
    virtual RKJoystickState* GetState() = 0;
    virtual int32_t GetVersion() = 0;
    // The number of button names stored (at most 32).
    virtual int32_t EnumerateButtons() = 0;
    virtual const RKString& GetDescription(int32_t unused) = 0;
    virtual bool IsSupported(int32_t unused) = 0;

protected:
    ~IRKJoystick() = default;
};

class RKJoystick : public RKUnknown, public virtual IRKJoystick {
public:
    RKJoystick();
    ~RKJoystick() override;

    bool QueryInterface(RKREFIID iid, void** out) override;
    bool Poll() override;
    RKJoystickState* GetState() override { return &m_state; }
    int32_t GetVersion() override { return 1; }
    int32_t EnumerateButtons() override;
    const RKString& GetDescription(int32_t) override { return m_spare; }
    bool IsSupported(int32_t) override { return false; }

    virtual RKString GetButtonName(int32_t index);

    // The device enumeration chose (all zero when none was attached).
    const RKSysJoystickId& GetChosenDevice() const { return m_chosen; }
    bool IsDeviceOpen() const { return m_device != nullptr; }

private:
    bool CreateLayer();
    bool EnumerateDevices();
    bool CreateDevice(const RKSysJoystickId& instance);
    bool OpenChosenDevice();
    bool ConfigureAxes();
    bool Acquire(bool on);
    void Convert();
    void Shutdown();

    RKSysJoystickRawState m_raw;
    RKJoystickState m_state;
    RKString m_spare;
    RKSysJoystickId m_chosen;
    uint8_t m_buttons[128] = {};
    bool m_ready = false;
    std::unique_ptr<RKSysJoystickDevice> m_device;
    uint32_t m_forceFeedback = 0;
    // Newest first, as the system reported them.
    std::vector<RKSysJoystickInfo> m_devices;
    RKArray<RKString, 10> m_buttonNames;
};

// The joystick module: one class, registered by the player at start-up.
const RKClassTableEntry* RKGetJoystickLibraryClassTable();
IRKLibraryEntryPoint* RKGetJoystickLibraryEntryPoint();
