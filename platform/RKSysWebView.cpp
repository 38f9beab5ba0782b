#include "platform/RKSysWebView.h"

#include <dlfcn.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "platform/RKSysClock.h"
#include "platform/RKSysCursor.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysHandleTable.h"
#include "platform/RKSysKeyState.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiTypes.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysMessageBoxWindow.h"
#include "platform/RKSysPrinter.h"
#include "platform/RKSysWebEngine.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

namespace RKSysWebViewDetail {

constexpr const char* kClassName = "RKWebView";
constexpr const char* kModuleName = "RKWebEngine.so";
constexpr uint32_t kFrameMessage = RKSysWebView::kFrameMessage;
constexpr uint32_t kSettledMessage = RKSysWebView::kSettledMessage;
constexpr uint32_t kCursorMessage = 0x8000 + 0x253;
constexpr uint32_t kDownloadMessage = 0x8000 + 0x254;
constexpr uint32_t kPageMessage = 0x8000 + 0x255;

struct Loaded {
    std::once_flag once;
    const RKWebEngineApi* api = nullptr;
    std::string problem;
};

Loaded& Module()
{
    static Loaded loaded;
    return loaded;
}

// RK_WEB_ENGINE names the module; else it sits beside the program, or in
// the build tree it was built in.
void Load(Loaded& m)
{
    std::vector<std::string> candidates;
    if (const char* named = std::getenv("RK_WEB_ENGINE"); named && *named) {
        candidates.push_back(named);
    } else {
        std::string program;
        if (RKSysGetModuleFileName(program) && program.find('/') != std::string::npos)
            candidates.push_back(program.substr(0, program.rfind('/') + 1) + kModuleName);
#ifdef RK_WEB_ENGINE_IN_BUILD
        candidates.push_back(RK_WEB_ENGINE_IN_BUILD);
#endif
    }
    std::string errors;
    for (const std::string& path : candidates) {
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* e = dlerror();
            errors += std::string(errors.empty() ? "" : "; ") + (e ? e : path.c_str());
            continue;
        }
        auto get = reinterpret_cast<RKWebEngineGetApiFunction>(dlsym(library, RK_WEB_ENGINE_EXPORT));
        const RKWebEngineApi* api = get ? get() : nullptr;
        if (!api || api->abi != RK_WEB_ENGINE_ABI) {
            errors += std::string(errors.empty() ? "" : "; ") + path + ": not a web engine module of this player";
            dlclose(library);
            continue;
        }
        m.api = api;
        return;
    }
    m.problem = "The web engine (WPE WebKit) is not available: " + (errors.empty() ? std::string("no module") : errors);
}

RKSysWebView* From(RKSysHWND hwnd)
{
    return static_cast<RKSysWebView*>(RKSysHandleTable::Global().Get(uint32_t(RKSysGetWindowLong(hwnd, RK_GWL_USERDATA))));
}

RKSysLRESULT Proc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    if (RKSysWebView* view = From(hwnd)) {
        bool handled = false;
        const intptr_t result = view->OnMessage(message, wParam, lParam, handled);
        if (handled)
            return RKSysLRESULT(result);
    }
    return RKSysDefWindowProc(hwnd, message, wParam, lParam);
}

// Windows virtual keys that are not characters, as XKB key symbols.
uint32_t KeySymOf(uint32_t vk)
{
    switch (vk) {
    case 0x08: return 0xFF08; // BackSpace
    case 0x09: return 0xFF09; // Tab
    case 0x0D: return 0xFF0D; // Return
    case 0x1B: return 0xFF1B; // Escape
    case 0x21: return 0xFF55; // Prior
    case 0x22: return 0xFF56; // Next
    case 0x23: return 0xFF57; // End
    case 0x24: return 0xFF50; // Home
    case 0x25: return 0xFF51; // Left
    case 0x26: return 0xFF52; // Up
    case 0x27: return 0xFF53; // Right
    case 0x28: return 0xFF54; // Down
    case 0x2D: return 0xFF63; // Insert
    case 0x2E: return 0xFFFF; // Delete
    default:
        if (vk >= 0x70 && vk <= 0x7B)
            return 0xFFBE + (vk - 0x70); // F1..F12
        return 0;
    }
}

