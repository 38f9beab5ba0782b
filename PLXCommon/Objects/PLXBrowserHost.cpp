#include "PLXCommon/Objects/PLXBrowserHost.h"

#include <atomic>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysFlash.h"
#include "platform/RKSysHandleTable.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWebView.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"
#include "rklib2/RKDSVideo/RKFlashPlayer.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKTrace.h"

PLXBrowserControl::PLXBrowserControl(std::unique_ptr<RKSysWebView> view) : m_view(std::move(view))
{
    auto command = [this](void (RKSysWebView::*call)()) {
        return [this, call](std::span<const RKVariant>, RKVariant*) -> int32_t {
            (m_view.get()->*call)();
            return RK_DISP_S_OK;
        };
    };
    AddMethod(u"Navigate", [this](std::span<const RKVariant> arguments, RKVariant*) -> int32_t {
        if (arguments.empty() || arguments[0].GetType() != RK_VT_BSTR)
            return RK_DISP_E_TYPEMISMATCH;
        const std::string address = RKSysWebView::AddressOf(RKSysUtf16ToUtf8(arguments[0].GetString()));
        if (m_home.empty())
            m_home = address;
        m_view->Navigate(address);
        return RK_DISP_S_OK;
    });
    AddMethod(u"GoBack", command(&RKSysWebView::GoBack));
    AddMethod(u"GoForward", command(&RKSysWebView::GoForward));
    AddMethod(u"GoHome", [this](std::span<const RKVariant>, RKVariant*) -> int32_t {
        m_view->Navigate(m_home.empty() ? std::string("about:blank") : m_home);
        return RK_DISP_S_OK;
    });
    AddMethod(u"Refresh", command(&RKSysWebView::Reload));
    AddMethod(u"Stop", command(&RKSysWebView::Stop));
    AddProperty(u"Busy", [this](RKVariant* result) -> int32_t {
        if (result)
            *result = RKVariant::FromBool(m_view->IsBusy());
        return RK_DISP_S_OK;
    });
    AddProperty(u"LocationURL", [this](RKVariant* result) -> int32_t {
        if (result)
            *result = RKVariant::FromString(RKSysUtf8ToUtf16(m_view->GetAddress()).c_str());
        return RK_DISP_S_OK;
    });
}

PLXBrowserControl::~PLXBrowserControl() = default;

bool PLXBrowserControl::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKOleCommandTarget))
        return Answer(static_cast<IRKOleCommandTarget*>(this), out);
    return RKDispatchObject::QueryInterface(iid, out);
}

int32_t PLXBrowserControl::Exec(const RKGUID* group, uint32_t command, uint32_t option, const RKVariant*, RKVariant*)
{
    if (group || command != RK_OLECMDID_PRINT)
        return RK_DISP_E_MEMBERNOTFOUND;
    const std::string address = m_view->GetAddress();
    std::string why;
    if (!m_view->Print(option == RK_OLECMDEXECOPT_PROMPTUSER, RKSysGetTopLevel(m_view->GetWindow()), address, why)) {
        RKTRACE("PLXBrowserControl::Exec : the page did not print: %s\n", why.c_str());
        return RK_DISP_E_FAIL;
    }
    return RK_DISP_S_OK;
}

RKSysHWND PLXBrowserControl::GetWindow() const
{
    return m_view ? m_view->GetWindow() : 0;
}

namespace PLXBrowserHostDetail {

constexpr const char* kFlashClass = "PLXBrowserFlash";
constexpr uintptr_t kStepTimer = 1;
// The hosted movie is stepped, and its newest picture shown, this often.
constexpr uint32_t kStepMs = 40;

RKSysLRESULT FlashProc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam);

} // namespace PLXBrowserHostDetail

// The container of a hosted Flash control: its client site and in-place
// site, and the window it shows in.
class PLXBrowserFlashSite final : public RKSysOleClientSite, public RKSysOleInPlaceSite, public RKSysComDispatch {
public:
    // Null with WHY when the control cannot be hosted in HOST.
    static PLXBrowserFlashSite* Create(RKSysHWND host, RKSysComUnknown* control,
                                       PLXHostedControl::CommandHandler onCommand, std::string& why)
    {
        void* p = nullptr;
        if (!control || control->QueryInterface(RKSysCom::IID_IOleObject, &p) != RKSysCom::kOk || !p) {
            why = "the control cannot be embedded";
            return nullptr;
        }
        auto* site = new PLXBrowserFlashSite;
        site->m_object = static_cast<RKSysOleObject*>(p);
        site->m_onCommand = std::move(onCommand);
        if (!site->Open(host, why)) {
            site->Shut();
            site->Release();
            return nullptr;
        }
        return site;
    }

