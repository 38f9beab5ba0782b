#include "rklib2/RKGfxLib2/RKGfxSession.h"

#include <cpuid.h>

#include <algorithm>

#include "platform/RKSysCursor.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysDDPixelFormat.h"
#include "platform/RKSysGdiTypes.h"
#include "platform/RKSysInput.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"
#include "rklib2/RKGfxLib2/IRKGfxWindowPositionChangeNotify.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGDISurface.h"
#include "rklib2/RKGfxLib2/RKGfxCaret.h"
#include "rklib2/RKGfxLib2/RKGfxCursor.h"
#include "rklib2/RKGfxLib2/RKGfxOffscreen.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxLib2/RKGfxScreen.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace RKGfxSessionDetail {

constexpr const char* kUnit = "rklib2/RKGfxLib2/RKGfxSession";
int32_t g_processorClass = 0;

} // namespace RKGfxSessionDetail


RKGfxSession::RKGfxSession()
{
    RKSysOSVersionInfo info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (RKSysGetVersionEx(info))
        m_newSystem = info.dwPlatformId == 2 && info.dwMajorVersion > 5;
}

RKGfxSession::~RKGfxSession()
{
    if (m_initialised)
        Close();
    for (auto* l : m_listeners)
        l->Release();
    if (m_windowDC)
        RKSysReleaseDC(m_window, m_windowDC);
}

bool RKGfxSession::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxSession))
        return Answer(static_cast<IRKGfxSession*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

int32_t RKGfxSession::GetProcessorClass()
{
    return RKGfxSessionDetail::g_processorClass;
}

void RKGfxSession::SetProcessorClass(int32_t value)
{
    RKGfxSessionDetail::g_processorClass = value;
}

void RKGfxSession::ClassifyProcessor()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    int32_t cls = 1;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) && (edx & (1u << 23))) {
        if (edx & 0x7000000u) {
            cls = 11;
            RKTraceSite(RKGfxSessionDetail::kUnit, 494, "Pentium II CPU detected!\n");
        } else {
            cls = 10;
            RKTraceSite(RKGfxSessionDetail::kUnit, 490, "Pentium MMX CPU detected!\n");
        }
    } else {
        RKTraceSite(RKGfxSessionDetail::kUnit, 486, "NONMMX CPU detected!\n");
    }
    RKGfxSessionDetail::g_processorClass = cls;
}

bool RKGfxSession::IsDirectDrawAvailable()
{
    static const bool available = [] {
        void* library = RKSysLoadLibrary("DDRAW");
        bool found = library && RKSysGetProcAddress(library, "DirectDrawCreate");
        if (library)
            RKSysFreeLibrary(library);
        // The display device of the DirectDraw modes is not part of this build.
        (void)found;
        return false;
    }();
    return available;
}

bool RKGfxSession::StartDirectDraw()
{
    // Without a display device DirectDraw does not start: the device-context
    // mode goes on, the others fail.
    return IsDirectDrawAvailable();
}

bool RKGfxSession::Init(uint32_t window, int32_t mode, int32_t depth)
{
    // The mode is checked first, so a refused mode leaves nothing started.
    if (uint32_t(mode) > 3)
        return false;
    m_window = window;
    m_mode = mode;
    m_depth = depth;
    m_lastPosition = RKPoint(-100000, -100000);
    m_colorKeyCount = 0;
    m_colorKey = -1;
    m_backBufferCount = 0;
    RKTraceSite(RKGfxSessionDetail::kUnit, 122, "RKGfxSession::Init()\n");
    if (RKGfxSessionDetail::g_processorClass == 0)
        ClassifyProcessor();
    bool started = StartDirectDraw();
    if (mode == 0) {
        m_initialised = true;
        CreateScreenObjects();
        return true;
    }
    if (!started)
        return false;
    return false;
}

