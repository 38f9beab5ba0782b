#include "rklib2/RKUtil2/RKMonitorManager.h"

namespace {

RKRect PrimaryScreen()
{
    return RKRect(0, 0, RKSysGetScreenWidth(), RKSysGetScreenHeight());
}

} // namespace

RKMonitorManager::RKMonitorManager()
{
    // Newest at the head: the list holds the monitors in the reverse of the
    // system's order.
    RKSysEnumDisplayMonitors([this](RKSysMonitorHandle monitor, const RKSysRect&) {
        m_entries.AddHead(new Entry{monitor, RKString()});
        return true;
    });
    // Each monitor is named by its own display device (the system tells which
    // device drives it), rather than by position in the device list.
    bool haveDevices = false;
    RKSysDisplayDevice device;
    for (uint32_t i = 0; RKSysEnumDisplayDevices(i, device); ++i)
        haveDevices = true;
    if (haveDevices) {
        for (auto pos = m_entries.GetHeadPosition(); pos;) {
            Entry* e = m_entries.GetNext(pos);
            RKSysMonitorInfo info;
            if (RKSysGetMonitorInfo(e->handle, info))
                e->deviceName = info.deviceName.c_str();
        }
    }
    if (m_entries.IsEmpty())
        m_entries.AddTail(new Entry{nullptr, RKString()});
}

RKMonitorManager::~RKMonitorManager()
{
    while (!m_entries.IsEmpty())
        delete m_entries.RemoveHead();
}

const RKMonitorManager::Entry* RKMonitorManager::EntryAt(int32_t index) const
{
    int32_t count = m_entries.GetCount();
    if (index < 0 || index >= count)
        return nullptr;
    if (index < count / 2) {
        auto pos = m_entries.GetHeadPosition();
        for (int32_t i = 0; i < index; ++i)
            m_entries.GetNext(pos);
        return m_entries.GetAt(pos);
    }
    auto pos = m_entries.GetTailPosition();
    for (int32_t i = count - 1; i > index; --i)
        m_entries.GetPrev(pos);
    return m_entries.GetAt(pos);
}

RKSysMonitorHandle RKMonitorManager::GetMonitorHandle(int32_t index) const
{
    const Entry* e = EntryAt(index);
    if (!e)
        e = EntryAt(0);
    return e->handle;
}

RKRect RKMonitorManager::GetMonitorRect(int32_t index) const
{
    const Entry* e = EntryAt(index);
    if (!e || !e->handle)
        return PrimaryScreen();
    RKSysMonitorInfo info;
    if (!RKSysGetMonitorInfo(e->handle, info))
        return PrimaryScreen();
    return RKRect(info.monitor);
}

RKString RKMonitorManager::GetDeviceName(int32_t index) const
{
    const Entry* e = EntryAt(index);
    if (!e)
        e = EntryAt(0);
    return e->deviceName;
}