uint32_t Modifiers()
{
    uint32_t m = 0;
    if (RKSysGetKeyState(RK_VK_SHIFT) < 0)
        m |= RK_WEB_MOD_SHIFT;
    if (RKSysGetKeyState(RK_VK_CONTROL) < 0)
        m |= RK_WEB_MOD_CONTROL;
    if (RKSysGetKeyState(RK_VK_MENU) < 0)
        m |= RK_WEB_MOD_ALT;
    return m;
}

} // namespace RKSysWebViewDetail

// What the engine's thread hands the window's: posted messages say that
// something waits here. It lives until the engine view is destroyed, so what
// was handed over and never read (the window went first) is freed with it.
struct RKSysWebViewMailbox {
    struct Download {
        uint32_t id;
        std::string address, name;
    };
    RKSysHWND window = 0;
    std::mutex lock;
    std::deque<Download> downloads;
    std::deque<std::string> texts;
};

namespace RKSysWebViewDetail {

RKSysHWND WindowOf(void* context)
{
    return static_cast<RKSysWebViewMailbox*>(context)->window;
}

// Engine thread: only posts to the window's thread.
void OnFrame(void* context)
{
    RKSysPostMessage(WindowOf(context), kFrameMessage, 0, 0);
}
void OnSettled(void* context, uint32_t count)
{
    RKSysPostMessage(WindowOf(context), kSettledMessage, count, 0);
}
void OnCursor(void* context, int32_t kind)
{
    RKSysPostMessage(WindowOf(context), kCursorMessage, RKSysWPARAM(kind), 0);
}
void OnDownload(void* context, uint32_t id, const char* uri, const char* name)
{
    auto* mailbox = static_cast<RKSysWebViewMailbox*>(context);
    {
        std::lock_guard<std::mutex> guard(mailbox->lock);
        mailbox->downloads.push_back({id, uri ? uri : "", name ? name : ""});
    }
    RKSysPostMessage(mailbox->window, kDownloadMessage, 0, 0);
}
void OnPageText(void* context, const char* text)
{
    auto* mailbox = static_cast<RKSysWebViewMailbox*>(context);
    {
        std::lock_guard<std::mutex> guard(mailbox->lock);
        mailbox->texts.emplace_back(text ? text : "");
    }
    RKSysPostMessage(mailbox->window, kPageMessage, 0, 0);
}

} // namespace RKSysWebViewDetail

std::string RKSysWebView::EngineProblem()
{
    RKSysWebViewDetail::Loaded& m = RKSysWebViewDetail::Module();
    std::call_once(m.once, [&] { RKSysWebViewDetail::Load(m); });
    return m.problem;
}

std::unique_ptr<RKSysWebView> RKSysWebView::Create(RKSysHWND parent, const RKSysRect& rect, std::string& why)
{
    using namespace RKSysWebViewDetail;
    why = EngineProblem();
    if (!why.empty())
        return nullptr;
    RKSysWndClass wc;
    if (!RKSysGetClassInfo(kClassName, wc)) {
        wc.className = kClassName;
        wc.proc = &Proc;
        wc.cursor = 0; // the page's
        RKSysRegisterClass(wc);
    }
    std::unique_ptr<RKSysWebView> view(new RKSysWebView);
    const int32_t w = std::max(rect.right - rect.left, 1), h = std::max(rect.bottom - rect.top, 1);
    view->m_window = RKSysCreateWindowEx(0, kClassName, "", RK_WS_CHILD | RK_WS_CLIPSIBLINGS, rect.left, rect.top, w, h,
                                         parent, 0);
    if (!view->m_window) {
        why = "The web page's window could not be made";
        return nullptr;
    }
    view->m_handle = RKSysHandleTable::Global().Add(view.get());
    RKSysSetWindowLong(view->m_window, RK_GWL_USERDATA, int32_t(view->m_handle));
    view->m_api = Module().api;
    view->m_virtual = RKSysIsVirtualClock();
    RKWebEngineHost host{};
    view->m_mailbox = std::make_unique<RKSysWebViewMailbox>();
    view->m_mailbox->window = view->m_window;
    host.context = view->m_mailbox.get();
    host.frame = OnFrame;
    host.settled = OnSettled;
    host.cursor = OnCursor;
    host.download = OnDownload;
    host.message = OnPageText;
    const char* ca = std::getenv("RK_CA_FILE");
    char error[512] = {};
    view->m_view = view->m_api->create(&host, w, h, ca, error, sizeof error);
    if (!view->m_view) {
        why = std::string("The web engine (WPE WebKit) could not start: ") + error;
        return nullptr;
    }
    return view;
}

