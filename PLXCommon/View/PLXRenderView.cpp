#include "PLXCommon/View/PLXRenderView.h"

#include "PLXCommon/Appearance/IPLXObjectGraphicsSession.h"
#include "PLXCommon/Appearance/PLXObjectContext.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/View/PLXPageGraphicsSession.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiTypes.h"
#include "platform/RKSysHandleTable.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxDrawContextGroup.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxSurfaceOwner.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxObject/IRKGfxBitmapImage.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"

namespace PLXRenderViewLocal {

void Report(int32_t code)
{
    if (RKApp* app = RKApp::GetCurrent())
        app->ReportError(code, 0);
}

// The group's draw mode, given back on every way out.
class ModeScope {
public:
    ModeScope(IRKGfxDrawContextGroup* group, int32_t mode) : m_group(group), m_saved(group->GetMode())
    {
        group->SetMode(mode);
    }
    ~ModeScope()
    {
        if (m_group->GetMode() != m_saved)
            m_group->SetMode(m_saved);
    }
    ModeScope(const ModeScope&) = delete;
    ModeScope& operator=(const ModeScope&) = delete;

private:
    IRKGfxDrawContextGroup* m_group;
    int32_t m_saved;
};

} // namespace PLXRenderViewLocal

PLXRenderView::PLXRenderView(int32_t pixelDepth, uint8_t flag)
    : PLXView(PLXObjectCode(0, 11, 0)), m_pixelDepth(pixelDepth), m_keptFlag(flag)
{
    RKSysWndClass existing;
    if (!RKSysGetClassInfo(kWindowClass, existing)) {
        RKSysWndClass wc;
        wc.className = kWindowClass;
        wc.proc = RKSysDefWindowProc;
        wc.style = RK_CS_DBLCLKS;
        wc.background = 0xFFFFFFFFu; // nothing erased
        if (!RKSysRegisterClass(wc))
            PLXRenderViewLocal::Report(kClassNotRegistered);
    }
    m_window = RKSysCreateWindowEx(0, kWindowClass, kWindowClass, RK_WS_POPUP, 0, 0, 0, 0, 0, 0);
    if (!m_window) {
        PLXRenderViewLocal::Report(kWindowNotCreated);
        return;
    }
    m_handle = RKSysHandleTable::Global().Add(this);
    RKSysSetWindowLong(m_window, RK_GWL_USERDATA, int32_t(m_handle));
}

PLXRenderView::~PLXRenderView()
{
    CloseSession();
    if (m_window)
        RKSysDestroyWindow(m_window);
    if (m_handle)
        RKSysHandleTable::Global().Remove(m_handle);
}

void PLXRenderView::CloseSession()
{
    if (!m_session)
        return;
    SetPageGraphicsSession(nullptr);
    m_session->Close();
    m_session.Release();
}

bool PLXRenderView::ProcessPendingUpdates()
{
    if (m_session)
        m_session->Update(false);
    return true;
}

bool PLXRenderView::ShowPageInstance(PLXPageInstance* instance)
{
    m_pageInstance = instance;
    RKRect page(0, 0, 0, 0);
    if (instance)
        instance->GetPageSize(page);
    if (m_window)
        RKSysSetWindowPos(m_window, 0, 0, 0, page.Width(), page.Height(), RK_SWP_NOZORDER | RK_SWP_NOREDRAW);
    CloseSession();
    RKInterfacePtr<PLXPageGraphicsSession> session;
    session.Attach(new PLXPageGraphicsSession(this, true));
    m_session = RKInterfacePtr<IPLXPageGraphicsSession>(session.Get());
    SetPageGraphicsSession(m_session.Get());
    m_session->Open(page, 0, m_pixelDepth);
    m_session->ShowPageObjects(true);
    // The page's own size: every object keeps its authored rectangle.
    if (instance)
        instance->ScaleToRect(page);
    return true;
}

bool PLXRenderView::HidePageInstance(PLXPageInstance* instance)
{
    (void)instance;
    CloseSession();
    m_pageInstance = nullptr;
    return true;
}

bool PLXRenderView::RefreshPage()
{
    if (m_session)
        m_session->SetPage(m_pageInstance, false);
    if (m_pageInstance)
        m_pageInstance->Refresh();
    return true;
}

bool PLXRenderView::RenderObject(const PLXObjectCode& code, RKInterfacePtr<IRKGfxBitmapImage>& out, bool modeFlag,
                                 int32_t background)
{
    if (!m_pageInstance)
        return false;
    auto* object = dynamic_cast<PLXActiveGraphicalObject*>(m_pageInstance->FindObjectByCode(code, true));
    IPLXObjectGraphicsSession* session = object ? object->GetGraphicsSession() : nullptr;
    PLXObjectContext* context = session ? session->GetObjectContext() : nullptr;
    RKInterfacePtr<IRKGfxDrawContextGroup> group = context ? context->GetDrawContextGroup()
                                                           : RKInterfacePtr<IRKGfxDrawContextGroup>();
    if (!group)
        return false;
    PLXRenderViewLocal::ModeScope mode(group.Get(), modeFlag ? RKGfxGroupBufferedClipped : RKGfxGroupTransformedClipped);
    group->RenderBuffer();
    RKInterfacePtr<IRKGfxSurfaceOwner> owner;
    RKInterfacePtr<IRKGfxSurface> surface;
    if (group.QueryInto(IID_IRKGfxSurfaceOwner, owner))
        owner->GetSurface(surface);
    if (!surface)
        return false;
    const RKRect r = surface->GetRect();
    if (r.Width() <= 0 || r.Height() <= 0)
        return false;

    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKGfxBitmapImage> image;
    if (!app || !app->CreateInstance(CLSID_RKGfxBitmapImage, IID_IRKGfxBitmapImage, image) || !image)
        return false;
    RKInterfacePtr<RKDIBSurface> bitmap;
    bitmap.Attach(new RKDIBSurface(nullptr, m_session ? m_session->GetGfxSession().Get() : nullptr));
    if (background == -1)
        bitmap->SetAlphaMode(1);
    if (!bitmap->CreateWithDepth(r, 24))
        return false;
    if (background != -1) {
        // Drawn over the colour at full opacity, so translucent parts show it.
        bitmap->FillRect(r, uint32_t(background) & 0xFFFFFFu);
        surface->DrawAt(bitmap.Get(), r, RKPoint(0, 0), RKGfxRegion(r), 255, 0);
    } else {
        // Kept as drawn: the colours copied, the alpha plane beside them.
        if (RKGfxDC* to = bitmap->GetDC(false)) {
            if (RKGfxDC* from = surface->GetDC(false)) {
                to->GetHDC()->BitBlt(0, 0, r.Width(), r.Height(), from->GetHDC(), 0, 0, RKSYS_SRCCOPY);
                surface->ReleaseDC();
            }
            bitmap->ReleaseDC();
        }
        RKInterfacePtr<IRKAlphaSurface> plane, source;
        bitmap->GetAlphaPlane(plane);
        surface->GetAlphaPlane(source);
        if (plane) {
            if (source)
                plane->CopyRect(source.Get(), r, r);
            else
                plane->FillRect(r, 255);
        }
    }
    image->SetSurface(RKInterfacePtr<IRKGfxSurface>(static_cast<IRKGfxSurface*>(bitmap.Get())), true);
    out = image;
    return true;
}
