#pragma once
// The on-screen view of the player: one window showing a stack of page
// instances through its page graphics session. It shows, starts and hides
// pages with their triggers, sizes the page to the window within the
// chapter's limits (centred when smaller), converts between window and page
// coordinates, paints, and turns mouse and key messages into events offered
// to the shown pages. It also scrolls the page (scroll bars, wheel, window
// edges), keeps the keyboard focus object and the mouse capture, chooses the
// cursor, keeps the states of persistent objects across page visits, runs
// the collision checks of moved objects and answers the "[View]" script
// object.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "PLXCommon/Objects/IPLXObjectViewServices.h"
#include "PLXCommon/Publication/PLXPageHistory.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/Script/PLXScriptMethodEntry.h"
#include "PLXCommon/View/PLXPageLayout.h"
#include "PLXCommon/View/PLXView.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class PLXActiveGraphicalObject;
class PLXGraphicalObjectAction;
class PLXObjectAction;
class PLXTrigger;

class PLXRunView : public PLXView, public IPLXObjectViewServices {
public:
    // A window that scrolls with the page.
    class ChildWindowCallback {
    public:
        virtual ~ChildWindowCallback() = default;
        // Offered every message of the child window first; true: handled.
        virtual bool FilterMessage(uint32_t message, uint32_t word, uint32_t data) = 0;
        // Told after the view recorded the window's position.
        virtual void OnPositionRecorded() = 0;
    };
    class ChildWindow {
    public:
        virtual ~ChildWindow() = default;
        // The position in scrolled page space and the scroll it was placed for.
        int32_t y = 0, x = 0;
        int32_t yScroll = 0, xScroll = 0;
        ChildWindowCallback* callback = nullptr; // not owned
        RKSysHWND window = 0;
    };
    // Event codes offered to the pages.
    enum Event : int32_t {
        kLeftDown = 2, kLeftUp = 3, kLeftDouble = 4, kRightDown = 5, kRightUp = 6, kRightDouble = 7, kMouseMove = 8,
        kKeyDown = 9, kKeyUp = 10, kCharacter = 11, kFocusLost = 16, kCaptureReleased = 17, kMouseMoveAfter = 22,
        kWheelAway = 46, kWheelTowards = 47, kFocusGained = 52,
    };
    // Actions addressed to the view.
    enum ViewAction : int32_t {
        kClose = 104, kMinimise = 113, kMaximise = 114, kRestore = 115, kTopmost = 116, kNotTopmost = 117,
    };
    static constexpr uintptr_t kEdgeScrollTimer = 5;
    static constexpr int32_t kEdgeBand = 20;
    static constexpr uint32_t kEdgeScrollPeriod = 100;
    static constexpr uint32_t kHideValue = 0x808000;
    static constexpr uint32_t kHideTransitionValue = 0x808001;
    static constexpr uint32_t kAutoStartValue = 0x800101;

    explicit PLXRunView(const PLXObjectCode& code);
    ~PLXRunView() override;

    // PLXView
    bool ProcessPendingUpdates() override;
    bool ShowPageInstance(PLXPageInstance* instance) override;
    bool HidePageInstance(PLXPageInstance* instance) override;
    int32_t GetViewKind() override { return kRunView; }
    bool ReceivesInput() override { return true; }
    PLXPageInstance* GetPageInstance() override { return m_current; }
    RKSysHWND GetWindow() override { return m_window; }
    bool RefreshPage() override;
    void OffsetRectToWindow(RKRect& rect) override { m_layout.OffsetRectToWindow(rect); }
    void OffsetPointToWindow(RKPoint& point) override { m_layout.OffsetPointToWindow(point); }
    void OffsetRectToPage(RKRect& rect) override { m_layout.OffsetRectToPage(rect); }
    void OffsetPointToPage(RKPoint& point) override { m_layout.OffsetPointToPage(point); }
    void ScalePointToWindow(RKPoint& point) override { m_layout.ScalePointToWindow(point); }
    void ScaleRectToWindow(RKRect& rect) override { m_layout.ScaleRectToWindow(rect); }
    void ScalePointToPage(RKPoint& point) override { m_layout.ScalePointToPage(point); }
    void ScaleRectToPage(RKRect& rect) override { m_layout.ScaleRectToPage(rect); }
    void WindowToPageFloatPoint(RKFloatPoint& point) override { m_layout.WindowToPageFloatPoint(point); }
    void PageToWindowFloatPoint(RKFloatPoint& point) override { m_layout.PageToWindowFloatPoint(point); }
    void TransformPointsToWindow(float* xs, float* ys, int32_t count) override
    {
        m_layout.TransformPointsToWindow(xs, ys, count);
    }
    void TransformPointsToPage(float* xs, float* ys, int32_t count) override
    {
        m_layout.TransformPointsToPage(xs, ys, count);
    }
    void ClearMouseCapture() override { m_capture.clear(); }
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    RKScriptObject* GetPrototype() override;
    PLXScriptPrototypeObject* CreatePrototype() override;