RKSysWebView::~RKSysWebView()
{
    *m_alive = false;
    if (m_view)
        m_api->destroy(m_view);
    if (m_window) {
        RKSysSetWindowLong(m_window, RK_GWL_USERDATA, 0);
        RKSysDestroyWindow(m_window);
    }
    if (m_handle)
        RKSysHandleTable::Global().Remove(m_handle);
    // Settlings that will never be reported no longer hold the clock.
    for (; m_holds; --m_holds)
        RKSysReleaseVirtualClock();
}

void RKSysWebView::Hold()
{
    if (!m_virtual)
        return;
    ++m_holds;
    RKSysHoldVirtualClock();
}

void RKSysWebView::Pointer(int32_t kind, int32_t x, int32_t y, int32_t button)
{
    using namespace RKSysWebViewDetail;
    if (!m_view || kind < RK_WEB_POINTER_MOVE || kind > RK_WEB_POINTER_UP)
        return;
    // A move changes nothing the clock must wait for, as in OnMessage.
    if (kind != RK_WEB_POINTER_MOVE)
        Hold();
    m_api->pointer(m_view, kind, x, y, kind == RK_WEB_POINTER_MOVE ? 0 : button, Modifiers(),
                   kind != RK_WEB_POINTER_MOVE && m_virtual ? 1 : 0);
}

void RKSysWebView::Navigate(const std::string& address)
{
    Hold();
    m_api->navigate(m_view, address.c_str(), m_virtual);
}

void RKSysWebView::GoBack()
{
    Hold();
    m_api->command(m_view, RK_WEB_BACK, m_virtual);
}

void RKSysWebView::GoForward()
{
    Hold();
    m_api->command(m_view, RK_WEB_FORWARD, m_virtual);
}

void RKSysWebView::Reload()
{
    Hold();
    m_api->command(m_view, RK_WEB_RELOAD, m_virtual);
}

void RKSysWebView::Stop()
{
    Hold();
    m_api->command(m_view, RK_WEB_STOP, m_virtual);
}

void RKSysWebView::ShareFolder(const std::string& folder)
{
    m_api->share_folder(m_view, folder.c_str());
}

void RKSysWebView::RunScript(const std::string& script)
{
    Hold();
    m_api->run_script(m_view, script.c_str(), m_virtual);
}

bool RKSysWebView::IsBusy() const
{
    return m_api->busy(m_view) != 0;
}

std::string RKSysWebView::GetAddress() const
{
    char uri[4096] = {};
    m_api->current_uri(m_view, uri, sizeof uri);
    return uri;
}

bool RKSysWebView::GetPicture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height)
{
    if (!m_virtual)
        TakePicture();
    if (m_picture.empty())
        return false;
    pixels = m_picture;
    width = m_pictureWidth;
    height = m_pictureHeight;
    return true;
}