void RKGfxSession::CreateScreenObjects()
{
    m_screen.Attach(new RKGfxScreen(this));
    m_screen->EnterBufferedMode();
    m_offscreen.Attach(new RKGfxOffscreen(static_cast<IRKGfxDrawContextParent*>(m_screen.Get()), this));
    RKSysRect client{0, 0, 1, 1};
    RKSysGetClientRect(m_window, client);
    m_clientRect = RKRect(client.left, client.top, client.right, client.bottom);
    m_offscreen->SetSize(m_clientRect);
    m_cursor.Attach(new RKGfxCursor(static_cast<IRKGfxDrawContextParent*>(m_screen.Get()), this));
    SetCursorMode(false, true, false);
}

void RKGfxSession::Close()
{
    if (!m_initialised)
        return;
    RKInterfacePtr<IRKGfxSession> keep(static_cast<IRKGfxSession*>(this));
    RKTraceSite(RKGfxSessionDetail::kUnit, 176, "RKGFXSession::Close\n");
    if (!m_systemCursorShown) {
        RKSysShowCursor(true);
        m_systemCursorShown = true;
    }
    if (m_caret) {
        m_caret->Close();
        m_caret.Release();
    }
    if (m_cursor) {
        m_cursor->Close();
        m_cursor.Release();
    }
    if (m_offscreen) {
        m_offscreen->Close();
        m_offscreen.Release();
    }
    if (m_screen) {
        static_cast<IRKGfxScreen*>(m_screen.Get())->Close();
        m_screen.Release();
    }
    m_initialised = false;
}

void RKGfxSession::GetScreenFormat(RKGfxPixelFormat& format)
{
    int32_t depth = m_depth;
    if (depth == -1) {
        RKSysDC* dc = GetDC();
        depth = dc ? dc->GetDeviceCaps(RKSYS_BITSPIXEL) : 32;
        ReleaseDC();
    }
    format.SetDepth(depth, depth == 16 && m_depth == -1);
}

void RKGfxSession::GetPixelFormat(RKSysDDPixelFormat* format)
{
    if (!m_screen)
        RKTraceSite(RKGfxSessionDetail::kUnit, 668, "**** No screen!!! *** \n");
    if (!format)
        return;
    // No display-device primary exists to describe it: cleared, sized.
    *format = RKSysDDPixelFormat{};
    format->dwSize = 32;
}

RKInterfacePtr<IRKGfxSurface> RKGfxSession::CreateSurface()
{
    RKInterfacePtr<IRKGfxSurface> surface;
    if (m_mode != 0)
        return surface;
    if (m_depth == -1)
        surface.Attach(static_cast<IRKGfxSurface*>(new RKGDISurface(nullptr, this)));
    else
        surface.Attach(static_cast<IRKGfxSurface*>(new RKDIBSurface(nullptr, this)));
    surface->SetTextureMode(m_userValue);
    return surface;
}

void RKGfxSession::UpdateScreen(int32_t how)
{
    if (!m_screen)
        return;
    TrackCursor();
    if (m_overlapCount > 0)
        RecomputeOverlap();
    try {
        static_cast<IRKGfxScreen*>(m_screen.Get())->Update(nullptr, how == 1, false);
    } catch (RKException* e) {
        delete e;
    } catch (...) {
    }
}

void RKGfxSession::InvalidateScreenRect(const RKRect& rect)
{
    if (!m_screen)
        return;
    RKGfxRegion region;
    region.UnionRect(rect);
    m_screen->InvalidateDeviceRegion(region);
    static_cast<IRKGfxScreen*>(m_screen.Get())->Update(&rect, false, true);
}

std::unique_ptr<RKSysRegion> RKGfxSession::GetWindowRegion()
{
    auto region = RKSysRegion::CreateRectRgn(0, 0, 0, 0);
    RKSysGetWindowRgn(m_window, *region);
    return region;
}

int32_t RKGfxSession::SetWindowRegion(std::unique_ptr<RKSysRegion> region)
{
    return RKSysSetWindowRgn(m_window, std::move(region), true) ? 1 : 0;
}