    IRKDispatch* GetDispatch() const { return m_dispatch; }
    RKSysHWND GetControlWindow() const { return m_window; }

    void Shut()
    {
        if (m_window)
            RKSysKillTimer(m_window, PLXBrowserHostDetail::kStepTimer);
        m_onCommand = nullptr;
        if (m_events) {
            m_events->Unadvise(m_cookie);
            m_events->Release();
        }
        m_events = nullptr;
        if (m_windowless)
            m_windowless->Release();
        m_windowless = nullptr;
        if (m_window && RKSysGetCapture() == m_window)
            RKSysReleaseCapture();
        if (m_dispatch)
            m_dispatch->Release();
        m_dispatch = nullptr;
        if (m_object) {
            m_object->Close(RKSysCom::kCloseNoSave);
            m_object->Release();
        }
        m_object = nullptr;
        if (m_window) {
            RKSysSetWindowLong(m_window, RK_GWL_USERDATA, 0);
            RKSysDestroyWindow(m_window);
        }
        m_window = 0;
        if (m_handle)
            RKSysHandleTable::Global().Remove(m_handle);
        m_handle = 0;
    }

    bool OnMessage(uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
    {
        switch (message) {
        case RK_WM_MOUSEMOVE:
        case RK_WM_LBUTTONDOWN:
        case RK_WM_LBUTTONUP:
        case RK_WM_LBUTTONDBLCLK:
        case RK_WM_RBUTTONDOWN:
        case RK_WM_RBUTTONUP:
        case RK_WM_MBUTTONDOWN:
        case RK_WM_MBUTTONUP: {
            // The control draws into this window, so it has no window of its
            // own to take the reader's mouse: it is handed these messages.
            const bool down = message == RK_WM_LBUTTONDOWN || message == RK_WM_LBUTTONDBLCLK ||
                              message == RK_WM_RBUTTONDOWN || message == RK_WM_MBUTTONDOWN;
            const bool up = message == RK_WM_LBUTTONUP || message == RK_WM_RBUTTONUP || message == RK_WM_MBUTTONUP;
            // A press keeps the mouse until its release, so a drag out of
            // the movie still lets the movie's button go.
            if (down)
                RKSysSetCapture(m_window);
            if (m_windowless) {
                RKSysLRESULT result = 0;
                m_windowless->AddRef();
                RKSysOleInPlaceObjectWindowless* held = m_windowless;
                held->OnWindowMessage(message, wParam, lParam, &result);
                held->Release();
            }
            if (up && m_window && RKSysGetCapture() == m_window)
                RKSysReleaseCapture();
            return true;
        }
        case RK_WM_TIMER:
            if (m_object)
                m_object->Update();
            return true;
        case RK_WM_SIZE:
            Place();
            return true;
        case RK_WM_PAINT: {
            RKSysPaintStruct ps;
            RKSysWindowDC* dc = RKSysBeginPaint(m_window, ps);
            if (!dc)
                return true;
            RKSysRect client{0, 0, 0, 0};
            RKSysGetClientRect(m_window, client);
            if (m_object && dc->GetDC())
                RKSysOleDraw(m_object, RKSysCom::kAspectContent, dc->GetDC(), &client);
            RKSysEndPaint(m_window, ps);
            return true;
        }
        default:
            return false;
        }
    }

    // COM side.
    RKSysHRESULT QueryInterface(const RKSysGUID& iid, void** out) override
    {
        using namespace RKSysCom;
        if (!out)
            return kPointer;
        void* p = nullptr;
        if (Same(iid, IID_IUnknown) || Same(iid, IID_IOleClientSite))
            p = static_cast<RKSysOleClientSite*>(this);
        else if (Same(iid, IID_IOleInPlaceSite) || Same(iid, IID_IOleWindow))
            p = static_cast<RKSysOleInPlaceSite*>(this);
        else if (Same(iid, IID_ShockwaveFlashEvents) || Same(iid, IID_IDispatch))
            p = static_cast<RKSysComDispatch*>(this);
        return GiveInterface(this, p, out);
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        const uint32_t left = --m_refs;
        if (left == 0)
            delete this; // the destructor is private: deleted only here
        return left;
    }
    RKSysHRESULT SaveObject() override { return RKSysCom::kNotImpl; }
    RKSysHRESULT GetMoniker(uint32_t, uint32_t, void** moniker) override
    {
        if (moniker)
            *moniker = nullptr;
        return RKSysCom::kNotImpl;
    }
    RKSysHRESULT GetContainer(void** container) override
    {
        if (container)
            *container = nullptr;
        return RKSysCom::kNoInterface;
    }
    RKSysHRESULT ShowObject() override { return RKSysCom::kOk; }
    RKSysHRESULT OnShowWindow(bool) override { return RKSysCom::kOk; }
    RKSysHRESULT RequestNewObjectLayout() override { return RKSysCom::kNotImpl; }
    RKSysHRESULT GetWindow(RKSysHWND* window) override
    {
        if (!window)
            return RKSysCom::kPointer;
        *window = m_window;
        return m_window ? RKSysCom::kOk : RKSysCom::kFail;
    }
    RKSysHRESULT ContextSensitiveHelp(bool) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT CanInPlaceActivate() override { return RKSysCom::kOk; }
    RKSysHRESULT OnInPlaceActivate() override { return RKSysCom::kOk; }
    RKSysHRESULT OnUIActivate() override { return RKSysCom::kOk; }
    RKSysHRESULT GetWindowContext(RKSysOleInPlaceFrame** frame, RKSysOleInPlaceUIWindow** document,
                                  RKSysRect* position, RKSysRect* clip, RKSysOleInPlaceFrameInfo* info) override
    {
        if (frame)
            *frame = nullptr;
        if (document)
            *document = nullptr;
        RKSysRect client{0, 0, 0, 0};
        RKSysGetClientRect(m_window, client);
        if (position)
            *position = client;
        if (clip)
            *clip = client;
        if (info)
            info->frame = 0;
        return RKSysCom::kOk;
    }
    RKSysHRESULT Scroll(int32_t, int32_t) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT OnUIDeactivate(bool) override { return RKSysCom::kOk; }
    RKSysHRESULT OnInPlaceDeactivate() override { return RKSysCom::kOk; }
    RKSysHRESULT DiscardUndoState() override { return RKSysCom::kNotImpl; }
    RKSysHRESULT DeactivateAndUndo() override { return RKSysCom::kNotImpl; }
    RKSysHRESULT OnPosRectChange(const RKSysRect*) override { return RKSysCom::kOk; }
    // The control's events: its FSCommand calls (id 150, the command and its
    // arguments as texts, last first) go to the holder's handler.
    RKSysHRESULT GetTypeInfoCount(uint32_t*) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT GetTypeInfo(uint32_t, uint32_t, void**) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT GetIDsOfNames(const char* const*, uint32_t, int32_t*) override { return RKSysCom::kNotImpl; }
    RKSysHRESULT Invoke(int32_t id, uint16_t, const RKSysComValue* arguments, uint32_t count, RKSysComValue*) override
    {
        if (id != kFSCommandId || count != 2 || !arguments || arguments[0].type != RKSysComValue::kString ||
            arguments[1].type != RKSysComValue::kString)
            return RKSysCom::kNotImpl;
        if (m_onCommand) {
            // The handler may shut this site (the page changes): it runs on a copy.
            const PLXHostedControl::CommandHandler handler = m_onCommand;
            AddRef();
            handler(arguments[1].text, arguments[0].text);
            Release();
        }
        return RKSysCom::kOk;
    }

private:
    static constexpr int32_t kFSCommandId = 150;

    PLXBrowserFlashSite() = default;
    ~PLXBrowserFlashSite() = default;

    bool Open(RKSysHWND host, std::string& why)
    {
        using namespace PLXBrowserHostDetail;
        RKSysRect client{0, 0, 0, 0};
        if (!RKSysGetClientRect(host, client)) {
            why = "no window to attach the Flash control in";
            return false;
        }
        RKSysWndClass wc;
        if (!RKSysGetClassInfo(kFlashClass, wc)) {
            wc.className = kFlashClass;
            wc.proc = &FlashProc;
            wc.background = 0xFFFFFF;
            RKSysRegisterClass(wc);
        }
        m_window = RKSysCreateWindowEx(0, kFlashClass, "", RK_WS_CHILD | RK_WS_CLIPSIBLINGS, 0, 0,
                                       client.right - client.left, client.bottom - client.top, host, 0);
        if (!m_window) {
            why = "the Flash control's window could not be made";
            return false;
        }
        m_handle = RKSysHandleTable::Global().Add(this);
        RKSysSetWindowLong(m_window, RK_GWL_USERDATA, int32_t(m_handle));
        m_object->SetClientSite(this);
        RKSysRect rect{0, 0, client.right - client.left, client.bottom - client.top};
        if (m_object->DoVerb(RKSysCom::kVerbInPlaceActivate, nullptr, this, 0, m_window, &rect) != RKSysCom::kOk) {
            why = "the Flash control did not start in place";
            return false;
        }
        void* p = nullptr;
        if (m_object->QueryInterface(RKSysCom::IID_IDispatch, &p) != RKSysCom::kOk || !p) {
            why = "the Flash control has no members";
            return false;
        }
        auto* members = static_cast<RKSysComDispatch*>(p);
        m_dispatch = RKFlashWrapDispatch(members);
        members->Release();
        if (!m_dispatch) {
            why = "the Flash control has no members";
            return false;
        }
        if (m_object->QueryInterface(RKSysCom::IID_IOleInPlaceObjectWindowless, &p) == RKSysCom::kOk && p)
            m_windowless = static_cast<RKSysOleInPlaceObjectWindowless*>(p);
        // Without the event connection the movie plays; its calls go nowhere.
        if (m_object->QueryInterface(RKSysCom::IID_IConnectionPointContainer, &p) == RKSysCom::kOk && p) {
            auto* points = static_cast<RKSysConnectionPointContainer*>(p);
            RKSysConnectionPoint* point = nullptr;
            if (points->FindConnectionPoint(RKSysCom::IID_ShockwaveFlashEvents, &point) == RKSysCom::kOk && point) {
                if (point->Advise(static_cast<RKSysComDispatch*>(this), &m_cookie) == RKSysCom::kOk)
                    m_events = point;
                else
                    point->Release();
            }
            points->Release();
        }
        RKSysSetTimer(m_window, kStepTimer, kStepMs);
        return true;
    }

    // The control covers the window's client area.
    void Place()
    {
        if (!m_object || !m_window)
            return;
        RKSysRect client{0, 0, 0, 0};
        RKSysGetClientRect(m_window, client);
        void* p = nullptr;
        if (m_object->QueryInterface(RKSysCom::IID_IOleInPlaceObject, &p) == RKSysCom::kOk && p) {
            auto* object = static_cast<RKSysOleInPlaceObject*>(p);
            object->SetObjectRects(&client, &client);
            object->Release();
        }
        m_object->Update();
    }

    uint32_t m_refs = 1;
    RKSysOleObject* m_object = nullptr;
    RKSysOleInPlaceObjectWindowless* m_windowless = nullptr;
    RKSysConnectionPoint* m_events = nullptr;
    uint32_t m_cookie = 0;
    PLXHostedControl::CommandHandler m_onCommand;
    IRKDispatch* m_dispatch = nullptr;
    RKSysHWND m_window = 0;
    uint32_t m_handle = 0;
};

namespace PLXBrowserHostDetail {

RKSysLRESULT FlashProc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam)
{
    auto* site = static_cast<PLXBrowserFlashSite*>(
        RKSysHandleTable::Global().Get(uint32_t(RKSysGetWindowLong(hwnd, RK_GWL_USERDATA))));
    if (site && site->OnMessage(message, wParam, lParam))
        return 0;
    return RKSysDefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace PLXBrowserHostDetail

PLXHostedControl::PLXHostedControl(RKSysComUnknown* control, CommandHandler onCommand)
    : m_control(control), m_onCommand(std::move(onCommand))
{
    if (m_control)
        m_control->AddRef();
}

PLXHostedControl::~PLXHostedControl()
{
    if (m_control)
        m_control->Release();
}

PLXBrowserHost::PLXBrowserHost()
{
    AddMethod(u"AttachToWebInterface", [this](std::span<const RKVariant> arguments, RKVariant*) -> int32_t {
        if (arguments.empty() || arguments[0].GetType() != RK_VT_I4)
            return RK_DISP_E_TYPEMISMATCH;
        return AttachToWebInterface(RKSysHWND(uint32_t(arguments[0].GetInt())));
    });
    AddMethod(u"AttachToControl", [this](std::span<const RKVariant> arguments, RKVariant*) -> int32_t {
        if (arguments.size() < 2 || arguments[0].GetType() != RK_VT_I4 || arguments[1].GetType() != RK_VT_DISPATCH)
            return RK_DISP_E_TYPEMISMATCH;
        return AttachToControl(RKSysHWND(uint32_t(arguments[0].GetInt())), arguments[1].GetDispatch());
    });
    AddProperty(u"GetWebDispatchPtr", [this](RKVariant* result) -> int32_t {
        IRKDispatch* control = m_flash ? m_flash->GetDispatch() : m_control;
        if (!control)
            return RK_DISP_E_FAIL;
        if (result)
            *result = RKVariant::FromDispatch(control);
        return RK_DISP_S_OK;
    });
    AddProperty(u"m_HWND", [this](RKVariant* result) -> int32_t {
        if (!m_control && !m_flash)
            return RK_DISP_E_FAIL;
        if (result)
            *result = RKVariant::FromInt(int32_t(m_flash ? m_flash->GetControlWindow() : m_control->GetWindow()));
        return RK_DISP_S_OK;
    });
    AddProperty(u"LastError", [this](RKVariant* result) -> int32_t {
        if (result)
            *result = RKVariant::FromString(RKSysUtf8ToUtf16(m_problem).c_str());
        return RK_DISP_S_OK;
    });
}

PLXBrowserHost::~PLXBrowserHost()
{
    Detach();
}

void PLXBrowserHost::Detach()
{
    if (m_control)
        m_control->Release();
    m_control = nullptr;
    if (m_flash) {
        m_flash->Shut();
        m_flash->Release();
    }
    m_flash = nullptr;
}

int32_t PLXBrowserHost::AttachToControl(RKSysHWND host, IRKDispatch* control)
{
    Detach();
    auto* held = dynamic_cast<PLXHostedControl*>(control);
    if (!held || !held->Get()) {
        m_problem = "no control to host";
        return RK_DISP_E_TYPEMISMATCH;
    }
    m_flash = PLXBrowserFlashSite::Create(host, held->Get(), held->GetCommandHandler(), m_problem);
    if (!m_flash) {
        RKTRACE("PLXBrowserHost::AttachToControl : %s\n", m_problem.c_str());
        return RK_DISP_E_FAIL;
    }
    m_problem.clear();
    return RK_DISP_S_OK;
}

int32_t PLXBrowserHost::AttachToWebInterface(RKSysHWND host)
{
    Detach();
    RKSysRect client{0, 0, 0, 0};
    if (!RKSysGetClientRect(host, client)) {
        m_problem = "no window to attach the web control in";
        return RK_DISP_E_FAIL;
    }
    std::unique_ptr<RKSysWebView> view = RKSysWebView::Create(host, client, m_problem);
    if (!view) {
        RKTRACE("PLXBrowserHost::AttachToWebInterface : %s\n", m_problem.c_str());
        return RK_DISP_E_FAIL;
    }
    m_problem.clear();
    m_control = new PLXBrowserControl(std::move(view));
    return RK_DISP_S_OK;
}

namespace PLXBrowserHostDetail {

IRKUnknown* CreateHost(void*)
{
    return static_cast<IRKDispatch*>(new PLXBrowserHost);
}

const RKClassTableEntry kClassTable[] = {
    {&CLSID_PLXBrowserHost, CreateHost},
    {nullptr, nullptr},
};

std::atomic<RKLibraryEntryPoint*> g_entryPoint{nullptr};

} // namespace PLXBrowserHostDetail

IRKLibraryEntryPoint* PLXGetBrowserLibraryEntryPoint()
{
    return RKGetModuleEntryPoint(PLXBrowserHostDetail::g_entryPoint, PLXBrowserHostDetail::kClassTable);
}