std::string RKSysWebView::AddressOf(const std::string& text)
{
    // A scheme of two letters or more (one is a drive letter).
    size_t i = 0;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' || text[i] == '-' ||
                               text[i] == '.'))
        ++i;
    if (i >= 2 && i < text.size() && text[i] == ':' && std::isalpha(static_cast<unsigned char>(text[0])))
        return text;
    std::string path = text;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (path.empty() || path[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd))
            path = std::string(cwd) + "/" + path;
    }
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-._~!$&'()*+,;=:@", c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool RKSysWebView::Print(bool prompt, uint32_t owner, const std::string& documentName, std::string& why)
{
    if (!m_virtual)
        TakePicture();
    if (m_picture.empty()) {
        why = "no page is shown";
        return false;
    }
    RKSysDC* dc = nullptr;
    if (prompt) {
        RKSysPrinter::DialogChoice choice;
        choice.destinations = RKSysPrinter::ListDestinations();
        if (!RKSysPrinter::PrintDialog(owner, choice, dc) || !dc) {
            why = "the print dialog was cancelled";
            return false;
        }
    } else {
        dc = RKSysPrinter::CreateDefaultPrinterDC();
    }
    if (!dc) {
        why = "no printer is set up";
        return false;
    }
    RKSysDocInfo info;
    info.lpszDocName = documentName.c_str();
    bool printed = false;
    if (RKSysPrinter::StartDoc(dc, &info) > 0) {
        if (RKSysPrinter::StartPage(dc) > 0) {
            // The picture at the screen's 96 dots per inch, inside margins
            // of half an inch, made smaller when it would not fit.
            const int32_t dpi = std::max(dc->GetDeviceCaps(RKSYS_LOGPIXELSX), 1);
            const int32_t pageW = dc->GetDeviceCaps(RKSYS_HORZRES), pageH = dc->GetDeviceCaps(RKSYS_VERTRES);
            const int32_t margin = dpi / 2;
            double scale = double(dpi) / 96.0;
            const double fitW = double(pageW - 2 * margin) / m_pictureWidth, fitH = double(pageH - 2 * margin) / m_pictureHeight;
            scale = std::max(std::min({scale, fitW, fitH}), 0.01);
            RKSysBitmapInfo header{};
            header.bmiHeader.biSize = 40;
            header.bmiHeader.biWidth = m_pictureWidth;
            header.bmiHeader.biHeight = -m_pictureHeight;
            header.bmiHeader.biPlanes = 1;
            header.bmiHeader.biBitCount = 32;
            dc->StretchDIBits(margin, margin, int32_t(m_pictureWidth * scale), int32_t(m_pictureHeight * scale), 0, 0,
                              m_pictureWidth, m_pictureHeight, m_picture.data(), &header, RKSYS_DIB_RGB_COLORS,
                              RKSYS_SRCCOPY);
            printed = RKSysPrinter::EndPage(dc) > 0;
        }
        printed = RKSysPrinter::EndDoc(dc) > 0 && printed;
        if (!printed)
            why = RKSysPrinter::GetError(dc);
    } else {
        why = "the printer did not start the job";
    }
    RKSysPrinter::DeletePrinterDC(dc);
    return printed;
}

void RKSysWebView::TakePicture()
{
    const uint32_t* pixels = nullptr;
    int32_t w = 0, h = 0;
    if (!m_api->lock_frame(m_view, &pixels, &w, &h))
        return;
    m_picture.assign(pixels, pixels + size_t(w) * size_t(h));
    m_pictureWidth = w;
    m_pictureHeight = h;
    m_api->unlock_frame(m_view);
    RKSysInvalidateRect(m_window, nullptr, false);
}

