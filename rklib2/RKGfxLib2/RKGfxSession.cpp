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
#include "rklib2/RKGfxLib2/RKDXPrimaryWindowedSurface.h"
#include "rklib2/RKGfxLib2/RKDXSurface.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceInitFailedException.h"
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
// The display-device library of the process and the sessions holding it.
void* g_library = nullptr;
RKSysDirectDrawCreateProc g_create = nullptr;
int32_t g_libraryUsers = 0;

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
    // Every mode gives the devices and its hold on the library back.
    StopDirectDraw();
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
        auto create = library ? reinterpret_cast<RKSysDirectDrawCreateProc>(RKSysGetProcAddress(library, "DirectDrawCreate"))
                              : nullptr;
        bool found = false;
        if (create) {
            RKSysDDRef<RKSysDirectDraw> device;
            found = create(nullptr, device.Out(), nullptr) == RKSYS_DD_OK && device;
        }
        if (library)
            RKSysFreeLibrary(library);
        return found;
    }();
    return available;
}

int32_t RKGfxSession::GetLibraryUsers() { return RKGfxSessionDetail::g_libraryUsers; }

bool RKGfxSession::EnumerateDevice(const RKSysDDGuid* guid, const char*, const char*, void* context,
                                   RKSysMonitorHandle monitor)
{
    // The primary display driver's entry has no GUID and stands for all.
    if (!guid)
        return true;
    auto* self = static_cast<RKGfxSession*>(context);
    DeviceRecord record;
    record.guid = *guid;
    record.monitor = monitor;
    self->m_devices.push_back(std::move(record));
    ++self->m_deviceCount;
    return true;
}

void RKGfxSession::StopDirectDraw()
{
    using namespace RKGfxSessionDetail;
    m_device.Reset();
    m_devices.clear();
    m_defaultDevice.Reset();
    m_currentCaps = nullptr;
    m_overlayCapsValid = false;
    m_monitorKnown = false;
    if (m_holdsLibrary) {
        m_holdsLibrary = false;
        if (--g_libraryUsers == 0) {
            if (g_library)
                RKSysFreeLibrary(g_library);
            g_library = nullptr;
            g_create = nullptr;
        }
    }
}

bool RKGfxSession::StartDirectDraw()
{
    using namespace RKGfxSessionDetail;
    StopDirectDraw();
    m_deviceCount = -1;
    try {
        if (!g_library) {
            g_library = RKSysLoadLibrary("DDRAW");
            g_create = g_library ? reinterpret_cast<RKSysDirectDrawCreateProc>(
                                       RKSysGetProcAddress(g_library, "DirectDrawCreate"))
                                 : nullptr;
        }
        if (!g_create || g_create(nullptr, m_defaultDevice.Out(), nullptr) != RKSYS_DD_OK || !m_defaultDevice) {
            m_defaultDevice.Reset();
            if (g_libraryUsers == 0 && g_library) {
                RKSysFreeLibrary(g_library);
                g_library = nullptr;
                g_create = nullptr;
            }
            return false;
        }
        ++g_libraryUsers;
        m_holdsLibrary = true;
        m_deviceCount = 0;
        auto enumerate = reinterpret_cast<RKSysDirectDrawEnumerateExProc>(
            RKSysGetProcAddress(g_library, "DirectDrawEnumerateExA"));
        if (enumerate)
            enumerate(&RKGfxSession::EnumerateDevice, this, RKSYS_DDENUM_ATTACHEDSECONDARYDEVICES);
        else
            m_deviceCount = 1;
        if (m_deviceCount <= 1) {
            m_device = m_defaultDevice;
            m_device->GetCaps(&m_defaultCaps.caps, nullptr);
            m_currentCaps = &m_defaultCaps;
            if (m_device->SetCooperativeLevel(m_window, RKSYS_DDSCL_NORMAL) != RKSYS_DD_OK) {
                StopDirectDraw();
                return false;
            }
            return true;
        }
        for (DeviceRecord& record : m_devices) {
            if (g_create(&record.guid, record.device.Out(), nullptr) != RKSYS_DD_OK)
                record.device.Reset();
            if (record.device) {
                if (record.device->SetCooperativeLevel(m_window, RKSYS_DDSCL_NORMAL) != RKSYS_DD_OK)
                    record.device.Reset();
                else
                    record.device->GetCaps(&record.caps.caps, nullptr);
            }
        }
        RKSysDDRef<RKSysDirectDraw> emulation;
        if (g_create(RKSysDDCreateEmulationOnly(), emulation.Out(), nullptr) == RKSYS_DD_OK && emulation) {
            m_defaultDevice = emulation;
            m_defaultDevice->SetCooperativeLevel(m_window, RKSYS_DDSCL_NORMAL);
            m_defaultDevice->GetCaps(&m_defaultCaps.caps, nullptr);
        }
        m_currentCaps = &m_defaultCaps;
        SelectDevice();
        if (!m_device)
            SwitchDevice(RKSysDDRef<RKSysDirectDraw>());
        return true;
    } catch (...) {
        // The library stays loaded; this session forgets it.
        g_library = nullptr;
        g_create = nullptr;
        m_device.Reset();
        return false;
    }
}

