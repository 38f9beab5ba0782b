#include "rklib2/RKSndLib2/RKCDAudioPlayer.h"

#include "platform/RKSysHandleTable.h"
#include "platform/RKSysMci.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"

namespace RKCDAudioPlayerImpl {

RKSysLRESULT WindowProc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    if (message == RKSYS_MM_MCINOTIFY) {
        const uint32_t data = uint32_t(RKSysGetWindowLong(hwnd, RK_GWL_USERDATA));
        if (auto* player = static_cast<RKCDAudioPlayer*>(RKSysHandleTable::Global().Get(data)))
            player->OnNotify(uint32_t(wParam));
        return 0;
    }
    return RKSysDefWindowProc(hwnd, message, wParam, lParam);
}

uint32_t Track(uint32_t tmsf)
{
    return tmsf & 0xFF;
}

} // namespace RKCDAudioPlayerImpl

int32_t RKCDAudioPlayer::TimeOfMSF(uint32_t minutes, uint32_t seconds, uint32_t frames)
{
    return int32_t(minutes * 60000 + seconds * 1000 + frames * 13);
}

RKCDAudioPlayer::RKCDAudioPlayer()
{
    RKSysWndClass wc;
    wc.proc = RKCDAudioPlayerImpl::WindowProc;
    wc.className = "CD_PLAYER";
    RKSysWndClass existing;
    if (!RKSysGetClassInfo("CD_PLAYER", existing))
        RKSysRegisterClass(wc);
    m_window = RKSysCreateWindowEx(0, "CD_PLAYER", "", 0, 0, 0, 0, 0, 0, 0);
    if (m_window) {
        // The window's 32-bit slot holds the player's handle, not a pointer.
        m_windowData = RKSysHandleTable::Global().Add(this);
        RKSysSetWindowLong(m_window, RK_GWL_USERDATA, int32_t(m_windowData));
    }
}

RKCDAudioPlayer::~RKCDAudioPlayer()
{
    if (IsOpen())
        Stop();
    if (m_windowData)
        RKSysHandleTable::Global().Remove(m_windowData);
    if (m_window)
        RKSysDestroyWindow(m_window);
}

uint32_t RKCDAudioPlayer::OpenDevice()
{
    if (IsOpen())
        return 0;
    RKSysMciParms p;
    p.deviceType = "cdaudio";
    const uint32_t error = RKSysMciSendCommand(0, RKSYS_MCI_OPEN, RKSYS_MCI_OPEN_TYPE, &p);
    if (error == 0)
        m_device = p.deviceId;
    return error;
}

void RKCDAudioPlayer::CloseDevice()
{
    RKSysMciParms p;
    RKSysMciSendCommand(m_device, RKSYS_MCI_PAUSE, RKSYS_MCI_WAIT, &p);
    RKSysMciSendCommand(m_device, RKSYS_MCI_STOP, RKSYS_MCI_WAIT, &p);
    RKSysMciSendCommand(m_device, RKSYS_MCI_CLOSE, RKSYS_MCI_WAIT, &p);
    m_device = 0xFFFFFFFFu;
}

bool RKCDAudioPlayer::ComputeLength(uint32_t from, uint32_t to, int32_t& length)
{
    using namespace RKCDAudioPlayerImpl;
    uint32_t fromTrack = Track(from);
    if (fromTrack == 0)
        fromTrack = 1;
    RKSysMciParms p;
    p.timeFormat = RKSYS_MCI_FORMAT_MSF;
    if (RKSysMciSendCommand(m_device, RKSYS_MCI_SET, RKSYS_MCI_SET_TIME_FORMAT, &p) != 0)
        return false;
    p.item = RKSYS_MCI_STATUS_NUMBER_OF_TRACKS;
    if (RKSysMciSendCommand(m_device, RKSYS_MCI_STATUS, RKSYS_MCI_STATUS_ITEM, &p) != 0)
        return false;
    const uint32_t tracks = p.returnValue;
    auto startOf = [&](uint32_t track, int32_t& ms) {
        RKSysMciParms q;
        q.item = RKSYS_MCI_STATUS_POSITION;
        q.track = track;
        if (RKSysMciSendCommand(m_device, RKSYS_MCI_STATUS, RKSYS_MCI_STATUS_ITEM | RKSYS_MCI_TRACK, &q) != 0)
            return false;
        ms = TimeOfMSF(q.returnValue & 0xFF, (q.returnValue >> 8) & 0xFF, (q.returnValue >> 16) & 0xFF);
        return true;
    };
    int32_t start = 0;
    if (!startOf(fromTrack, start))
        return false;
    start += TimeOfMSF((from >> 8) & 0xFF, (from >> 16) & 0xFF, (from >> 24) & 0xFF);
    int32_t end = 0;
    if (to == 0xFFFFFFFFu || Track(to) > tracks) {
        // The end of the disc: the last track's start and length.
        uint32_t lastLength = 0;
        RKSysMciParms q;
        q.item = RKSYS_MCI_STATUS_LENGTH;
        q.track = tracks;
        int32_t lastStart = 0;
        if (!startOf(tracks, lastStart) ||
            RKSysMciSendCommand(m_device, RKSYS_MCI_STATUS, RKSYS_MCI_STATUS_ITEM | RKSYS_MCI_TRACK, &q) != 0)
            return false;
        lastLength = q.returnValue;
        end = lastStart + TimeOfMSF(lastLength & 0xFF, (lastLength >> 8) & 0xFF, (lastLength >> 16) & 0xFF);
    } else {
        if (!startOf(Track(to), end))
            return false;
        end += TimeOfMSF((to >> 8) & 0xFF, (to >> 16) & 0xFF, (to >> 24) & 0xFF);
    }
    length = end - start;
    return true;
}