    // Page display.
    virtual bool HasPageInstance() { return m_current != nullptr; }
    virtual bool HistoryBack(PLXObjectCode& entry) { return m_history.GoBack(entry); }
    virtual bool HistoryForward(PLXObjectCode& entry) { return m_history.GoForward(entry); }
    virtual void HistoryPush(const PLXObjectCode& entry) { m_history.Push(entry); }
    virtual bool AfterCreate() { return true; }
    virtual PLXObjectCode GetShownPageCode();
    virtual void AfterLayout() {}
    virtual void UpdateCursor();
    virtual void SetCursorShown(bool shown);
    bool IsCursorShown() const { return m_cursorShown; }
    virtual bool ReplayInput() { return false; }
    void PlayPageHideTransition(PLXPageInstance* instance);
    // A page taking its instance out of the view plays its hide first.
    void PrepareHide(PLXPageInstance* instance) override { PlayPageHideTransition(instance); }
    void StartPageInstance();
    // The size rule; false when called re-entrantly.
    virtual bool Resize(int32_t width, int32_t height, bool notify, bool force);
    void RefreshView();
    void GetPageAndWindowSize(RKPoint& pageSize, RKPoint& windowSize);
    // The notification-area icon of a window that minimises to the tray, one
    // per process. Without a notification area the window is left as it
    // was, so minimising it does not hide it for good.
    static constexpr uint32_t kTrayIconId = 101;
    static constexpr uint32_t kTrayMessage = 2022;
    static void InstallTrayIcon(RKSysHWND window);
    static bool UpdateTrayIcon(bool add);
    static RKSysHWND GetTrayWindow();
    PLXPageHistory& GetHistory() { return m_history; }

    // The view window's messages to the handlers below, as every window
    // that shows a run view routes them (only the low 16 bits of the number
    // count). True when handled, with the window procedure's answer in
    // result; false leaves the message to the default procedure. Until the
    // view has its session only painting is handled; while recorded input
    // plays, the reader's own mouse and keys are swallowed. The messages
    // other programs sent to read and write publication variables carried
    // pointers into the sender's memory: they answer 0 and do nothing.
    static constexpr uint32_t kReadVariable = 0x40A;
    static constexpr uint32_t kWriteVariable = 0x40B;
    static constexpr uint32_t kForeignMessage = 0x40C;
    bool RouteMessage(uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam, RKSysLRESULT& result);
    // The window's close (WM_CLOSE) and the close box or Alt+F4 (SC_CLOSE):
    // true when the view took them; the run view leaves both to the default.
    virtual bool OnClose() { return false; }
    virtual bool OnSystemClose() { return false; }
    bool IsReplaying() const { return m_replaying; }

