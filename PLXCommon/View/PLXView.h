#pragma once
// Base of the views that show pages (the on-screen run view, kind 0, and the
// render view, kind 2): an action receiver addressed by its object code and
// a "[View]" script object. It holds the page graphics session the concrete
// view attaches, and declares the window/page conversions, which do nothing
// here.
#include <cstdint>

#include "PLXCommon/Objects/PLXActionReceiver.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "platform/RKSysWindowDefs.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class IPLXObjectViewServices;
class IPLXPageGraphicsSession;
class PLXPageInstance;

class PLXView : public PLXActionReceiver, public PLXScriptObject {
public:
    static constexpr int32_t kRunView = 0;
    static constexpr int32_t kRenderView = 2;

    explicit PLXView(const PLXObjectCode& classCode);
    ~PLXView() override;
    PLXView(const PLXView&) = delete;
    PLXView& operator=(const PLXView&) = delete;

    virtual bool ProcessPendingUpdates() = 0;
    // The services objects ask of the view they are shown in (what a
    // dynamic_cast to them answers, asked on every move).
    virtual IPLXObjectViewServices* GetObjectViewServices() { return nullptr; }
    virtual bool ShowPageInstance(PLXPageInstance* instance) = 0;
    virtual bool HidePageInstance(PLXPageInstance* instance) = 0;
    virtual int32_t GetViewKind() = 0;
    virtual bool ReceivesInput() { return false; }
    // The instance on top of the view's stack, or null.
    virtual PLXPageInstance* GetPageInstance() = 0;
    virtual RKSysHWND GetWindow() = 0;
    virtual bool RefreshPage() = 0;
    virtual void OffsetRectToWindow(RKRect& rect) { (void)rect; }
    virtual void OffsetPointToWindow(RKPoint& point) { (void)point; }
    virtual void OffsetRectToPage(RKRect& rect) { (void)rect; }
    virtual void OffsetPointToPage(RKPoint& point) { (void)point; }
    virtual void OnIdle() {}
    // Forgets the objects that hold the mouse, without telling them (the run
    // view keeps such a list; a page being shown calls this).
    virtual void ClearMouseCapture() {}
    // Starts the instance just shown: the page set into the view's session,
    // the instance refreshed (its objects' sessions made) and laid out; the
    // hide handling before a page takes an instance out.
    virtual void BeginPage() { RefreshPage(); }
    virtual void PrepareHide(PLXPageInstance* instance) { (void)instance; }
    virtual void ScalePointToWindow(RKPoint& point) { (void)point; }
    virtual void ScaleRectToWindow(RKRect& rect) { (void)rect; }
    virtual void ScalePointToPage(RKPoint& point) { (void)point; }
    virtual void ScaleRectToPage(RKRect& rect) { (void)rect; }
    // The caret of the window's graphics session; without a session, or a
    // session without a caret, these do nothing.
    virtual void ShowCaret();
    virtual void HideCaret();
    // The caret line's two ends, window units.
    virtual void SetCaretLine(const RKPoint& top, const RKPoint& bottom);
    // A caret of the given size with its top-left at the position: the line
    // down its left edge.
    virtual void SetCaretPosition(const RKPoint& position, const RKPoint& size);
    virtual void TransformPointsToPage(float* xs, float* ys, int32_t count)
    {
        (void)xs;
        (void)ys;
        (void)count;
    }
    virtual void WindowToPageFloatPoint(RKFloatPoint& point) { (void)point; }
    virtual void TransformPointsToWindow(float* xs, float* ys, int32_t count)
    {
        (void)xs;
        (void)ys;
        (void)count;
    }
    virtual void PageToWindowFloatPoint(RKFloatPoint& point) { (void)point; }

    bool IsRunView() { return GetViewKind() == kRunView; }
    // The session with a reference added; empty when the view shows nothing.
    RKInterfacePtr<IPLXPageGraphicsSession> GetGraphicsSession();

    // PLXScriptEventHandler: handlers run in the scope of the publication
    // of the shown page; none while the view shows nothing.
    PLXScriptGlobalObject* GetScope() override;

protected:
    // The concrete view attaches and detaches its session; the base neither
    // makes nor frees it.
    void SetPageGraphicsSession(IPLXPageGraphicsSession* session) { m_session = session; }
    IPLXPageGraphicsSession* GetPageGraphicsSession() const { return m_session; }

private:
    IPLXPageGraphicsSession* m_session = nullptr;
};