RKRect RKGfxSession::GetWindowRect(RKPoint* clientOffset)
{
    RKSysRect w{};
    RKSysGetWindowRect(m_window, w);
    RKSysPoint origin{0, 0};
    RKSysClientToScreen(m_window, origin);
    if (clientOffset)
        *clientOffset = RKPoint(origin.x - w.left, origin.y - w.top);
    return RKRect(0, 0, w.right - w.left, w.bottom - w.top);
}

void RKGfxSession::OnWindowMoved()
{
    RKSysPoint origin{0, 0};
    RKSysClientToScreen(m_window, origin);
    RKPoint position(origin.x, origin.y);
    m_lastPosition = position;
    if (m_mode == 2)
        return;
    if (m_screen) {
        RKSysRect client{0, 0, 1, 1};
        RKSysGetClientRect(m_window, client);
        RKRect now(client.left, client.top, client.right, client.bottom);
        if (now != m_clientRect && m_offscreen) {
            m_clientRect = now;
            m_offscreen->SetSize(now);
            m_screen->ReleaseSurfaces(0);
        }
        static_cast<IRKGfxScreen*>(m_screen.Get())->SetOrigin(position);
    }
    bool deviceChanged = false;
    std::vector<IRKGfxWindowPositionChangeNotify*> listeners = m_listeners;
    for (auto* l : listeners)
        l->OnWindowPositionChanged(position, deviceChanged);
    if (m_repaintPending) {
        RKSysInvalidateRect(m_window, nullptr, true);
        m_repaintPending = false;
    } else if (deviceChanged) {
        m_repaintPending = true;
    }
}

RKInterfacePtr<IRKGfxDrawContextParent> RKGfxSession::GetOffscreenParent()
{
    return RKInterfacePtr<IRKGfxDrawContextParent>(
        m_offscreen ? static_cast<IRKGfxDrawContextParent*>(m_offscreen.Get()) : nullptr);
}

RKInterfacePtr<IRKOffscreen> RKGfxSession::GetOffscreen()
{
    return RKInterfacePtr<IRKOffscreen>(m_offscreen ? static_cast<IRKOffscreen*>(m_offscreen.Get()) : nullptr);
}

RKInterfacePtr<IRKGfxScreen> RKGfxSession::GetScreen()
{
    return RKInterfacePtr<IRKGfxScreen>(m_screen ? static_cast<IRKGfxScreen*>(m_screen.Get()) : nullptr);
}

RKInterfacePtr<IRKGfxCursor> RKGfxSession::GetCursor()
{
    return RKInterfacePtr<IRKGfxCursor>(m_cursor ? static_cast<IRKGfxCursor*>(m_cursor.Get()) : nullptr);
}

RKInterfacePtr<IRKGfxCaret> RKGfxSession::GetCaret()
{
    return RKInterfacePtr<IRKGfxCaret>(m_caret ? static_cast<IRKGfxCaret*>(m_caret.Get()) : nullptr);
}

void RKGfxSession::AddWindowPositionNotify(IRKGfxWindowPositionChangeNotify* listener)
{
    if (!listener)
        return;
    listener->AddRef();
    m_listeners.push_back(listener);
}

void RKGfxSession::RemoveWindowPositionNotify(IRKGfxWindowPositionChangeNotify* listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end())
        return;
    m_listeners.erase(it);
    listener->Release();
}

void RKGfxSession::ResetScreenSurfaces()
{
    if (m_screen && m_mode != 2)
        m_screen->ReleaseSurfaces(3);
}

bool RKGfxSession::BeginColorKey(int32_t* key, bool strict)
{
    if (m_colorKeyCount > 0) {
        if (key)
            *key = m_colorKey;
        ++m_colorKeyCount;
        return true;
    }
    if (!BeginBackBuffer(strict))
        return false;
    m_colorKey = key ? *key : -1;
    if (!m_offscreen || !m_offscreen->BeginColorKey(key)) {
        // The back buffer begun for the key is not kept.
        EndBackBuffer();
        return false;
    }
    m_colorKey = key ? *key : -1;
    ++m_colorKeyCount;
    return true;
}