    // Window handlers.
    virtual int32_t OnPaint();
    virtual int32_t OnSize(uint32_t type, uint32_t size);
    virtual int32_t OnMove() { RefreshView(); return 0; }
    // The display's mode changed: the buffers are made again and the page laid out.
    virtual int32_t OnDisplayChange();
    virtual bool OnLeftButtonDown(uint32_t flags, uint32_t position);
    virtual bool OnLeftButtonUp(uint32_t flags, uint32_t position);
    virtual bool OnLeftDoubleClick(uint32_t flags, uint32_t position);
    virtual bool OnRightButtonDown(uint32_t flags, uint32_t position);
    virtual bool OnRightButtonUp(uint32_t flags, uint32_t position);
    virtual bool OnRightDoubleClick(uint32_t flags, uint32_t position);
    virtual bool OnKeyDown(uint32_t key, uint32_t keyData);
    virtual bool OnKeyUp(uint32_t key, uint32_t keyData);
    virtual bool OnCharacter(uint32_t character, uint32_t keyData);
    virtual bool OnMouseMove(uint32_t flags, uint32_t position);
    // The move at the position: the mouse-move event offered to the pages.
    virtual bool ProcessMouseMove(uint32_t flags, uint32_t position);
    virtual int32_t OnKillFocus();
    virtual int32_t OnSetFocus() { return 0; }
    virtual int32_t OnHScroll(uint32_t request, uint32_t data);
    virtual int32_t OnVScroll(uint32_t request, uint32_t data);
    virtual int32_t OnMouseWheel(uint32_t request, uint32_t data);
    virtual int32_t OnTimer(uintptr_t id, uint32_t data);
    virtual int32_t OnEnable();

    // Scrolling by the window edges.
    bool ComputeEdgeScroll(int32_t x, int32_t y, int32_t& dx, int32_t& dy);
    void StartEdgeScroll(int32_t dx, int32_t dy);
    void StopEdgeScroll();
    void EdgeScrollStep();
    bool IsEdgeScrolling() const { return m_edgeActive; }
    void SetEdgeScrollMode(bool on) { m_edgeScrollMode = on; }
    bool GetEdgeScrollMode() const { return m_edgeScrollMode; }
    // Windows that scroll with the page (-1 keeps a direction).
    void MoveChildWindows(int32_t xScroll, int32_t yScroll);
    void RecordChildWindowPositions();
    // A child window over the rectangle (client coordinates) whose messages
    // go to the callback first; 0 where the view has no window to put it in.
    virtual RKSysHWND CreateChildWindow(const RKRect& rect, ChildWindowCallback* callback)
    {
        (void)rect;
        (void)callback;
        return 0;
    }
    // False when no child window has that handle.
    virtual bool DestroyChildWindow(RKSysHWND window)
    {
        (void)window;
        return false;
    }
    // The view owns the record from here on.
    void AddChildWindow(std::unique_ptr<ChildWindow> child);
    void RemoveChildWindow(RKSysHWND window);
    const std::vector<std::unique_ptr<ChildWindow>>& GetChildWindows() const { return m_childWindows; }
    int32_t GetHorizontalScrollPosition();
    int32_t GetVerticalScrollPosition();

    // Keyboard focus and mouse capture.
    void SetFocus(PLXActiveGraphicalObject* object);
    void AnnounceFocus();
    void KillFocus(PLXActiveGraphicalObject* object);
    PLXActiveGraphicalObject* GetFocusObject() const { return m_focus; }
    bool CaptureMouse(PLXActiveGraphicalObject* object);
    bool ReleaseMouse(PLXActiveGraphicalObject* object);
    bool IsMouseCaptured(PLXActiveGraphicalObject* object) const;
    bool HasMouseCapture() const { return !m_capture.empty(); }

    // Cursors.
    bool SetRequestedCursor(const PLXResourceIdentifier* cursor, bool force);
    bool SetModalDialogShown(bool shown);
    const PLXResourceIdentifier& GetRequestedCursor() const { return m_requestedCursor; }
    const PLXResourceIdentifier& GetAppliedCursor() const { return m_appliedCursor; }
    bool IsCursorDirty() const { return m_cursorDirty; }

    // The system cursor in page units.
    RKPoint GetMousePosition();

