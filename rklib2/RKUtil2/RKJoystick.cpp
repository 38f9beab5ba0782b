#include "rklib2/RKUtil2/RKJoystick.h"

#include <atomic>
#include <cstring>
#include <new>

#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace RKJoystickDetail {

constexpr float kAxisScale = 0.0001f;
constexpr double kHatScale = 0.01;
constexpr int32_t kReads = 10;
constexpr int32_t kNamedButtons = 32;
constexpr uint32_t kForceFeedback = 0x100;

IRKUnknown* Create(void*)
{
    RKJoystick* joystick = new (std::nothrow) RKJoystick();
    return joystick ? static_cast<IRKJoystick*>(joystick) : nullptr;
}

const RKClassTableEntry kClassTable[] = {
    {&CLSID_RKJoystick, &Create},
    {nullptr, nullptr},
};

std::atomic<RKLibraryEntryPoint*> g_entryPoint{nullptr};

} // namespace RKJoystickDetail

using namespace RKJoystickDetail;

RKJoystick::RKJoystick()
{
    m_state.buttons = m_buttons;
    // The device layer needs no window of ours: the platform's joystick
    // layer reads controllers without a cooperative level.
    CreateLayer();
    EnumerateDevices();
}

RKJoystick::~RKJoystick()
{
    Shutdown();
}

bool RKJoystick::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKJoystick)
        return Answer(static_cast<IRKJoystick*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

bool RKJoystick::CreateLayer()
{
    if (m_ready)
        return false; // never a second one
    try {
        m_ready = RKSysJoystickStart();
    } catch (...) {
        m_ready = false;
    }
    return m_ready;
}

bool RKJoystick::EnumerateDevices()
{
    if (!m_ready && !CreateLayer())
        return false;
    // The system reports in its order; the list keeps the newest first, so
    // the controller reported last is the one chosen.
    std::vector<RKSysJoystickInfo> found = RKSysEnumerateJoysticks();
    for (RKSysJoystickInfo& info : found)
        m_devices.insert(m_devices.begin(), info);
    if (!m_devices.empty())
        m_chosen = m_devices.front().instance;
    return true;
}

bool RKJoystick::CreateDevice(const RKSysJoystickId& instance)
{
    if (m_device) {
        m_device->Unacquire();
        m_device.reset();
    }
    if (!m_ready && !CreateLayer())
        return false;
    m_device = RKSysOpenJoystick(instance);
    if (!m_device)
        return false;
    m_chosen = instance;
    return true;
}

bool RKJoystick::OpenChosenDevice()
{
    if (!CreateDevice(m_chosen))
        return false;
    m_forceFeedback = 0;
    return ConfigureAxes();
}

bool RKJoystick::ConfigureAxes()
{
    m_device->SetRange(-10000, 10000);
    // Within 20 % of the centre reads as 0; the outer 5 % as the end value.
    m_device->SetDeadZone(2000);
    m_device->SetSaturation(9500);
    m_forceFeedback = m_device->GetInfo().forceFeedback ? kForceFeedback : 0;
    // Auto-centring is off already: the layer plays no force effects.
    return true;
}

bool RKJoystick::Acquire(bool on)
{
    if (!m_device)
        return false;
    if (!on) {
        m_device->Unacquire();
        return true;
    }
    return m_device->Acquire();
}

bool RKJoystick::Poll()
{
    m_raw = RKSysJoystickRawState();
    if (!m_device && !OpenChosenDevice())
        return false;
    m_device->Poll();
    bool read = false;
    for (int32_t attempt = 0; attempt < kReads && !read; ++attempt) {
        const RKSysJoystickResult result = m_device->GetState(m_raw);
        if (result == RKSysJoystickResult::Ok) {
            read = true;
            break;
        }
        if (result == RKSysJoystickResult::Failed)
            return false;
        // Lost or not acquired: the read left the record as it was cleared.
        m_raw = RKSysJoystickRawState();
        if (!Acquire(true))
            return false;
    }
    // Nothing was read: a cleared record would report a released, centred
    // stick pointing north, so the last state stands and the poll fails.
    if (!read)
        return false;
    Convert();
    return true;
}

void RKJoystick::Convert()
{
    m_state.x = float(m_raw.x) * kAxisScale;
    m_state.y = float(m_raw.y) * kAxisScale;
    m_state.z = float(m_raw.rz) * kAxisScale;
    const int32_t sliders = int32_t(uint32_t(m_raw.sliders[0]) + uint32_t(m_raw.sliders[1]));
    m_state.slider = float(sliders) * kAxisScale;
    const uint32_t pov = m_raw.pov[0];
    m_state.pov = (pov & 0xFFFFu) == 0xFFFFu ? -1 : int32_t(double(pov) * kHatScale);
    for (int32_t i = 0; i < 128; ++i)
        m_buttons[i] = (m_raw.buttons[i] & 0x80) ? 1 : 0;
}

int32_t RKJoystick::EnumerateButtons()
{
    if (!m_device && !OpenChosenDevice())
        return 0;
    m_buttonNames.RemoveAll();
    int32_t stored = 0;
    for (int32_t i = 0; i < kNamedButtons; ++i) {
        std::string name;
        if (m_device->GetButtonName(i, name))
            m_buttonNames.SetAt(stored++, RKString(name.c_str()));
    }
    return stored;
}

RKString RKJoystick::GetButtonName(int32_t index)
{
    if (index < 0)
        return RKString("");
    return m_buttonNames.ElementAt(index);
}

void RKJoystick::Shutdown()
{
    m_devices.clear();
    if (m_ready) {
        try {
            if (m_device) {
                Acquire(false);
                m_device.reset();
            }
        } catch (...) {
            RKTRACE("Failed to Release Pointer in RKJoystick::Shutdown\n");
        }
    }
    m_ready = false;
}

const RKClassTableEntry* RKGetJoystickLibraryClassTable()
{
    return kClassTable;
}

IRKLibraryEntryPoint* RKGetJoystickLibraryEntryPoint()
{
    return RKGetModuleEntryPoint(g_entryPoint, kClassTable);
}
