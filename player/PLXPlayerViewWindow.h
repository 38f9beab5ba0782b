#pragma once
// The window of a player view ("PLX_VIEW_CLASS") and the child windows that
// objects ask for inside it ("PLX_VIEW_CHILD"). The view window hands its
// messages to the run view's routing; a child window offers each message to
// its callback first and passes mouse moves and button presses on to the
// view window, moved into its coordinates.
#include <cstdint>
#include <list>
#include <memory>

#include "platform/RKSysStringTable.h"
#include "platform/RKSysWindowDefs.h"

class PLXRunView;

class PLXPlayerViewWindow {
public:
    static constexpr const char* kClassName = "PLX_VIEW_CLASS";
    static constexpr const char* kChildClassName = "PLX_VIEW_CHILD";

    // What a child window's owner (a browser, a video) answers first.
    class ChildCallback {
    public:
        virtual ~ChildCallback() = default;
        // True when the owner took the message.
        virtual bool OnMessage(uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam) = 0;
    };

    class ChildWindow {
    public:
        // left, top, right, bottom in the parent's client coordinates.
        ChildWindow(const RKSysRect& rect, RKSysHWND parent, ChildCallback* callback);
        ~ChildWindow();
        ChildWindow(const ChildWindow&) = delete;
        ChildWindow& operator=(const ChildWindow&) = delete;
        RKSysHWND GetWindow() const { return m_window; }
        const RKSysRect& GetRect() const { return m_rect; }

    private:
        friend class PLXPlayerViewWindow;
        static RKSysLRESULT ChildProc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam);

        RKSysRect m_rect;
        ChildCallback* m_callback;
        RKSysHWND m_window = 0;
        uint32_t m_handle = 0;
    };

    // A view window that will own (own true) or only use the window.
    explicit PLXPlayerViewWindow(PLXRunView& view) : m_view(view) {}
    PLXPlayerViewWindow(PLXRunView& view, RKSysHWND existing);
    ~PLXPlayerViewWindow();
    PLXPlayerViewWindow(const PLXPlayerViewWindow&) = delete;
    PLXPlayerViewWindow& operator=(const PLXPlayerViewWindow&) = delete;

    // Registers the class when unknown and makes the window: title "PLX",
    // the style (WS_POPUP for 0) with WS_CLIPCHILDREN. False when the class
    // or the window cannot be made (reported as errors 1 and 2).
    bool Create(RKSysInstance instance, RKSysHWND parent, uint32_t style, uint32_t exStyle);
    RKSysHWND GetWindow() const { return m_window; }
    // What frames add to the client area: twice SM_CXBORDER across,
    // SM_CYCAPTION and twice SM_CYBORDER down.
    static RKSysSize GetNonClientAllowance();

    // A child window over the rectangle; its handle, 0 when none could be
    // made (reported as error 2).
    RKSysHWND CreateChildWindow(const RKSysRect& rect, ChildCallback* callback);
    // False when no child window has that handle.
    bool DestroyChildWindow(RKSysHWND child);
    size_t GetChildWindowCount() const { return m_children.size(); }

    static RKSysLRESULT WindowProc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam);

private:
    void Attach(RKSysHWND hwnd);

    PLXRunView& m_view;
    RKSysHWND m_window = 0;
    bool m_ownsWindow = true;
    uint32_t m_handle = 0;
    std::list<std::unique_ptr<ChildWindow>> m_children;
};