    // IPLXObjectViewServices
    IPLXObjectViewServices* GetObjectViewServices() override { return this; }
    void SetRequestedCursor(const PLXResourceIdentifier& cursor, bool forced) override
    {
        SetRequestedCursor(&cursor, forced);
    }
    void RequestMouseRecheck() override { m_mouseRecheck = true; }
    RKPoint GetLastMousePoint() override { return m_lastMouse; }
    void SaveObjectState(const PLXObjectCode& code, SavedState state) override;
    const SavedState* FindObjectState(const PLXObjectCode& code) override;
    void MarkForCollisionCheck(const PLXObjectCode& code) override;
    void GiveFocus(PLXActiveGraphicalObject* object) override
    {
        SetFocus(object);
        AnnounceFocus();
    }
    void ForgetObject(PLXActiveGraphicalObject* object) override;
    void RunCollisionChecks();
    bool HasCollisionChecks() const { return m_collisionCount != 0; }
    // The objects' side of the capture and of the drop records: the same
    // capture and records as the view's own calls below.
    PLXHotSpot* GetMouseCaptureObject() override;
    bool CaptureMouse(PLXHotSpot* object) override;
    void ReleaseMouse(PLXHotSpot* object) override;
    void SaveDropState(const PLXObjectCode& target, DropState state) override;
    const DropState* FindDropState(const PLXObjectCode& target) override;

    // The drop records of drop targets that keep what was dropped on them.
    void SaveDropState(const PLXObjectCode& code, const std::vector<PLXObjectCode>& dropped,
                       const std::vector<RKFloatPoint>& positions);
    void FindDropState(const PLXObjectCode& code, std::vector<PLXObjectCode>& dropped,
                       std::vector<RKFloatPoint>& positions);

    // The bucket of an object code in the view's maps.
    static uint32_t HashCode(const PLXObjectCode& code, uint32_t buckets);
    static const PLXScriptMethodEntry MethodTable[];

    // Input.
    virtual bool DispatchMouseEvent(int32_t code);
    virtual bool DispatchKeyEvent(int32_t code, uint32_t key, uint32_t keyData, uint32_t modifiers);
    // Escape with the publication's escape option posts the exit request.
    virtual bool HandleEscapeKey(uint32_t key);
    bool DeliverInput(PLXActionReceiver* receiver, PLXObjectAction* action);
    bool TestAndSetInputIdle();

    // Settings made by the player view.
    void SetMaximumRect(const RKRect& rect) { m_layout.SetMaximumRect(rect); }
    void SetScaleToFit(bool on) { m_layout.SetScaleToFit(on); }
    // The chapter's window limits (-1: none); a shown page's chapter sets them.
    void SetWindowLimits(const RKPoint& minimum, const RKPoint& maximum) { m_layout.SetWindowLimits(minimum, maximum); }
    void SetDesignRect(const RKRect& rect) { m_layout.SetDesignRect(rect); }
    void SetDirectDrawing(bool on) { m_directDrawing = on; }
    void SetWindowDrag(bool on) { m_windowDrag = on; }
    bool GetWindowDrag() const { return m_windowDrag; }
    // The view's window is layered (window flag 0x800 or a chapter's own
    // layered window); full-screen publications with the view option ask
    // for the resize flag.
    void SetLayered(bool on) { m_layered = on; }
    bool IsLayered() const { return m_layered; }
    void SetResizeFlag(bool on) { m_resizeFlag = on; }
    bool GetResizeFlag() const { return m_resizeFlag; }
    // While set, the system cursor is shown instead of the page's.
    bool IsModalDialogShown() const { return m_systemCursorForced; }
    const PLXPageLayout& GetLayout() const { return m_layout; }
    int32_t GetWindowColour() const { return m_windowColour; }
    bool IsPageStarted() const { return m_pageStarted; }
    bool IsWindowDragActive() const { return m_dragActive; }
    // Scrolling repaints instead of moving the window contents.
    void SetVersionFlag(bool on) { m_versionFlag = on; }
    uint32_t GetPageStartTime() const { return m_pageStartTime; }

protected:
    void SetWindow(RKSysHWND window) { m_window = window; }
    // Set by the view that plays recorded input while it plays.
    void SetReplaying(bool on) { m_replaying = on; }
    // The view keeps a reference to the session it draws through.
    void AttachSession(IPLXPageGraphicsSession* session);
    void ReleaseSession();
    IPLXPageGraphicsSession* GetSession() const { return m_session.Get(); }

private:
    bool MouseButton(int32_t code, uint32_t flags, uint32_t position, bool needsPage);
    void StorePoint(uint32_t position);
    bool OnPage() const;
    PLXGraphicalObjectAction* MakeMouseAction(const PLXObjectCode& target, int32_t code, const PLXObjectCode& page,
                                              const RKPoint& point, uint32_t modifiers);
    bool SendObjectEvent(PLXActiveGraphicalObject* object, int32_t code);
    bool OfferMouseToInstances(int32_t code, const RKPoint& point);
    bool OfferKeyToInstances(int32_t code, uint32_t key, uint32_t keyData, uint32_t modifiers,
                             const PLXObjectCode& focusCode);
    bool DeliverKey(PLXActionReceiver* receiver, const PLXObjectCode& target, int32_t code, uint32_t key,
                    uint32_t keyData, uint32_t modifiers);
    void MovePassToObjects(PLXPageInstance* instance, const RKPoint& point, uint32_t modifiers);
    int32_t Scroll(int32_t bar, uint32_t request);
    void MovePicture(int32_t bar, int32_t delta, bool useVersionFlag);
    void ApplyScrollBars(int32_t width, int32_t height);
    RKSysHCURSOR LoadCursorFor(const PLXResourceIdentifier& cursor);
    void FireIntoInstance(PLXPageInstance* instance, PLXTrigger* probe);
    void ApplyScrollStart();

