#pragma once
// The player's run view shown headless for input runs: a window whose
// messages go through the run view's routing as the player's view window's
// do, scripted input in the lines of RK_INPUT, and passes of the main loop
// on the virtual clock (messages, update targets, the player's queued and
// delayed requests, the screen brought up to date).
//
// The calling thread's application (a player, for queued requests) is the
// test's; the host makes the window, the view and its page graphics
// session, and shows and hides page instances as navigation does.
#include <cstdint>
#include <memory>
#include <string>

#include "rklib2/RKUtil2/RKRect.h"

class PLXPageInstance;
class PLXRunView;

class RKTestViewHost {
public:
    // A client area of width x height, made the main window so that the
    // scripted points are its client points; the virtual clock is turned
    // on at `start` ms.
    RKTestViewHost(int32_t width, int32_t height, uint32_t start = 1000);
    ~RKTestViewHost();
    RKTestViewHost(const RKTestViewHost&) = delete;
    RKTestViewHost& operator=(const RKTestViewHost&) = delete;

    // False when the window or the page graphics session could not be made.
    bool IsReady() const;
    PLXRunView& GetView();
    uint32_t GetWindow() const { return m_window; }

    // Shown as navigation shows a page: the view takes the instance, the
    // objects are attached, their sessions made, then the page started.
    void ShowPage(PLXPageInstance* instance);
    // Hidden as navigation hides it: the objects detached, the view let go.
    void HidePage(PLXPageInstance* instance);

    // Scripted input (the RK_INPUT lines), times counted from now; false
    // with the reason in GetError when a line does not parse. Only an
    // explicit quit line closes the window.
    bool Input(const std::string& lines);
    // Loop passes 1 ms apart for `ms` ms of the virtual clock.
    void Run(uint32_t ms);
    // Milliseconds of the virtual clock since the host was made.
    uint64_t Now() const;

    // A pixel of the client area as 0x00RRGGBB (0 outside).
    uint32_t GetPixel(int32_t x, int32_t y) const;
    const std::string& GetError() const { return m_error; }

private:
    class View;
    void Pass();

    int32_t m_width, m_height;
    uint64_t m_start = 0;
    uint32_t m_window = 0;
    uint32_t m_previousMain = 0;
    std::unique_ptr<View> m_view;
    std::string m_error;
};
