#include "platform/RKSysMci.h"

#include <cctype>
#include <mutex>
#include <string>

#include "platform/RKSysMessage.h"

namespace RKSysMciImpl {

std::mutex g_lock;
RKSysCDAudioDevice* g_device = nullptr;
uint32_t g_openId = 0;
uint32_t g_nextId = 1;
uint32_t g_timeFormat = RKSYS_MCI_FORMAT_MSF;
RKSysHWND g_callback = 0;
bool g_notify = false;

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
        std::lock_guard<std::mutex> lock(g_lock);
        if (!g_notify)
            return;
        g_notify = false;
        window = g_callback;
        id = g_openId;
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
        // No drive: the device is there by name but never ready.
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
        g_notify = false;
        return 0;
    case RKSYS_MCI_STOP:
    case RKSYS_MCI_PAUSE:
        drive->Stop();
        g_notify = false;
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
        if (!drive->Play(hasFrom ? p->from : 0, hasFrom, hasTo ? p->to : 0, hasTo))
            return RKSYS_MCIERR_OUTOFRANGE;
        g_notify = (flags & RKSYS_MCI_NOTIFY) && p && p->callback;
        g_callback = g_notify ? p->callback : 0;
        return 0;
    }
    default:
        return RKSYS_MCIERR_UNSUPPORTED_FUNCTION;
    }
}
