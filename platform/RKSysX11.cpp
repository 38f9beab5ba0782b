#include "platform/RKSysX11.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstring>
#include <mutex>

#include "platform/RKSysDisplayBackend.h"

namespace RKSysX11Detail {

struct Connection {
    Display* display = nullptr;
    ~Connection()
    {
        if (display)
            XCloseDisplay(display);
    }
};

} // namespace RKSysX11Detail

_XDisplay* RKSysX11Display()
{
    if (RKSysGetDisplayBackend().IsHeadless())
        return nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return nullptr;
    static RKSysX11Detail::Connection connection;
    static std::once_flag opened;
    std::call_once(opened, [] { connection.display = XOpenDisplay(nullptr); });
    return connection.display;
}

#include <X11/Xatom.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <thread>
#include <vector>

namespace RKSysX11Detail {

// The owner of the CLIPBOARD selection while the process offers a picture.
class SelectionOwner {
public:
    ~SelectionOwner() { Stop(); }

    bool Offer(std::string png)
    {
        if (!Start())
            return false;
        std::unique_lock<std::mutex> guard(m_lock);
        m_png = std::move(png);
        m_claim = true;
        const uint64_t claim = ++m_claimsAsked;
        Wake();
        // The selection is ours before the caller goes on, so that a program
        // it starts next finds the picture.
        m_claimed.wait(guard, [&] { return m_claimsDone >= claim || m_stop; });
        return true;
    }

    void Withdraw()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_running)
            return;
        m_png.clear();
        m_release = true;
        Wake();
    }

private:
    bool Start()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_running)
            return true;
        _XDisplay* shown = RKSysX11Display();
        if (!shown)
            return false;
        m_display = XOpenDisplay(DisplayString(shown));
        if (!m_display || pipe(m_wake) != 0) {
            if (m_display)
                XCloseDisplay(m_display);
            m_display = nullptr;
            return false;
        }
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
        m_targets = XInternAtom(m_display, "TARGETS", False);
        m_pngType = XInternAtom(m_display, "image/png", False);
        XFlush(m_display);
        m_running = true;
        m_thread = std::thread([this] { Run(); });
        return true;
    }

    void Stop()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (!m_running)
                return;
            m_stop = true;
        }
        Wake();
        m_thread.join();
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
        close(m_wake[0]);
        close(m_wake[1]);
        m_running = false;
    }

    void Wake()
    {
        const char byte = 1;
        if (m_wake[1] >= 0)
            (void)!write(m_wake[1], &byte, 1);
    }

    void Run()
    {
        pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        for (;;) {
            if (XPending(m_display) == 0)
                poll(fds, 2, -1);
            if (fds[1].revents & POLLIN) {
                char buffer[64];
                (void)!read(m_wake[0], buffer, sizeof buffer);
            }
            {
                std::lock_guard<std::mutex> guard(m_lock);
                if (m_stop)
                    return;
                if (m_claim) {
                    XSetSelectionOwner(m_display, m_clipboard, m_window, CurrentTime);
                    XSync(m_display, False);
                    m_claimsDone = m_claimsAsked;
                    m_claimed.notify_all();
                } else if (m_release && XGetSelectionOwner(m_display, m_clipboard) == m_window)
                    XSetSelectionOwner(m_display, m_clipboard, None, CurrentTime);
                m_claim = m_release = false;
            }
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == SelectionRequest)
                    Answer(event.xselectionrequest);
                else if (event.type == SelectionClear) {
                    std::lock_guard<std::mutex> guard(m_lock);
                    m_png.clear(); // another program's clipboard now
                }
            }
            XFlush(m_display);
        }
    }

    void Answer(const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        // Old clients name no property: the target is the property then.
        const Atom property = request.property != None ? request.property : request.target;
        std::lock_guard<std::mutex> guard(m_lock);
        if (request.selection == m_clipboard && !m_png.empty()) {
            if (request.target == m_targets) {
                const Atom targets[2] = {m_targets, m_pngType};
                XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(targets), 2);
                reply.property = property;
            } else if (request.target == m_pngType && PropertyFits(m_png.size())) {
                XChangeProperty(m_display, request.requestor, property, m_pngType, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(m_png.data()), int(m_png.size()));
                reply.property = property;
            }
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    }

    // One request carries the property; larger pictures are refused rather
    // than sent in pieces.
    bool PropertyFits(size_t bytes) const
    {
        long words = XExtendedMaxRequestSize(m_display);
        if (words == 0)
            words = XMaxRequestSize(m_display);
        return bytes + 64 < size_t(words) * 4;
    }

    std::mutex m_lock;
    std::condition_variable m_claimed;
    uint64_t m_claimsAsked = 0, m_claimsDone = 0;
    bool m_running = false, m_stop = false, m_claim = false, m_release = false;
    Display* m_display = nullptr;
    Window m_window = 0;
    Atom m_clipboard = 0, m_targets = 0, m_pngType = 0;
    int m_wake[2] = {-1, -1};
    std::string m_png;
    std::thread m_thread;
};

SelectionOwner& Owner()
{
    static SelectionOwner owner;
    return owner;
}

} // namespace RKSysX11Detail

bool RKSysX11OfferClipboardImage(std::string png)
{
    return RKSysX11Detail::Owner().Offer(std::move(png));
}

void RKSysX11WithdrawClipboardImage()
{
    RKSysX11Detail::Owner().Withdraw();
}