void RKSysWebView::Paint()
{
    RKSysPaintStruct ps;
    RKSysWindowDC* dc = RKSysBeginPaint(m_window, ps);
    if (!dc)
        return;
    // A window shows the engine's newest frame; a headless run its settled
    // picture.
    const uint32_t* picture = m_picture.data();
    int32_t pw = m_pictureWidth, ph = m_pictureHeight;
    const bool live = !m_virtual && m_api->lock_frame(m_view, &picture, &pw, &ph);
    if (!live && m_picture.empty())
        pw = ph = 0;
    uint32_t* store = dc->GetPixels();
    if (store) {
        const RKSysPoint origin = dc->GetOrigin();
        const int32_t stride = dc->GetStoreWidth();
        for (const RKSysRect& r : dc->GetClipRegion().GetRects()) {
            // The part of the clip rectangle the picture covers, row by row;
            // white past it.
            const int32_t left = std::clamp(origin.x, r.left, r.right);
            const int32_t right = std::clamp(origin.x + pw, left, r.right);
            for (int32_t y = r.top; y < r.bottom; ++y) {
                uint32_t* row = store + size_t(y) * size_t(stride);
                const int32_t py = y - origin.y;
                if (py < 0 || py >= ph) {
                    std::fill(row + r.left, row + r.right, 0xFFFFFFu);
                    continue;
                }
                std::fill(row + r.left, row + left, 0xFFFFFFu);
                std::memcpy(row + left, picture + size_t(py) * size_t(pw) + size_t(left - origin.x),
                            size_t(right - left) * 4);
                std::fill(row + right, row + r.right, 0xFFFFFFu);
            }
            dc->MarkChanged(r);
        }
    }
    if (live)
        m_api->unlock_frame(m_view);
    RKSysEndPaint(m_window, ps);
}

void RKSysWebView::Download(uint32_t id, const std::string& address, const std::string& name)
{
    const std::shared_ptr<bool> alive = m_alive;
    std::string file;
    if (m_asker) {
        file = m_asker(address, name);
    } else {
        std::string base = name;
        if (const size_t slash = base.find_last_of("/\\"); slash != std::string::npos)
            base = base.substr(slash + 1);
        if (base.empty() || base == "." || base == "..")
            base = "download";
        const std::string question = "The page asks to save a file:\n" + base + "\nfrom " + address + "\n\nSave it?";
        // The layer's own box over the page's window, which scripted keys
        // answer in headless runs; No is the default.
        const uint32_t flags = RK_MB_YESNO | RK_MB_ICONQUESTION | RKSysMessageBoxWindow::MB_DEFBUTTON2;
        const RKSysHWND owner = RKSysGetTopLevel(m_window);
        const int answer = owner ? RKSysMessageBoxWindow::Show(owner, question.c_str(), "Download", flags)
                                 : RKSysMessageBox(question.c_str(), "Download", flags);
        if (answer == RK_IDYES) {
            const char* home = std::getenv("HOME");
            const char* folder = std::getenv("XDG_DOWNLOAD_DIR");
            std::string dir = folder && *folder ? folder : std::string(home ? home : ".") + "/Downloads";
            file = dir + "/" + base;
        }
    }
    // Destroyed while asking: its engine view has gone with it.
    if (!*alive)
        return;
    // In a headless run the clock waits for the saved file.
    if (!file.empty())
        Hold();
    m_api->answer_download(m_view, id, file.empty() ? nullptr : file.c_str(), !file.empty() && m_virtual);
}