RKSysMonitorHandle RKGfxSession::FindWindowMonitor()
{
    RKSysRect r{};
    RKSysGetWindowRect(m_window, r);
    uint32_t style = static_cast<uint32_t>(RKSysGetWindowLong(m_window, RK_GWL_STYLE));
    if (RKSysIsZoomed(m_window) && !(style & RK_WS_CHILD))
        return RKSysMonitorFromPoint(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2);
    if (r.left == r.right || r.top == r.bottom)
        return RKSysMonitorFromPoint(r.left, r.top);
    RKSysMonitorHandle a = RKSysMonitorFromPoint(r.left, r.top);
    RKSysMonitorHandle b = RKSysMonitorFromPoint(r.right - 1, r.bottom - 1);
    RKSysMonitorHandle c = RKSysMonitorFromPoint(r.left, r.bottom - 1);
    RKSysMonitorHandle d = RKSysMonitorFromPoint(r.right - 1, r.top);
    return a == b && a == c && a == d ? a : nullptr;
}

bool RKGfxSession::SelectDevice()
{
    RKSysMonitorHandle monitor = FindWindowMonitor();
    bool switched = false;
    if (!m_monitorKnown || monitor != m_currentMonitor) {
        if (monitor) {
            for (DeviceRecord& record : m_devices) {
                if (record.monitor != monitor)
                    continue;
                switched = SwitchDevice(record.device);
                if (switched)
                    m_currentCaps = record.device ? &record.caps : &m_defaultCaps;
                break;
            }
        } else {
            switched = SwitchDevice(RKSysDDRef<RKSysDirectDraw>());
            m_currentCaps = &m_defaultCaps;
        }
    }
    m_currentMonitor = monitor;
    m_monitorKnown = true;
    return switched;
}

bool RKGfxSession::SwitchDevice(RKSysDDRef<RKSysDirectDraw> device)
{
    if (!device)
        device = m_defaultDevice;
    if (device.Get() == m_device.Get())
        return false;
    m_device = device;
    m_overlayCapsValid = false;
    if (m_screen)
        m_screen->ReleaseSurfaces(3);
    if (m_colorKeyCount > 0) {
        int32_t times = m_colorKeyCount;
        m_colorKeyCount = 0;
        for (int32_t i = 0; i < times; ++i) {
            int32_t key = m_colorKey;
            BeginColorKey(&key, false);
        }
    }
    return true;
}

RKPoint RKGfxSession::GetClientOrigin()
{
    RKPoint origin = m_lastPosition;
    if (m_monitorKnown && m_currentMonitor) {
        RKSysMonitorInfo info;
        if (RKSysGetMonitorInfo(m_currentMonitor, info))
            origin = RKPoint(origin.x - info.monitor.left, origin.y - info.monitor.top);
    }
    return origin;
}

bool RKGfxSession::IsOnEmulationDevice()
{
    return m_deviceCount > 1 && m_device && m_device.Get() == m_defaultDevice.Get();
}

RKRect RKGfxSession::GetDesktopRect()
{
    RKRect desktop(0, 0, -1, -1);
    bool any = false;
    for (const DeviceRecord& record : m_devices) {
        RKSysMonitorInfo info;
        if (!RKSysGetMonitorInfo(record.monitor, info))
            continue;
        RKRect r(info.monitor.left, info.monitor.top, info.monitor.right, info.monitor.bottom);
        if (!any)
            desktop = r;
        else
            desktop.Union(r);
        any = true;
    }
    return desktop;
}