uint32_t RKCDAudioPlayer::PlayRange()
{
    using namespace RKCDAudioPlayerImpl;
    RKSysMciParms p;
    p.callback = m_window;
    uint32_t flags = RKSYS_MCI_NOTIFY;
    if (m_from != 0) {
        flags |= RKSYS_MCI_FROM;
        p.from = m_from;
    }
    if (m_to != 0xFFFFFFFFu && Track(m_to) != 99) {
        flags |= RKSYS_MCI_TO;
        p.to = m_to;
    }
    return RKSysMciSendCommand(m_device, RKSYS_MCI_PLAY, flags, &p);
}

uint32_t RKCDAudioPlayer::Play(int32_t repeat, uint32_t from, uint32_t to)
{
    using namespace RKCDAudioPlayerImpl;
    if (IsOpen())
        Stop();
    // Notifications of an earlier play have no device to act on.
    RKSysMSG msg;
    while (m_window && RKSysPeekMessage(msg, m_window, RKSYS_MM_MCINOTIFY, RKSYS_MM_MCINOTIFY, RK_PM_REMOVE)) {
        RKSysTranslateMessage(msg);
        RKSysDispatchMessage(msg);
    }
    if (RKSoundManager* manager = RKSoundManager::GetCurrent())
        manager->OnCDStarted();
    if (const uint32_t error = OpenDevice())
        return error;
    if (to == 0xFFFFFFFFu) {
        RKSysMciParms p;
        p.item = RKSYS_MCI_STATUS_NUMBER_OF_TRACKS;
        if (const uint32_t error = RKSysMciSendCommand(m_device, RKSYS_MCI_STATUS, RKSYS_MCI_STATUS_ITEM, &p))
            return error;
        if (Track(from) < p.returnValue)
            to = Track(from) + 1;
    }
    m_from = from;
    m_to = to;
    m_repeat = repeat;
    int32_t length = m_length;
    if (ComputeLength(from, to, length))
        m_length = repeat == -1 ? -1 : int32_t(int64_t(length) * (int64_t(repeat) + 1));
    RKSysMciParms p;
    p.timeFormat = RKSYS_MCI_FORMAT_TMSF;
    if (const uint32_t error = RKSysMciSendCommand(m_device, RKSYS_MCI_SET, RKSYS_MCI_SET_TIME_FORMAT, &p)) {
        CloseDevice();
        return error;
    }
    if (const uint32_t error = PlayRange()) {
        CloseDevice();
        return error;
    }
    return 0;
}

void RKCDAudioPlayer::OnNotify(uint32_t)
{
    if (!IsOpen())
        return;
    if (m_repeat == 0) {
        Stop();
        return;
    }
    if (PlayRange() != 0) {
        Stop();
        return;
    }
    if (m_repeat != -1)
        --m_repeat;
}

void RKCDAudioPlayer::Stop()
{
    if (!IsOpen())
        return;
    CloseDevice();
    if (RKSoundManager* manager = RKSoundManager::GetCurrent())
        manager->OnCDFinished();
}

int32_t RKCDAudioPlayer::GetTrackLength(int32_t track)
{
    if (OpenDevice() != 0)
        return -1;
    RKSysMciParms p;
    p.timeFormat = RKSYS_MCI_FORMAT_MSF;
    if (RKSysMciSendCommand(m_device, RKSYS_MCI_SET, RKSYS_MCI_SET_TIME_FORMAT, &p) != 0)
        return -1;
    p.item = RKSYS_MCI_STATUS_LENGTH;
    p.track = uint32_t(track);
    if (RKSysMciSendCommand(m_device, RKSYS_MCI_STATUS, RKSYS_MCI_STATUS_ITEM | RKSYS_MCI_TRACK, &p) != 0)
        return -1;
    return int32_t((p.returnValue & 0xFF) * 60 + ((p.returnValue >> 8) & 0xFF));
}

bool RKCDAudioPlayer::IsMediaPresent()
{
    if (OpenDevice() != 0)
        return false;
    RKSysMciParms p;
    p.item = RKSYS_MCI_STATUS_MEDIA_PRESENT;
    return RKSysMciSendCommand(m_device, RKSYS_MCI_STATUS, RKSYS_MCI_STATUS_ITEM, &p) == 0 && p.returnValue != 0;
}

void RKCDAudioPlayer::ToggleDoor()
{
    if (IsOpen())
        Stop();
    if (OpenDevice() != 0)
        return;
    RKSysMciParms p;
    p.item = RKSYS_MCI_STATUS_MEDIA_PRESENT;
    const bool present =
        RKSysMciSendCommand(m_device, RKSYS_MCI_STATUS, RKSYS_MCI_STATUS_ITEM, &p) == 0 && p.returnValue != 0;
    RKSysMciSendCommand(m_device, RKSYS_MCI_SET, present ? RKSYS_MCI_SET_DOOR_OPEN : RKSYS_MCI_SET_DOOR_CLOSED, &p);
    CloseDevice();
}