void RKGfxSession::EndColorKey()
{
    if (m_colorKeyCount <= 0)
        return;
    if (--m_colorKeyCount == 0) {
        if (m_offscreen)
            m_offscreen->EndColorKey();
        EndBackBuffer();
    }
}

bool RKGfxSession::BeginBackBuffer(bool strict)
{
    if (!m_screen)
        return false;
    if (m_backBufferCount == 0 && m_mode <= 1) {
        auto* screen = static_cast<IRKGfxScreen*>(m_screen.Get());
        if (!screen->SetBackBuffer(true, true) && (strict || !screen->SetBackBuffer(true, false)))
            return false;
    }
    ++m_backBufferCount;
    return true;
}

void RKGfxSession::EndBackBuffer()
{
    if (m_backBufferCount <= 0)
        return;
    if (--m_backBufferCount == 0 && m_screen)
        static_cast<IRKGfxScreen*>(m_screen.Get())->SetBackBuffer(false, false);
}

bool RKGfxSession::CanClipOverlappedWindows()
{
    // Windows of other programs cannot be seen here: the path of the new systems.
    if (m_shapingCount > 0 || m_newSystem)
        return false;
    return m_mode == 1;
}

bool RKGfxSession::BeginOverlapClipping()
{
    if (m_overlapCount == 0 && !CanClipOverlappedWindows())
        return false;
    ++m_overlapCount;
    return true;
}

void RKGfxSession::EndOverlapClipping()
{
    if (m_overlapCount <= 0)
        return;
    if (--m_overlapCount == 0)
        RecomputeOverlap();
}

void RKGfxSession::RecomputeOverlap()
{
    if (!m_screen)
        return;
    RKGfxRegion visible;
    visible.SetInfinite();
    if (m_overlapCount > 0) {
        RKSysRect own{};
        RKSysGetWindowRect(m_window, own);
        RKRect mine(own.left, own.top, own.right, own.bottom);
        auto cut = [&](uint32_t other) {
            RKSysRect r{};
            if (!RKSysIsWindowVisible(other) || RKSysIsIconic(other) || !RKSysGetWindowRect(other, r))
                return;
            RKRect covered(r.left, r.top, r.right, r.bottom);
            if (covered.Intersect(mine))
                visible.SubtractRect(covered);
        };
        for (uint32_t w = RKSysGetWindow(m_window, RK_GW_HWNDPREV); w; w = RKSysGetWindow(w, RK_GW_HWNDPREV))
            cut(w);
        for (uint32_t w = RKSysGetWindow(m_window, RK_GW_CHILD); w; w = RKSysGetWindow(w, RK_GW_HWNDNEXT))
            cut(w);
    }
    static_cast<IRKGfxScreen*>(m_screen.Get())->SetWindowRegion(visible);
}

int32_t RKGfxSession::BeginWindowShaping(bool wholeReshape, bool layered)
{
    if (m_shapingCount == 0) {
        if (m_offscreen)
            m_offscreen->ReleaseSurface();
        m_layered = layered;
        if (!layered)
            SetWindowRegion(GetWindowRegion());
        m_wholeReshape = wholeReshape;
    } else if (!wholeReshape) {
        m_wholeReshape = false;
    }
    return ++m_shapingCount;
}

void RKGfxSession::EndWindowShaping()
{
    if (m_shapingCount <= 0)
        return;
    if (--m_shapingCount == 0 && m_offscreen)
        m_offscreen->ReleaseSurface();
}

void RKGfxSession::RequestWholeReshape()
{
    if (m_offscreen)
        m_offscreen->RequestWholeReshape();
}

