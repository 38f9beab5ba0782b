#include "platform/RKSysX11.h"

#include <SDL.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstring>
#include <mutex>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysDisplayBackend.h"
#include "platform/RKSysWindowDefs.h"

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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace RKSysX11Detail {

// Errors on the owner's own connection (a requestor window gone in the
// middle of a transfer) are its to ignore; others go where they went.
std::atomic<Display*> g_ownerDisplay{nullptr};
XErrorHandler g_previousErrors = nullptr;

int OwnerErrors(Display* display, XErrorEvent* error)
{
    if (display == g_ownerDisplay.load())
        return 0;
    return g_previousErrors ? g_previousErrors(display, error) : 0;
}

// Latin-1 for the STRING target; characters beyond it become '?'.
std::string Utf8ToLatin1(const std::string& utf8)
{
    const std::u16string wide = RKSysUtf8ToUtf16(utf8);
    std::string out;
    for (size_t i = 0; i < wide.size(); ++i) {
        const char16_t c = wide[i];
        out.push_back(c < 0x100 ? char(c) : '?');
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size())
            ++i; // one character of two code units
    }
    return out;
}

// The owner of the CLIPBOARD selection while the process offers text, a
// picture or both. Values larger than one chunk go in pieces (INCR).
class SelectionOwner {
public:
    static constexpr size_t kChunk = 256u << 10;
    static constexpr auto kStale = std::chrono::seconds(10);

    ~SelectionOwner() { Stop(); }

    bool Offer(std::optional<std::string> text, std::string png)
    {
        if (!Start())
            return false;
        std::unique_lock<std::mutex> guard(m_lock);
        m_text = text ? std::make_shared<const std::string>(std::move(*text)) : nullptr;
        m_png = png.empty() ? nullptr : std::make_shared<const std::string>(std::move(png));
        m_claim = true;
        const uint64_t claim = ++m_claimsAsked;
        Wake();
        // The selection is ours before the caller goes on, so that a program
        // it starts next finds what was offered.
        m_claimed.wait(guard, [&] { return m_claimsDone >= claim || m_stop; });
        return true;
    }

    void Withdraw()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_running)
            return;
        m_text.reset();
        m_png.reset();
        m_release = true;
        Wake();
    }

    // The selection owner's text, asked for on the owner's own connection
    // (when the owner is this process, its own thread answers): an answer
    // may take seconds on a busy machine. False when no owner answers with
    // text.
    bool Read(std::string& utf8, int32_t timeoutMs)
    {
        if (!Start())
            return false;
        std::unique_lock<std::mutex> guard(m_lock);
        const uint64_t ask = ++m_readsAsked;
        m_readWanted = true;
        Wake();
        if (!m_readDone.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                 [&] { return m_readsAnswered >= ask || m_stop; }) ||
            m_readsAnswered < ask) {
            m_readPending = false; // a late answer is dropped
            return false;
        }
        if (!m_readOk)
            return false;
        utf8 = m_readText;
        return true;
    }

