#pragma once
// The top-level window of a publication laid out in several panes: paints
// the background around the panes, lets the reader drag the splitters,
// tells the run views of moves and size changes, and ends the program when
// it is closed. Window class "PLX_OUTER".
#include <cstdint>

#include "platform/RKSysStringTable.h"
#include "PLXCommon/View/PLXMainPublicationWindow.h"

class PLXPlayerPaneLayout;

class PLXPlayerOuterWindow : public PLXMainPublicationWindow {
public:
    static constexpr const char* kClassName = "PLX_OUTER";

    explicit PLXPlayerOuterWindow(uint32_t backgroundColour) : m_background(backgroundColour) {}
    ~PLXPlayerOuterWindow() override;
    PLXPlayerOuterWindow(const PLXPlayerOuterWindow&) = delete;
    PLXPlayerOuterWindow& operator=(const PLXPlayerOuterWindow&) = delete;

    // The panes' layout the window consults (null: none).
    void SetPaneLayout(PLXPlayerPaneLayout* layout) { m_panes = layout; }
    // False when the class cannot be registered or the window not made
    // (reported to the application as errors 1 and 2).
    bool Create(RKSysInstance instance, RKSysHWND parent, uint32_t style);
    void GetClientRect(RKRect& rect) override;
    RKSysHWND GetWindow() override { return m_window; }
    void MoveTo(const RKRect& rect);

    bool IsHovering() const { return m_hover != 0; }
    bool IsDragging() const { return m_drag != 0; }

    static RKSysLRESULT WindowProc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam);

private:
    RKSysLRESULT Handle(uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam);
    void Paint();

    uint32_t m_background;
    RKSysHWND m_window = 0;
    uint8_t m_hover = 0;
    uint8_t m_drag = 0;
    uint32_t m_handle = 0; // the window's user data
    PLXPlayerPaneLayout* m_panes = nullptr;
};
