#include "platform/RKSysMci.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/RKSysCDDisc.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysMessage.h"

namespace RKSysMciImpl {

std::mutex g_lock;
RKSysCDAudioDevice* g_device = nullptr;
// The disc found when none was installed, kept for the process.
std::unique_ptr<RKSysCDAudioDevice> g_found;
uint32_t g_openId = 0;
uint32_t g_nextId = 1;
uint32_t g_timeFormat = RKSYS_MCI_FORMAT_MSF;
// The play's notice, apart from the device's lock: a drive reports the end
// of a play from its own thread while the player may be inside a command.
std::mutex g_notifyLock;
RKSysHWND g_callback = 0;
bool g_notify = false;
uint32_t g_notifyId = 0;

constexpr uintptr_t kEndTimer = 0x43440001;

void SetNotify(bool notify, RKSysHWND callback, uint32_t id)
{
    std::lock_guard<std::mutex> lock(g_notifyLock);
    g_notify = notify;
    g_callback = notify ? callback : 0;
    g_notifyId = id;
}

// On the virtual clock the player's wait must not jump past the end of a
// play whose notice it waits for: a timer due then holds the jump there.
void EndTimerProc(RKSysHWND hwnd, uint32_t, uintptr_t id, uint32_t)
{
    RKSysKillTimer(hwnd, id);
}

bool IsCDAudio(const char* type)
{
    if (!type)
        return false;
    std::string t(type);
    for (char& c : t)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return t == "cdaudio";
}

} // namespace RKSysMciImpl

void RKSysSetCDAudioDevice(RKSysCDAudioDevice* device)
{
    std::lock_guard<std::mutex> lock(RKSysMciImpl::g_lock);
    RKSysMciImpl::g_device = device;
    RKSysMciImpl::g_openId = 0;
}

void RKSysCDAudioPlayDone()
{
    using namespace RKSysMciImpl;
    RKSysHWND window = 0;
    uint32_t id = 0;
    {
        std::lock_guard<std::mutex> lock(g_notifyLock);
        if (!g_notify)
            return;
        g_notify = false;
        window = g_callback;
        id = g_notifyId;
    }
    if (window)
        RKSysPostMessage(window, RKSYS_MM_MCINOTIFY, RKSYS_MCI_NOTIFY_SUCCESSFUL, RKSysLPARAM(id));
}

uint32_t RKSysMciSendCommand(uint32_t deviceId, uint32_t message, uint32_t flags, RKSysMciParms* p)
{
    using namespace RKSysMciImpl;
    std::unique_lock<std::mutex> lock(g_lock);
    if (message == RKSYS_MCI_OPEN) {
        if (!p || !(flags & RKSYS_MCI_OPEN_TYPE) || !IsCDAudio(p->deviceType))
            return RKSYS_MCIERR_INVALID_DEVICE_NAME;
        if (!g_device) {
            if (!g_found)
                g_found = RKSysFindCDAudioDisc();
            g_device = g_found.get();
        }
        // No drive and no tracks: the device is there by name but never ready.
        if (!g_device)
            return RKSYS_MCIERR_DEVICE_NOT_READY;
        if (!g_openId)
            g_openId = g_nextId++;
        g_timeFormat = RKSYS_MCI_FORMAT_MSF;
        p->deviceId = g_openId;
        return 0;
    }
    if (!g_device || deviceId == 0 || deviceId != g_openId)
        return RKSYS_MCIERR_INVALID_DEVICE_ID;
    RKSysCDAudioDevice* drive = g_device;
    switch (message) {
    case RKSYS_MCI_CLOSE:
        drive->Stop();
        g_openId = 0;
        SetNotify(false, 0, 0);
        return 0;
    case RKSYS_MCI_STOP:
    case RKSYS_MCI_PAUSE:
        drive->Stop();
        SetNotify(false, 0, 0);
        return 0;
    case RKSYS_MCI_SET:
        if (!p)
            return RKSYS_MCIERR_UNSUPPORTED_FUNCTION;
        if (flags & RKSYS_MCI_SET_TIME_FORMAT) {
            if (p->timeFormat != RKSYS_MCI_FORMAT_MSF && p->timeFormat != RKSYS_MCI_FORMAT_TMSF)
                return RKSYS_MCIERR_UNSUPPORTED_FUNCTION;
            g_timeFormat = p->timeFormat;
        }
        if (flags & RKSYS_MCI_SET_DOOR_OPEN)
            drive->SetDoorOpen(true);
        if (flags & RKSYS_MCI_SET_DOOR_CLOSED)
            drive->SetDoorOpen(false);
        return 0;
    case RKSYS_MCI_STATUS: {
        if (!p || !(flags & RKSYS_MCI_STATUS_ITEM))
            return RKSYS_MCIERR_UNSUPPORTED_FUNCTION;
        if (p->item == RKSYS_MCI_STATUS_MEDIA_PRESENT) {
            p->returnValue = drive->IsMediaPresent() ? 1 : 0;
            return 0;
        }
        if (!drive->IsMediaPresent())
            return RKSYS_MCIERR_DEVICE_NOT_READY;
        if (p->item == RKSYS_MCI_STATUS_NUMBER_OF_TRACKS) {
            p->returnValue = uint32_t(drive->GetTrackCount());
            return 0;
        }
        uint32_t msf = 0;
        const int32_t track = int32_t(p->track);
        if (!(flags & RKSYS_MCI_TRACK))
            return RKSYS_MCIERR_UNSUPPORTED_FUNCTION;
        const bool ok = p->item == RKSYS_MCI_STATUS_POSITION ? drive->GetTrackStart(track, msf)
                      : p->item == RKSYS_MCI_STATUS_LENGTH   ? drive->GetTrackLength(track, msf)
                                                             : false;
        if (!ok)
            return RKSYS_MCIERR_OUTOFRANGE;
        p->returnValue = msf;
        return 0;
    }
    case RKSYS_MCI_PLAY: {
        if (!drive->IsMediaPresent())
            return RKSYS_MCIERR_DEVICE_NOT_READY;
        const bool hasFrom = p && (flags & RKSYS_MCI_FROM);
        const bool hasTo = p && (flags & RKSYS_MCI_TO);
        const bool notify = (flags & RKSYS_MCI_NOTIFY) && p && p->callback;
        // Armed first: a short play can end before Play returns.
        SetNotify(notify, notify ? p->callback : 0, g_openId);
        if (!drive->Play(hasFrom ? p->from : 0, hasFrom, hasTo ? p->to : 0, hasTo)) {
            SetNotify(false, 0, 0);
            return RKSYS_MCIERR_OUTOFRANGE;
        }
        const int64_t length = drive->GetPlayLength();
        if (notify && length >= 0 && RKSysIsVirtualClock())
            RKSysSetTimer(p->callback, kEndTimer, uint32_t(std::min<int64_t>(length + 1, INT32_MAX)), EndTimerProc);
        return 0;
    }
    default:
        return RKSYS_MCIERR_UNSUPPORTED_FUNCTION;
    }
}
