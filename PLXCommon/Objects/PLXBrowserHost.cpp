#include "PLXCommon/Objects/PLXBrowserHost.h"

#include <atomic>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysWebView.h"
#include "platform/RKSysWindow.h"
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

PLXBrowserHost::PLXBrowserHost()
{
    AddMethod(u"AttachToWebInterface", [this](std::span<const RKVariant> arguments, RKVariant*) -> int32_t {
        if (arguments.empty() || arguments[0].GetType() != RK_VT_I4)
            return RK_DISP_E_TYPEMISMATCH;
        return AttachToWebInterface(RKSysHWND(uint32_t(arguments[0].GetInt())));
    });
    // No Flash control is hosted this way.
    AddMethod(u"AttachToControl", [](std::span<const RKVariant>, RKVariant*) -> int32_t { return RK_DISP_E_FAIL; });
    AddProperty(u"GetWebDispatchPtr", [this](RKVariant* result) -> int32_t {
        if (!m_control)
            return RK_DISP_E_FAIL;
        if (result)
            *result = RKVariant::FromDispatch(m_control);
        return RK_DISP_S_OK;
    });
    AddProperty(u"m_HWND", [this](RKVariant* result) -> int32_t {
        if (!m_control)
            return RK_DISP_E_FAIL;
        if (result)
            *result = RKVariant::FromInt(int32_t(m_control->GetWindow()));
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
    if (m_control)
        m_control->Release();
}

int32_t PLXBrowserHost::AttachToWebInterface(RKSysHWND host)
{
    if (m_control) {
        m_control->Release();
        m_control = nullptr;
    }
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
