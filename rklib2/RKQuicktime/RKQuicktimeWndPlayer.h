#pragma once
// A QuickTime movie drawn by the movie layer straight into a host window,
// driven with the window's messages: paints, sizes and the idle message that
// lets the movie run; with a controller, every message goes to it as an event.
#include <memory>

#include "platform/RKSysMovies.h"
#include "rklib2/RKDSVideo/IRKWndVideoPlayer.h"
#include "rklib2/RKQuicktime/RKQuicktimePlayer.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKQuicktimeWndPlayer : public RKUnknown, public virtual IRKWndVideoPlayer, public RKQuicktimePlayer {
public:
    static constexpr uint32_t kIdleMessage = 0x7FFF;
    static constexpr int32_t kTaskMs = 100;

    RKQuicktimeWndPlayer() = default;
    ~RKQuicktimeWndPlayer() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    virtual void SetMovieRect(const RKRect& rect);
    virtual void SetWindow(RKSysHWND window);

    // IRKWndVideoPlayer
    bool Open(const char* file, RKSysHWND window, const RKRect& rect, bool controller) override;
    void Close() override;
    bool Play(int32_t startMs, int32_t stopMs) override;
    void Stop() override;
    void Seek(int32_t origin, int32_t ms) override;
    bool NeedsUpdate() override { return false; }
    void SetRect(const RKRect* rect) override;
    void GetRect(RKRect* rect) override;
    bool HandleMessage(uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam) override;
    int32_t GetLength() override;
    int32_t GetPosition() override;
    bool IsFinished() override;
    void SetAudioLeft(uint8_t on) override;
    void SetAudioRight(uint8_t on) override;
    bool Show(bool) override { return true; }

    RKSysMovie* GetMovie() const { return m_movie.get(); }
    RKSysMovieController* GetController() const { return m_controller.get(); }
    RKSysMovieTrack* GetVideoMedia() const { return m_videoMedia; }
    RKSysMovieTrack* GetSoundMedia() const { return m_soundMedia; }
    RKSysHWND GetWindow() const { return m_window; }
    const RKRect& GetMovieRect() const { return m_movieRect; }

private:
    RKSysMovieTrack* FindSound();

    bool m_open = false;
    std::unique_ptr<RKSysMovie> m_movie;
    RKSysMovieTrack* m_videoMedia = nullptr;
    RKSysMovieTrack* m_soundMedia = nullptr;
    std::unique_ptr<RKSysMovieController> m_controller;
    RKSysHWND m_window = 0;
    RKRect m_movieRect{0, 0, -1, -1};
    RKRect m_naturalBox{0, 0, -1, -1};
};

IRKUnknown* RKCreateQuicktimeWndPlayer(void*);
