#include "PLXCommon/Player/PLXJoystickManager.h"

#include <algorithm>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Script/PLXScriptEventHandler.h"
#include "platform/RKSysClock.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKUtil2/RKJoystick.h"

namespace PLXJoystickManagerDetail {

struct Row {
    uint32_t bit;
    int32_t code;
    int32_t event;
};
// Table order is the firing order of the page events.
constexpr Row kRows[] = {
    {PLXJoystickManager::kLeft, 0x840003, 44}, {PLXJoystickManager::kRight, 0x840004, 45},
    {PLXJoystickManager::kUp, 0x840001, 42},   {PLXJoystickManager::kDown, 0x840002, 43},
    {PLXJoystickManager::kFire1, 0x840005, 46}, {PLXJoystickManager::kFire2, 0x840006, 47},
};

// Every pass of the loop; on the virtual clock a pass that is always due
// would stop the clock, so it polls each virtual millisecond instead.
int32_t PollInterval()
{
    return RKSysIsVirtualClock() ? 1 : 0;
}

} // namespace PLXJoystickManagerDetail

using namespace PLXJoystickManagerDetail;

PLXJoystickManager::PLXJoystickManager()
{
    SetUpdating(false, 0, 0);
}

PLXJoystickManager::~PLXJoystickManager()
{
    m_triggers.clear();
    m_pages.clear();
    m_joystick.Release();
    SetUpdating(false, 0, 0);
}

uint32_t PLXJoystickManager::BitOfCode(int32_t code)
{
    for (const Row& r : kRows)
        if (r.code == code)
            return r.bit;
    return 0;
}

int32_t PLXJoystickManager::CodeOfBit(uint32_t bit)
{
    for (const Row& r : kRows)
        if (r.bit == bit)
            return r.code;
    return 0;
}

void PLXJoystickManager::RegisterTrigger(PLXActionHost* host, int32_t code, bool add)
{
    const uint32_t bit = BitOfCode(code);
    if (add) {
        m_triggers.push_back(Registration{host, bit, m_nextId++});
    } else {
        auto it = std::find_if(m_triggers.begin(), m_triggers.end(),
                               [&](const Registration& r) { return r.host == host && r.bit == bit; });
        if (it != m_triggers.end())
            m_triggers.erase(it);
    }
    RecomputeUpdates();
}

void PLXJoystickManager::RegisterPageHandler(PLXScriptEventHandler* handler, bool add)
{
    if (add) {
        m_pages.insert(m_pages.begin(), handler);
    } else {
        auto it = std::find(m_pages.begin(), m_pages.end(), handler);
        if (it != m_pages.end())
            m_pages.erase(it);
    }
    RecomputeUpdates();
}

void PLXJoystickManager::RecomputeUpdates()
{
    m_polling = !m_triggers.empty() && !m_pages.empty();
    SetUpdating(m_polling, PollInterval(), 0);
}

void PLXJoystickManager::ReleaseJoystick()
{
    m_joystick.Release();
}

void PLXJoystickManager::RemoveAllTriggers()
{
    m_triggers.clear();
}

bool PLXJoystickManager::IsRegistered(uint64_t id) const
{
    return std::any_of(m_triggers.begin(), m_triggers.end(), [&](const Registration& r) { return r.id == id; });
}

bool PLXJoystickManager::IsPageHandler(PLXScriptEventHandler* handler) const
{
    return std::find(m_pages.begin(), m_pages.end(), handler) != m_pages.end();
}

void PLXJoystickManager::Update(uint32_t, bool& keep)
{
    keep = true;
    if (!m_joystick.IsValid()) {
        RKApp* app = RKApp::GetCurrent();
        if (!app || !app->GetSingleton(CLSID_RKJoystick, IID_IRKJoystick, m_joystick, nullptr, true) ||
            !m_joystick.IsValid())
            return;
    }
    if (!m_joystick->Poll())
        return;
    const RKJoystickState* state = m_joystick->GetState();
    uint32_t bits = 0;
    if (state->y < 0)
        bits |= kUp;
    if (state->y > 0)
        bits |= kDown;
    if (state->x < 0)
        bits |= kLeft;
    if (state->x > 0)
        bits |= kRight;
    if (state->buttons[0])
        bits |= kFire1;
    if (state->buttons[1])
        bits |= kFire2;
    if (!m_repeat && bits == m_lastBits)
        return;
    const uint32_t last = m_lastBits;
    // Set before telling anyone: an action may come back into the manager.
    m_lastBits = bits;
    // What a host runs may register or unregister (a page change): the walk
    // goes over copies, and skips what has gone since.
    const std::vector<Registration> triggers = m_triggers;
    if (!m_repeat || bits != 0 || last != 0)
        for (const Registration& r : triggers) {
            if (!IsRegistered(r.id))
                continue;
            r.host->FireJoystickTrigger((bits & r.bit) ? CodeOfBit(r.bit) : 0);
        }
    const std::vector<PLXScriptEventHandler*> pages = m_pages;
    for (PLXScriptEventHandler* handler : pages)
        for (const Row& row : kRows) {
            if (!(bits & row.bit) || !IsPageHandler(handler))
                continue;
            handler->FireEvent(row.event, nullptr, 0, nullptr);
        }
}
