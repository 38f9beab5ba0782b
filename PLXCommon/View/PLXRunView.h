#pragma once
// The on-screen view of the player: one window showing a stack of page
// instances through its page graphics session. It shows, starts and hides
// pages with their triggers, sizes the page to the window within the
// chapter's limits (centred when smaller), converts between window and page
// coordinates, paints, and turns mouse and key messages into events offered
// to the shown pages.
#include <cstdint>

#include "PLXCommon/Publication/PLXPageHistory.h"
#include "PLXCommon/View/PLXPageLayout.h"
#include "PLXCommon/View/PLXView.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class PLXObjectAction;
class PLXTrigger;

class PLXRunView : public PLXView {
public:
    // Event codes offered to the pages.
    enum Event : int32_t {
        kLeftDown = 2, kLeftUp = 3, kLeftDouble = 4, kRightDown = 5, kRightUp = 6, kRightDouble = 7, kMouseMove = 8,
        kKeyDown = 9, kKeyUp = 10, kCharacter = 11,
    };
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
    void ClearMouseCapture() override {}

    // Page display.
    virtual bool HasPageInstance() { return m_current != nullptr; }
    virtual bool HistoryBack(PLXObjectCode& entry) { return m_history.GoBack(entry); }
    virtual bool HistoryForward(PLXObjectCode& entry) { return m_history.GoForward(entry); }
    virtual void HistoryPush(const PLXObjectCode& entry) { m_history.Push(entry); }
    virtual bool AfterCreate() { return true; }
    virtual PLXObjectCode GetShownPageCode();
    virtual void AfterLayout() {}
    virtual void UpdateCursor() {}
    // The player's show-cursor and hide-cursor actions reach every view here.
    virtual void SetCursorShown(bool shown)
    {
        if (shown == m_cursorShown)
            return;
        m_cursorShown = shown;
        UpdateCursor();
    }
    bool IsCursorShown() const { return m_cursorShown; }
    virtual bool ReplayInput() { return false; }
    void PlayPageHideTransition(PLXPageInstance* instance);
    void StartPageInstance();
    // The size rule; false when called re-entrantly.
    virtual bool Resize(int32_t width, int32_t height, bool notify, bool force);
    void RefreshView();
    void GetPageAndWindowSize(RKPoint& pageSize, RKPoint& windowSize);
    PLXPageHistory& GetHistory() { return m_history; }

    // Window handlers.
    virtual int32_t OnPaint();
    virtual int32_t OnSize(uint32_t type, uint32_t size);
    virtual int32_t OnMove() { RefreshView(); return 0; }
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

    // Input.
    virtual bool DispatchMouseEvent(int32_t code);
    virtual bool DispatchKeyEvent(int32_t code, uint32_t key, uint32_t keyData, uint32_t modifiers);
    // Escape with the publication's escape option posts the exit request.
    virtual bool HandleEscapeKey(uint32_t key);
    bool DeliverInput(PLXActionReceiver* receiver, PLXObjectAction* action);
    bool TestAndSetInputIdle();
    void RequestMouseRecheck() { m_mouseRecheck = true; }
    const RKPoint& GetLastMousePoint() const { return m_lastMouse; }

    // Settings made by the player view.
    void SetMaximumRect(const RKRect& rect) { m_layout.SetMaximumRect(rect); }
    void SetScaleToFit(bool on) { m_layout.SetScaleToFit(on); }
    void SetDesignRect(const RKRect& rect) { m_layout.SetDesignRect(rect); }
    void SetDirectDrawing(bool on) { m_directDrawing = on; }
    void SetWindowDrag(bool on) { m_windowDrag = on; }
    const PLXPageLayout& GetLayout() const { return m_layout; }
    int32_t GetWindowColour() const { return m_windowColour; }
    bool IsPageStarted() const { return m_pageStarted; }
    uint32_t GetPageStartTime() const { return m_pageStartTime; }

protected:
    void SetWindow(RKSysHWND window) { m_window = window; }
    // The view keeps a reference to the session it draws through.
    void AttachSession(IPLXPageGraphicsSession* session);
    void ReleaseSession();
    IPLXPageGraphicsSession* GetSession() const { return m_session.Get(); }

private:
    bool MouseButton(int32_t code, uint32_t flags, uint32_t position, bool needsPage);
    void StorePoint(uint32_t position);
    bool OfferToInstances(int32_t code, bool key, uint32_t key1, const PLXObjectCode& skip);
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
    bool m_pageStarted = false;
    bool m_cursorShown = true;
    bool m_windowShownOnce = false;
    uint32_t m_pageStartTime = 0;
    bool m_directDrawing = false;
    bool m_windowDrag = false;
    bool m_mouseRecheck = true;
    bool m_inputIdle = true;
    bool m_leftDown = false;
    bool m_rightDown = false;
    bool m_keyDown = false;
    uint32_t m_lastKey = 0;
    uint32_t m_lastKeyData = 0;
    RKPoint m_lastMouse = RKPoint(0, 0);
};
