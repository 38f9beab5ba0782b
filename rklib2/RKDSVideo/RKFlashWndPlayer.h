#pragma once
// A Flash source shown by the Flash control activated in place inside a
// window the video object owns; the control paints itself there. The end of
// an FLV's or the online site's play comes back as a posted WM_USER.
#include "rklib2/RKDSVideo/IRKWndVideoPlayer.h"
#include "rklib2/RKDSVideo/RKFlashPlayer.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKFlashWndPlayer : public RKUnknown, public virtual IRKWndVideoPlayer, public virtual RKFlashPlayer {
public:
    static constexpr uint32_t kEndMessage = 0x0400; // WM_USER

    RKFlashWndPlayer() = default;
    ~RKFlashWndPlayer() override;

    bool QueryInterface(RKREFIID iid, void** out) override;
    using RKFlashPlayer::QueryInterface;

    // IRKWndVideoPlayer
    bool Open(const char* file, RKSysHWND owner, const RKRect& rect, bool controller) override;
    void Close() override;
    bool Play(int32_t startMs, int32_t stopMs) override;
    void Stop() override { RKFlashPlayer::Stop(); }
    void Seek(int32_t origin, int32_t ms) override { RKFlashPlayer::Seek(origin, ms); }
    bool NeedsUpdate() override;
    void SetRect(const RKRect* rect) override;
    void GetRect(RKRect* rect) override;
    bool HandleMessage(uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam) override;
    int32_t GetLength() override { return RKFlashPlayer::GetLength(); }
    int32_t GetPosition() override { return RKFlashPlayer::GetPosition(); }
    bool IsFinished() override;
    void SetAudioLeft(uint8_t) override {}
    void SetAudioRight(uint8_t) override {}
    bool Show(bool) override { return true; }
    int32_t GetBytesTotal() override { return RKFlashPlayer::GetBytesTotal(); }
    int32_t GetBytesLoaded() override { return RKFlashPlayer::GetBytesLoaded(); }
    void SetPlayerMovie(const RKString& path) override { m_playerMoviePath = path; }

    void OnMovieStopped() override;

protected:
    IRKUnknown* GetOuter() override { return static_cast<IRKWndVideoPlayer*>(this); }
};

IRKUnknown* RKCreateFlashWndPlayer(void*);