const RKGfxOverlayCaps* RKGfxSession::GetOverlayCaps()
{
    if (!m_overlayCapsValid) {
        m_overlayCaps = RKGfxOverlayCaps();
        if (m_device) {
            RKSysDDCaps caps;
            if (m_device->GetCaps(&caps, nullptr) == RKSYS_DD_OK && (caps.caps & RKSYS_DDCAPS_OVERLAY)) {
                m_overlayCaps.supported = true;
                m_overlayCaps.destinationKey = (caps.cKeyCaps & RKSYS_DDCKEYCAPS_DESTOVERLAY) != 0;
                m_overlayCaps.stretch = (caps.caps & RKSYS_DDCAPS_OVERLAYSTRETCH) != 0;
                if (m_overlayCaps.stretch) {
                    m_overlayCaps.minStretch = static_cast<int32_t>(caps.minOverlayStretch);
                    m_overlayCaps.maxStretch = static_cast<int32_t>(caps.maxOverlayStretch);
                }
                m_overlayCaps.maxVisible = static_cast<int32_t>(caps.maxVisibleOverlays);
                m_overlayCaps.currentVisible = static_cast<int32_t>(caps.currVisibleOverlays);
            }
        }
        m_overlayCapsValid = true;
    }
    return &m_overlayCaps;
}

bool RKGfxSession::SetDisplayMode(int32_t width, int32_t height, int32_t depth)
{
    if (!m_device)
        return false;
    if (depth == -1) {
        RKSysDC* dc = GetDC();
        depth = dc ? dc->GetDeviceCaps(RKSYS_BITSPIXEL) : 32;
        ReleaseDC();
    }
    return m_device->SetDisplayMode(width, height, depth, 0, 0) >= 0;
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
    m_initialised = true;
    bool started = StartDirectDraw();
    if (mode == 0) {
        CreateScreenObjects();
        return true;
    }
    auto fail = [&] {
        Close();
        StopDirectDraw();
        return false;
    };
    if (!started)
        return fail();
    if (mode == 2) {
        RKSysHRESULT hr = m_device->SetCooperativeLevel(m_window, RKSYS_DDSCL_EXCLUSIVE | RKSYS_DDSCL_FULLSCREEN);
        RKTraceSite(RKGfxSessionDetail::kUnit, 155, "DXFullScreenExclusive: SetCoop = %x\n", static_cast<uint32_t>(hr));
        if (hr != RKSYS_DD_OK)
            return fail();
    }
    try {
        CreateScreenObjects();
    } catch (...) {
        return fail();
    }
    return true;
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
    if (m_mode >= 0 && m_mode <= 2 && m_device) {
        try {
            m_device->FlipToGDISurface();
            m_device->SetCooperativeLevel(0, RKSYS_DDSCL_NORMAL);
        } catch (...) {
        }
    }
}

void RKGfxSession::GetScreenFormat(RKGfxPixelFormat& format)
{
    if (m_mode != 0 && m_screen) {
        RKSysDDPixelFormat dd{};
        GetPixelFormat(&dd);
        format.SetFromDDPixelFormat(dd);
        return;
    }
    int32_t depth = m_depth;
    if (depth == -1) {
        RKSysDC* dc = GetDC();
        depth = dc ? dc->GetDeviceCaps(RKSYS_BITSPIXEL) : 32;
        ReleaseDC();
    }
    if (depth == 16 && m_depth == -1 && m_device) {
        RKSysDDPixelFormat dd{};
        GetPixelFormat(&dd);
        if (dd.dwRGBBitCount == 16) {
            format.SetFromDDPixelFormat(dd);
            return;
        }
    }
    format.SetDepth(depth, depth == 16 && m_depth == -1);
}