private:
    struct Transfer {
        Window requestor;
        Atom property;
        Atom type;
        std::shared_ptr<const std::string> data;
        size_t offset = 0;
        std::chrono::steady_clock::time_point last;
    };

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
        g_ownerDisplay = m_display;
        XErrorHandler previous = XSetErrorHandler(&OwnerErrors);
        if (previous != &OwnerErrors)
            g_previousErrors = previous;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
        m_targets = XInternAtom(m_display, "TARGETS", False);
        m_pngType = XInternAtom(m_display, "image/png", False);
        m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        m_textPlain = XInternAtom(m_display, "text/plain;charset=utf-8", False);
        m_textAtom = XInternAtom(m_display, "TEXT", False);
        m_incr = XInternAtom(m_display, "INCR", False);
        m_readProperty = XInternAtom(m_display, "RK_CLIPBOARD_READ", False);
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
            fds[0].revents = fds[1].revents = 0;
            // Transfers in pieces are looked at each second so a requestor
            // that stopped reading does not hold its piece for ever.
            if (XPending(m_display) == 0)
                poll(fds, 2, m_transfers.empty() ? -1 : 1000);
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
                if (m_readWanted) {
                    m_readWanted = false;
                    m_readPending = true;
                    m_readAsk = m_readsAsked;
                    XDeleteProperty(m_display, m_window, m_readProperty);
                    XConvertSelection(m_display, m_clipboard, m_utf8, m_readProperty, m_window, CurrentTime);
                }
            }
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == SelectionRequest)
                    Answer(event.xselectionrequest);
                else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete)
                    Continue(event.xproperty.window, event.xproperty.atom);
                else if (event.type == SelectionNotify && event.xselection.requestor == m_window)
                    TakeRead(event.xselection);
                else if (event.type == SelectionClear &&
                         XGetSelectionOwner(m_display, m_clipboard) != m_window) {
                    // A clear read after a newer claim of ours is stale: the
                    // data just put there stays.
                    std::lock_guard<std::mutex> guard(m_lock);
                    m_text.reset(); // another program's clipboard now
                    m_png.reset();
                }
            }
            DropStale();
            XFlush(m_display);
        }
    }

    void TakeRead(const XSelectionEvent& reply)
    {
        std::string text;
        bool ok = false;
        if (reply.property != None) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, m_window, m_readProperty, 0, long(kMaxRead / 4), True, AnyPropertyType,
                                   &type, &format, &items, &after, &data) == Success &&
                data) {
                // Text in one piece; a value sent in pieces is not taken.
                if (type != m_incr && format == 8) {
                    text.assign(reinterpret_cast<const char*>(data), items);
                    ok = true;
                }
                XFree(data);
            }
        }
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_readPending)
            return;
        m_readPending = false;
        m_readOk = ok;
        m_readText = std::move(text);
        m_readsAnswered = m_readAsk;
        m_readDone.notify_all();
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
        std::shared_ptr<const std::string> text, png;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            text = m_text;
            png = m_png;
        }
        if (request.selection == m_clipboard && (text || png)) {
            if (request.target == m_targets) {
                std::vector<Atom> targets{m_targets};
                if (text)
                    targets.insert(targets.end(), {m_utf8, m_textPlain, XA_STRING, m_textAtom});
                if (png)
                    targets.push_back(m_pngType);
                XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(targets.data()), int(targets.size()));
                reply.property = property;
            } else if (png && request.target == m_pngType) {
                reply.property = Send(request.requestor, property, m_pngType, png);
            } else if (text && (request.target == m_utf8 || request.target == m_textPlain ||
                                request.target == m_textAtom)) {
                const Atom type = request.target == m_textAtom ? m_utf8 : request.target;
                reply.property = Send(request.requestor, property, type, text);
            } else if (text && request.target == XA_STRING) {
                reply.property =
                    Send(request.requestor, property, XA_STRING, std::make_shared<const std::string>(Utf8ToLatin1(*text)));
            }
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    }

    // The value in one property when it fits a chunk; otherwise the INCR
    // announcement, the pieces following as the requestor deletes each.
    Atom Send(Window requestor, Atom property, Atom type, std::shared_ptr<const std::string> data)
    {
        if (data->size() <= Chunk()) {
            XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data->data()), int(data->size()));
            return property;
        }
        for (const Transfer& t : m_transfers)
            if (t.requestor == requestor && t.property == property)
                return None; // one transfer per property at a time
        XSelectInput(m_display, requestor, PropertyChangeMask);
        const long size = long(data->size());
        XChangeProperty(m_display, requestor, property, m_incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        m_transfers.push_back({requestor, property, type, std::move(data), 0, std::chrono::steady_clock::now()});
        return property;
    }

    void Continue(Window requestor, Atom property)
    {
        for (auto it = m_transfers.begin(); it != m_transfers.end(); ++it) {
            if (it->requestor != requestor || it->property != property)
                continue;
            const size_t count = std::min(Chunk(), it->data->size() - it->offset);
            XChangeProperty(m_display, requestor, property, it->type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(it->data->data() + it->offset), int(count));
            it->offset += count;
            it->last = std::chrono::steady_clock::now();
            if (count == 0) // the empty piece ends it
                Finish(it);
            return;
        }
    }

    void DropStale()
    {
        const auto now = std::chrono::steady_clock::now();
        for (auto it = m_transfers.begin(); it != m_transfers.end();) {
            if (now - it->last > kStale)
                it = Finish(it);
            else
                ++it;
        }
    }

    std::vector<Transfer>::iterator Finish(std::vector<Transfer>::iterator it)
    {
        const Window requestor = it->requestor;
        it = m_transfers.erase(it);
        bool shared = false;
        for (const Transfer& t : m_transfers)
            shared = shared || t.requestor == requestor;
        if (!shared)
            XSelectInput(m_display, requestor, NoEventMask);
        return it;
    }

    size_t Chunk() const
    {
        long words = XExtendedMaxRequestSize(m_display);
        if (words == 0)
            words = XMaxRequestSize(m_display);
        return std::min(kChunk, size_t(words) * 4 - 64);
    }

    static constexpr size_t kMaxRead = 16u << 20;

    std::mutex m_lock;
    std::condition_variable m_claimed;
    std::condition_variable m_readDone;
    uint64_t m_readsAsked = 0, m_readsAnswered = 0, m_readAsk = 0;
    bool m_readWanted = false, m_readPending = false, m_readOk = false;
    std::string m_readText;
    Atom m_readProperty = 0;
    uint64_t m_claimsAsked = 0, m_claimsDone = 0;
    bool m_running = false, m_stop = false, m_claim = false, m_release = false;
    Display* m_display = nullptr;
    Window m_window = 0;
    Atom m_clipboard = 0, m_targets = 0, m_pngType = 0, m_utf8 = 0, m_textPlain = 0, m_textAtom = 0, m_incr = 0;
    int m_wake[2] = {-1, -1};
    std::shared_ptr<const std::string> m_text, m_png;
    std::vector<Transfer> m_transfers; // the owner thread's own
    std::thread m_thread;
};

SelectionOwner& Owner()
{
    static SelectionOwner owner;
    return owner;
}

} // namespace RKSysX11Detail

bool RKSysX11OfferClipboard(std::optional<std::string> utf8Text, std::string png)
{
    return RKSysX11Detail::Owner().Offer(std::move(utf8Text), std::move(png));
}

void RKSysX11WithdrawClipboard()
{
    RKSysX11Detail::Owner().Withdraw();
}

bool RKSysX11ReadClipboardText(std::string& utf8, int32_t timeoutMs)
{
    return RKSysX11Detail::Owner().Read(utf8, timeoutMs);
}

bool RKSysX11SetLockKey(int32_t virtualKey, bool on)
{
    Display* display = RKSysX11Display();
    if (!display)
        return false;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &event, &error, &major, &minor))
        return false;
    unsigned int mask = 0;
    switch (virtualKey) {
    case RK_VK_CAPITAL: mask = LockMask; break;
    case RK_VK_NUMLOCK: mask = XkbKeysymToModifiers(display, XK_Num_Lock); break;
    case RK_VK_SCROLL: mask = XkbKeysymToModifiers(display, XK_Scroll_Lock); break;
    default: return false;
    }
    // Scroll Lock is often bound to no modifier at all: nothing to switch.
    if (mask == 0 || !XkbLockModifiers(display, XkbUseCoreKbd, mask, on ? mask : 0))
        return false;
    XFlush(display);
    return true;
}