void RKGfxSession::TrackCursor()
{
    if (!m_cursor || !m_tracking)
        return;
    IRKGfxDrawContext* context = static_cast<IRKGfxDrawContext*>(m_cursor.Get());
    RKSysPoint position{0, 0};
    RKSysGetCursorPos(position);
    RKSysPoint origin{0, 0};
    RKSysClientToScreen(m_window, origin);
    bool over = false;
    if (RKSysWindowFromPoint(position) == m_window) {
        RKSysLPARAM packed = RKSysLPARAM((uint32_t(uint16_t(position.y)) << 16) | uint16_t(position.x));
        over = RKSysSendMessage(m_window, RK_WM_NCHITTEST, 0, packed) == RK_HTCLIENT;
    }
    if (m_softwareCursor && over) {
        if (!context->IsVisible()) {
            context->Show(true);
            RKTraceSite(RKGfxSessionDetail::kUnit, 842, "Software Cursor Enabled!\n");
        }
        static_cast<IRKGfxCursor*>(m_cursor.Get())->SetPosition(RKPoint(position.x - origin.x, position.y - origin.y));
        if (m_systemCursorShown) {
            RKSysShowCursor(false);
            m_systemCursorShown = false;
        }
        return;
    }
    if (context->IsVisible()) {
        context->Hide(true);
        RKTraceSite(RKGfxSessionDetail::kUnit, m_softwareCursor ? 854 : 829, "Software Cursor disabled\n");
    }
    if (!m_systemCursorShown) {
        RKSysShowCursor(true);
        m_systemCursorShown = true;
    }
}

void RKGfxSession::SetCursorMode(bool software, bool tracking, bool inOffscreen)
{
    m_softwareCursor = software;
    m_tracking = tracking;
    if (!m_cursor)
        return;
    IRKGfxDrawContext* context = static_cast<IRKGfxDrawContext*>(m_cursor.Get());
    RKInterfacePtr<IRKGfxDrawContextParent> wanted =
        inOffscreen ? GetOffscreenParent()
                    : RKInterfacePtr<IRKGfxDrawContextParent>(
                          m_screen ? static_cast<IRKGfxDrawContextParent*>(m_screen.Get()) : nullptr);
    RKInterfacePtr<IRKGfxDrawContextParent> current;
    context->GetParent(current);
    if (wanted && current.Get() != wanted.Get())
        context->SetParent(wanted.Get());
    if (!tracking) {
        if (software && !context->IsVisible())
            context->Show(true);
        else if (!software && context->IsVisible())
            context->Hide(true);
    }
}

void RKGfxSession::SetCursorPosition(const RKPoint& position)
{
    if (!m_tracking && m_cursor)
        static_cast<IRKGfxCursor*>(m_cursor.Get())->SetPosition(position);
}

void RKGfxSession::EnableCaret(bool on)
{
    m_caretEnabled = on;
    if (on) {
        if (!m_caret && m_offscreen)
            m_caret.Attach(new RKGfxCaret(static_cast<IRKGfxDrawContextParent*>(m_offscreen.Get()), this));
    } else if (m_caret) {
        m_caret->Close();
        m_caret.Release();
    }
}

RKSysDC* RKGfxSession::GetDC()
{
    if (m_dcCount == 0)
        m_windowDC = RKSysGetDC(RKSysIsWindow(m_window) ? m_window : 0);
    ++m_dcCount;
    return m_windowDC ? m_windowDC->GetDC() : nullptr;
}

void RKGfxSession::ReleaseDC()
{
    if (m_dcCount <= 0)
        return;
    if (--m_dcCount == 0 && m_windowDC) {
        RKSysReleaseDC(RKSysIsWindow(m_window) ? m_window : 0, m_windowDC);
        m_windowDC = nullptr;
    }
}

IRKUnknown* RKCreateGfxSession(void*)
{
    return static_cast<IRKGfxSession*>(new RKGfxSession);
}