intptr_t RKSysWebView::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    using namespace RKSysWebViewDetail;
    handled = true;
    const int32_t x = int16_t(lParam & 0xFFFF), y = int16_t((lParam >> 16) & 0xFFFF);
    const int32_t sync = m_virtual ? 1 : 0;
    switch (message) {
    case RK_WM_PAINT:
        Paint();
        return 0;
    case RK_WM_SIZE:
        if (m_view)
            m_api->resize(m_view, int32_t(lParam & 0xFFFF), int32_t((lParam >> 16) & 0xFFFF));
        return 0;
    case kFrameMessage:
        // A window paints the newest frame; a headless run shows settled
        // pictures only.
        if (!m_virtual)
            RKSysInvalidateRect(m_window, nullptr, false);
        return 0;
    case kSettledMessage:
        if (m_virtual)
            TakePicture();
        else
            RKSysInvalidateRect(m_window, nullptr, false);
        RKSysUpdateWindow(m_window);
        for (uint32_t n = uint32_t(wParam); n && m_holds; --n, --m_holds)
            RKSysReleaseVirtualClock();
        return 0;
    case kCursorMessage:
        m_cursor = int32_t(wParam);
        return 0;
    case kDownloadMessage: {
        RKSysWebViewMailbox::Download request;
        {
            std::lock_guard<std::mutex> guard(m_mailbox->lock);
            if (m_mailbox->downloads.empty())
                return 0;
            request = std::move(m_mailbox->downloads.front());
            m_mailbox->downloads.pop_front();
        }
        Download(request.id, request.address, request.name);
        return 0;
    }
    case kPageMessage: {
        std::string text;
        {
            std::lock_guard<std::mutex> guard(m_mailbox->lock);
            if (m_mailbox->texts.empty())
                return 0;
            text = std::move(m_mailbox->texts.front());
            m_mailbox->texts.pop_front();
        }
        if (m_onMessage)
            m_onMessage(text);
        return 0;
    }
    case RK_WM_SETCURSOR:
        RKSysSetCursor(RKSysLoadCursor(m_cursor == RK_WEB_CURSOR_HAND   ? RK_IDC_HAND
                                       : m_cursor == RK_WEB_CURSOR_TEXT ? RK_IDC_IBEAM
                                                                        : RK_IDC_ARROW));
        return 1;
    case RK_WM_MOUSEMOVE:
        m_api->pointer(m_view, RK_WEB_POINTER_MOVE, x, y, 0, Modifiers(), 0);
        return 0;
    case RK_WM_LBUTTONDOWN:
    case RK_WM_RBUTTONDOWN:
    case RK_WM_MBUTTONDOWN:
    case RK_WM_LBUTTONDBLCLK: {
        RKSysSetFocus(m_window);
        RKSysSetCapture(m_window);
        const int32_t button = message == RK_WM_RBUTTONDOWN ? 3 : message == RK_WM_MBUTTONDOWN ? 2 : 1;
        Hold();
        m_api->pointer(m_view, RK_WEB_POINTER_DOWN, x, y, button, Modifiers(), sync);
        return 0;
    }
    case RK_WM_LBUTTONUP:
    case RK_WM_RBUTTONUP:
    case RK_WM_MBUTTONUP: {
        if (RKSysGetCapture() == m_window)
            RKSysReleaseCapture();
        const int32_t button = message == RK_WM_RBUTTONUP ? 3 : message == RK_WM_MBUTTONUP ? 2 : 1;
        Hold();
        m_api->pointer(m_view, RK_WEB_POINTER_UP, x, y, button, Modifiers(), sync);
        return 0;
    }
    case RK_WM_MOUSEWHEEL: {
        // Screen coordinates; 120 a notch.
        RKSysPoint p{x, y};
        RKSysScreenToClient(m_window, p);
        const int32_t steps = int16_t((wParam >> 16) & 0xFFFF) / 120;
        if (steps) {
            Hold();
            m_api->axis(m_view, p.x, p.y, 0, steps, Modifiers(), sync);
        }
        return 0;
    }
    case RK_WM_KEYDOWN:
    case RK_WM_KEYUP:
        if (const uint32_t keysym = KeySymOf(uint32_t(wParam))) {
            Hold();
            m_api->key(m_view, keysym, message == RK_WM_KEYDOWN, Modifiers(), sync);
            return 0;
        }
        handled = false;
        return 0;
    case RK_WM_CHAR: {
        const uint32_t c = uint32_t(wParam) & 0xFF;
        if (c < 0x20 || c == 0x7F)
            return 0; // the key itself went as a key
        // Latin-1 key symbols are the characters themselves.
        Hold();
        m_api->key(m_view, c, 1, Modifiers(), 0);
        m_api->key(m_view, c, 0, Modifiers(), sync);
        return 0;
    }
    case RK_WM_SETFOCUS:
        m_api->focus(m_view, 1);
        return 0;
    case RK_WM_KILLFOCUS:
        m_api->focus(m_view, 0);
        return 0;
    default:
        handled = false;
        return 0;
    }
}