    RKSysHWND m_window = 0;
    PLXPageInstance* m_current = nullptr;
    PLXPageLayout m_layout;
    PLXPageHistory m_history;
    RKInterfacePtr<IPLXPageGraphicsSession> m_session;
    int32_t m_windowColour = -1;
    int32_t m_resizeNesting = 0;
    int32_t m_updateNesting = 0;
    // A size message that came while the view was being resized.
    bool m_sizePending = false;
    int32_t m_pendingWidth = 0, m_pendingHeight = 0;
    bool m_pageStarted = false;
    bool m_windowShownOnce = false;
    uint32_t m_pageStartTime = 0;
    bool m_directDrawing = false;
    bool m_windowDrag = false;
    bool m_layered = false;
    bool m_resizeFlag = false;
    bool m_replaying = false;
    bool m_mouseRecheck = true;
    bool m_inputIdle = true;
    bool m_leftDown = false;
    bool m_rightDown = false;
    bool m_keyDown = false;
    uint32_t m_lastKey = 0;
    uint32_t m_lastKeyData = 0;
    RKPoint m_lastMouse = RKPoint(0, 0);
    bool m_dragActive = false;
    RKPoint m_grabOffset = RKPoint(0, 0);
    bool m_versionFlag = false;

    std::vector<std::unique_ptr<ChildWindow>> m_childWindows;
    PLXResourceIdentifier m_requestedCursor;
    PLXResourceIdentifier m_appliedCursor;
    bool m_cursorDirty = true;
    RKSysHCURSOR m_systemCursor = 0;
    bool m_cursorShown = true;
    bool m_systemCursorForced = false;
    PLXActiveGraphicalObject* m_focus = nullptr;   // not owned
    std::vector<PLXActiveGraphicalObject*> m_capture; // at most one; not owned
    bool m_edgeActive = false;
    int32_t m_edgeStepX = 0, m_edgeStepY = 0;
    bool m_edgeScrollMode = false;
    // Codes queued for a collision check, by bucket; each code once.
    std::vector<PLXObjectCode> m_collisionBuckets[11];
    int32_t m_collisionCount = 0;
    struct CodeLess {
        static uint64_t Key(const PLXObjectCode& c) { return uint64_t(c.GetWord0()) << 32 | c.GetWord1(); }
        bool operator()(const PLXObjectCode& a, const PLXObjectCode& b) const { return Key(a) < Key(b); }
    };
    std::map<PLXObjectCode, DropState, CodeLess> m_dropStates;
    std::map<PLXObjectCode, SavedState, CodeLess> m_objectStates;
};
