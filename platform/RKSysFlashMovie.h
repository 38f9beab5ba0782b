#pragma once
// A Flash movie played by Ruffle (its self-hosted web build, from local
// files) in a hidden page of the web engine. The page is the player's own:
// the movie's bytes, Ruffle's files and the page are served to it from one
// folder, with Ruffle's networking off.
//
// On the virtual clock (headless runs) the page's animation clock is the
// player's: the movie advances only when Advance steps it, and every step
// holds the clock until its picture is drawn, so the frames of a run are the
// same every time. In a window the movie runs on its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/RKSysWindowDefs.h"

class RKSysFlashSound;
class RKSysWebView;

class RKSysFlashMovie {
public:
    // What the movie's header says: its size in pixels (twips / 20), the
    // whole part of its frame rate and its frame count.
    struct Header {
        int32_t width = 0, height = 0;
        int32_t frameRate = 0;
        int32_t frameCount = 0;
        uint8_t version = 0;
    };
    // Plain ("FWS") and zlib ("CWS") movies; false with WHY for anything else.
    static bool ReadHeader(const std::vector<uint8_t>& bytes, Header& header, std::string& why);

    // Where Ruffle's files are, or "" with WHY when they are not there.
    static std::string RuffleFolder(std::string& why);

    // Events of the movie, on the window's thread: "ready", "failed" (the
    // text says why) and "fscommand" (command, arguments).
    using Events = std::function<void(const std::string& kind, const std::string& a, const std::string& b)>;

    // The movie's page in a new folder, read as rk-local://files/index.html
    // (on the virtual clock, stepped by "window.rkStep(ms)"); "" with WHY.
    // RemovePage deletes it.
    static std::string WritePage(const std::vector<uint8_t>& movie, const Header& header, bool virtualClock,
                                 std::string& why);
    static void RemovePage(const std::string& folder);

    // The page's window is a hidden child of PARENT, the movie's size. Null
    // with WHY when the engine or Ruffle cannot serve.
    static std::unique_ptr<RKSysFlashMovie> Open(RKSysHWND parent, const std::vector<uint8_t>& movie,
                                                 const Header& header, Events events, std::string& why);
    ~RKSysFlashMovie();
    RKSysFlashMovie(const RKSysFlashMovie&) = delete;
    RKSysFlashMovie& operator=(const RKSysFlashMovie&) = delete;

    void Play();
    void Stop();
    bool IsPlaying() const { return m_playing; }
    bool IsReady() const { return m_ready; }
    bool HasFailed() const { return m_failed; }
    // Time played in milliseconds, and the frame it puts the timeline on
    // (a movie loops at its end).
    int64_t GetPlayedMs() const { return m_playedMs; }
    int32_t GetFrame() const;
    const Header& GetHeader() const { return m_header; }
    // On the virtual clock: steps the movie to the player's time.
    void Advance();
    // The reader's pointer at (X, Y) of the movie in its own pixels (kind
    // and button as RKSysWebView::Pointer); nothing before the movie shows.
    void Pointer(int32_t kind, int32_t x, int32_t y, int32_t button);
    // The picture shown (0x00RRGGBB, top-down).
    bool GetPicture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height);

private:
    RKSysFlashMovie() = default;
    void OnPageText(const std::string& text);
    void OnSound(const std::string& head, const std::string& data);

    std::unique_ptr<RKSysWebView> m_view;
    std::unique_ptr<RKSysFlashSound> m_sound; // made by the movie's first sound
    std::string m_folder;
    Header m_header;
    Events m_events;
    bool m_virtual = false;
    bool m_playing = true; // the page starts the movie
    bool m_ready = false;
    bool m_failed = false;
    int64_t m_playedMs = 0;
    uint32_t m_lastTick = 0;
};
