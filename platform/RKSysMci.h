#pragma once
// The media control interface for the "cdaudio" device type. This machine
// has no CD drive: opening answers an MCI error, unless a device has been
// installed (tests install one with tracks, a door and play completions,
// which post MM_MCINOTIFY to the play's callback window as a drive does).
#include <cstdint>

#include "platform/RKSysWindowDefs.h"

constexpr uint32_t RKSYS_MCI_OPEN = 0x0803;
constexpr uint32_t RKSYS_MCI_CLOSE = 0x0804;
constexpr uint32_t RKSYS_MCI_PLAY = 0x0806;
constexpr uint32_t RKSYS_MCI_STOP = 0x0808;
constexpr uint32_t RKSYS_MCI_PAUSE = 0x0809;
constexpr uint32_t RKSYS_MCI_SET = 0x080D;
constexpr uint32_t RKSYS_MCI_STATUS = 0x0814;

constexpr uint32_t RKSYS_MCI_NOTIFY = 0x00000001;
constexpr uint32_t RKSYS_MCI_WAIT = 0x00000002;
constexpr uint32_t RKSYS_MCI_FROM = 0x00000004;
constexpr uint32_t RKSYS_MCI_TO = 0x00000008;
constexpr uint32_t RKSYS_MCI_TRACK = 0x00000010;
constexpr uint32_t RKSYS_MCI_OPEN_TYPE = 0x00002000;
constexpr uint32_t RKSYS_MCI_STATUS_ITEM = 0x00000100;
constexpr uint32_t RKSYS_MCI_SET_DOOR_OPEN = 0x00000100;
constexpr uint32_t RKSYS_MCI_SET_DOOR_CLOSED = 0x00000200;
constexpr uint32_t RKSYS_MCI_SET_TIME_FORMAT = 0x00000400;

constexpr uint32_t RKSYS_MCI_STATUS_LENGTH = 1;
constexpr uint32_t RKSYS_MCI_STATUS_POSITION = 2;
constexpr uint32_t RKSYS_MCI_STATUS_NUMBER_OF_TRACKS = 3;
constexpr uint32_t RKSYS_MCI_STATUS_MEDIA_PRESENT = 5;

constexpr uint32_t RKSYS_MCI_FORMAT_MSF = 2;
constexpr uint32_t RKSYS_MCI_FORMAT_TMSF = 10;

constexpr uint32_t RKSYS_MM_MCINOTIFY = 0x03B9;
constexpr uint32_t RKSYS_MCI_NOTIFY_SUCCESSFUL = 1;
constexpr uint32_t RKSYS_MCI_NOTIFY_ABORTED = 4;

constexpr uint32_t RKSYS_MCIERR_INVALID_DEVICE_ID = 257;
constexpr uint32_t RKSYS_MCIERR_DEVICE_NOT_READY = 276;
constexpr uint32_t RKSYS_MCIERR_OUTOFRANGE = 282;
constexpr uint32_t RKSYS_MCIERR_UNSUPPORTED_FUNCTION = 274;
constexpr uint32_t RKSYS_MCIERR_INVALID_DEVICE_NAME = 263;

// Packed positions: MSF = minutes | seconds << 8 | frames << 16;
// TMSF = track | minutes << 8 | seconds << 16 | frames << 24.
struct RKSysMciParms {
    RKSysHWND callback = 0;
    uint32_t deviceId = 0;
    const char* deviceType = nullptr;
    uint32_t from = 0;
    uint32_t to = 0;
    uint32_t item = 0;
    uint32_t track = 0;
    uint32_t returnValue = 0;
    uint32_t timeFormat = 0;
};

// A CD drive as the "cdaudio" device drives it.
class RKSysCDAudioDevice {
public:
    virtual ~RKSysCDAudioDevice() = default;
    virtual bool IsMediaPresent() = 0;
    virtual int32_t GetTrackCount() = 0;
    // Track start and length as MSF; false for a track not on the disc.
    virtual bool GetTrackStart(int32_t track, uint32_t& msf) = 0;
    virtual bool GetTrackLength(int32_t track, uint32_t& msf) = 0;
    virtual void SetDoorOpen(bool open) = 0;
    // TMSF positions; hasTo false plays to the end of the disc.
    virtual bool Play(uint32_t from, bool hasFrom, uint32_t to, bool hasTo) = 0;
    virtual void Stop() = 0;
    // The milliseconds the play just started lasts; -1 when not known.
    virtual int64_t GetPlayLength() const { return -1; }
};

// Installs the drive (null: none, as on this machine).
void RKSysSetCDAudioDevice(RKSysCDAudioDevice* device);
// The drive finished the play it was given: notifies the play's callback.
void RKSysCDAudioPlayDone();
uint32_t RKSysMciSendCommand(uint32_t deviceId, uint32_t message, uint32_t flags, RKSysMciParms* parms);
