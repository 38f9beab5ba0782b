#include "rklib2/RKDSVideo/RKFlashWndPlayer.h"

#include <new>

#include "platform/RKSysMessage.h"

RKFlashWndPlayer::~RKFlashWndPlayer()
{
    Close();
}

bool RKFlashWndPlayer::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKWndVideoPlayer)
        return Answer(static_cast<IRKWndVideoPlayer*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

bool RKFlashWndPlayer::Open(const char* file, RKSysHWND owner, const RKRect& rect, bool)
{
    if (!ProbeMovie(file))
        return false;
    m_hostWindow = owner;
    if (!CreateControl() || !EmbedControl(RKSysCom::kVerbInPlaceActivate, owner, rect))
        return false;
    return LoadSource(file, "LoadEmbeddedOnTop", "");
}

void RKFlashWndPlayer::Close()
{
    RKFlashPlayer::Close();
    ReleaseControl();
    m_hostWindow = 0;
}

bool RKFlashWndPlayer::Play(int32_t startMs, int32_t)
{
    RKFlashPlayer::Play(startMs, 0);
    return true;
}

bool RKFlashWndPlayer::NeedsUpdate()
{
    uint32_t next = 0;
    UpdateScheduled(0, next);
    return false;
}

void RKFlashWndPlayer::SetRect(const RKRect* rect)
{
    if (!rect || !m_control || !m_inPlaceActive)
        return;
    PlaceControl(RKSysRect{rect->left, rect->top, rect->right, rect->bottom});
}

void RKFlashWndPlayer::GetRect(RKRect* rect)
{
    if (rect)
        GetMovieRect(*rect);
}

bool RKFlashWndPlayer::HandleMessage(uint32_t message, RKSysWPARAM, RKSysLPARAM)
{
    switch (message) {
    case 0x201: // the mouse buttons
    case 0x202:
    case 0x204:
    case 0x205:
    case kEndMessage:
        return true;
    default:
        return false;
    }
}

bool RKFlashWndPlayer::IsFinished()
{
    if (m_sourceKind == SourceMovie)
        return false;
    return m_playRequested && !m_moviePlaying;
}

void RKFlashWndPlayer::OnMovieStopped()
{
    RKSysPostMessage(m_hostWindow, kEndMessage, 0, 0);
}

IRKUnknown* RKCreateFlashWndPlayer(void*)
{
    return static_cast<IRKWndVideoPlayer*>(new (std::nothrow) RKFlashWndPlayer);
}