void RKGfxSession::GetPixelFormat(RKSysDDPixelFormat* format)
{
    if (m_mode != 0 && m_screen) {
        static_cast<IRKGfxScreen*>(m_screen.Get())->GetDisplayPixelFormat(format);
        return;
    }
    if (!m_screen)
        RKTraceSite(RKGfxSessionDetail::kUnit, 668, "**** No screen!!! *** \n");
    if (!format)
        return;
    *format = RKSysDDPixelFormat{};
    format->dwSize = 32;
    if (!m_device)
        return;
    // A passing primary tells the display's format.
    RKInterfacePtr<RKDXPrimaryWindowedSurface> probe;
    probe.Attach(new RKDXPrimaryWindowedSurface(nullptr, this));
    try {
        probe->Create(RKRect(0, 0, 1, 1));
        if (RKSysDDSurface* dd = probe->GetDirectDrawSurface())
            dd->GetPixelFormat(format);
    } catch (const RKGfxSurfaceInitFailedException&) {
    }
    probe->Close();
}

RKInterfacePtr<IRKGfxSurface> RKGfxSession::CreateSurface()
{
    RKInterfacePtr<IRKGfxSurface> surface;
    if (m_mode < 0)
        return surface;
    if (m_mode != 0)
        surface.Attach(static_cast<IRKGfxSurface*>(new RKDXSurface(nullptr, this)));
    else if (m_depth == -1)
        surface.Attach(static_cast<IRKGfxSurface*>(new RKGDISurface(nullptr, this)));
    else
        surface.Attach(static_cast<IRKGfxSurface*>(new RKDIBSurface(nullptr, this)));
    surface->SetTextureMode(m_userValue);
    return surface;
}

RKInterfacePtr<IRKGfxSurface> RKGfxSession::CreateDisplaySurface(IRKGfxSurfaceOwner* owner)
{
    RKInterfacePtr<IRKGfxSurface> surface;
    if (m_mode < 1 || m_mode > 3)
        return surface;
    auto* dx = new RKDXSurface(owner, this);
    dx->SetMemoryPlacement(1);
    surface.Attach(static_cast<IRKGfxSurface*>(dx));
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
    // The device (and so the monitor) is chosen first, so that the screen
    // and the listeners get the position on the display the window is on.
    bool deviceChanged = false;
    if (m_deviceCount >= 2)
        deviceChanged = SelectDevice();
    if (m_monitorKnown && m_currentMonitor) {
        RKSysMonitorInfo info;
        if (RKSysGetMonitorInfo(m_currentMonitor, info))
            position = RKPoint(position.x - info.monitor.left, position.y - info.monitor.top);
    }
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
    return m_mode == 1 && ((m_monitorKnown && m_currentMonitor) || m_deviceCount <= 1);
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
        // Into the coordinates of the display the window is on.
        RKSysMonitorInfo info;
        if (!visible.IsInfinite() && m_monitorKnown && m_currentMonitor && RKSysGetMonitorInfo(m_currentMonitor, info))
            visible.Offset(RKPoint(-info.monitor.left, -info.monitor.top));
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

bool RKGfxSession::LockOffscreen(int32_t flag)
{
    (void)flag;
    // Only a session that draws through an off-screen buffer has one to hold.
    if (!GetOffscreen())
        return false;
    ++m_offscreenLockCount;
    return true;
}

void RKGfxSession::UnlockOffscreen()
{
    if (m_offscreenLockCount > 0)
        --m_offscreenLockCount;
}

bool RKGfxSession::BeginScreenAccess()
{
    // Fast access to the screen exists only in the windowed display-device mode.
    if (m_mode != 1 || !m_device)
        return false;
    ++m_screenAccessCount;
    return true;
}

void RKGfxSession::EndScreenAccess()
{
    if (m_screenAccessCount > 0)
        --m_screenAccessCount;
}

void RKGfxSession::EnterDirectMode(bool hasBackground, bool option)
{
    if (m_directModeCount++ == 0) {
        m_directModeBackground = hasBackground;
        m_directModeOption = option;
    }
}

void RKGfxSession::LeaveDirectMode()
{
    if (m_directModeCount > 0 && --m_directModeCount == 0)
        m_directModeBackground = m_directModeOption = false;
}

void RKGfxSession::RefreshDisplay()
{
    // The surfaces were made for the old display's format and size.
    ResetScreenSurfaces();
    OnWindowMoved();
    RKSysRect client{0, 0, 0, 0};
    if (m_window && RKSysGetClientRect(m_window, client))
        InvalidateScreenRect(RKRect(client.left, client.top, client.right, client.bottom));
}
