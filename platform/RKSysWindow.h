#pragma once
// Windows of the layer. A top-level window is one native window of the
// display backend with a 32-bit BGRX backing store of its client area; a
// child window is the layer's own rectangle inside its top-level window, with
// a procedure, a z-order (first child on top), clipping, focus and capture.
// Handles are table handles: every call checks them, and a call on a window
// that is gone answers as the original system does for an invalid handle.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/RKSysPageBlocks.h"
#include "platform/RKSysRegion.h"
#include "platform/RKSysWindowDefs.h"

struct RKSysWndClass {
    uint32_t style = 0;           // RK_CS_*
    RKSysWndProc proc = nullptr;
    int32_t cbWndExtra = 0;       // bytes of window data (4 a slot)
    RKSysHCURSOR cursor = 0;      // class cursor; 0: none
    uint32_t background = 0xFFFFFFFFu; // COLORREF erased with, 0xFFFFFFFF: none
    std::string className;        // compared without case
};

constexpr int32_t RK_CW_USEDEFAULT = static_cast<int32_t>(0x80000000u);

// The record of one window; reached only through the layer's functions.
class RKSysWindow {
public:
    struct ScrollBar {
        int32_t min = 0, max = 100;
        uint32_t page = 0;
        int32_t pos = 0, trackPos = 0;
        bool shown = false;
        bool tracking = false;
    };

    RKSysHWND handle = 0;
    std::string className;
    uint32_t classStyle = 0;
    RKSysWndProc proc = nullptr;
    RKSysHCURSOR cursor = 0;
    uint32_t background = 0xFFFFFFFFu;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int32_t id = 0;
    int32_t userData = 0;
    std::vector<int32_t> extra;
    RKSysHWND parent = 0; // 0 for top-level windows
    RKSysHWND owner = 0;
    uint32_t threadId = 0;
    std::string title; // ANSI
    RKSysRect rect{};  // window rectangle: parent's client coordinates, screen for top-level
    std::vector<RKSysHWND> children; // z-order, top first
    RKSysRegion update;               // client coordinates
    bool erase = false;
    std::unique_ptr<RKSysRegion> shape; // SetWindowRgn, window coordinates
    ScrollBar hbar, vbar;
    bool destroying = false;

    // Top-level windows only.
    std::vector<uint32_t, RKSysPageAllocator<uint32_t>> store; // client area (with scroll bars), top-down BGRX
    int32_t storeWidth = 0, storeHeight = 0;
    // Until something draws into it or shows it, the store is all white and
    // only its size is kept: a window sized after it is made builds it once.
    bool storeMade = false;
    // Counts the times the store's pixels were, or may have been, written
    // other than by a present that notes it itself: a present may then tell
    // that rows it wrote last still hold what it wrote.
    uint64_t storeWrites = 0;
    std::vector<RKSysRect> damage; // store coordinates, not yet presented
    int32_t openDCs = 0;
    bool resizePending = false; // the store keeps its size while contexts are open
    bool native = false;
    bool minimized = false, maximized = false, fullScreen = false;
    RKSysRect restoreRect{};
    uint8_t layeredAlpha = 255;
};

// Classes.
bool RKSysRegisterClass(const RKSysWndClass& wc);
bool RKSysUnregisterClass(const char* className);
bool RKSysGetClassInfo(const char* className, RKSysWndClass& wc);

// Creation sends WM_NCCREATE, WM_CREATE (lParam: the createParam pointer),
// then WM_SIZE and WM_MOVE; a creation refused by the procedure answers 0.
RKSysHWND RKSysCreateWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style, int32_t x,
                              int32_t y, int32_t width, int32_t height, RKSysHWND parent, int32_t id,
                              void* createParam = nullptr);
// WM_DESTROY to the window, then its children and owned windows, then
// WM_NCDESTROY; the handle is dead afterwards.
bool RKSysDestroyWindow(RKSysHWND hwnd);

bool RKSysIsWindow(RKSysHWND hwnd);
bool RKSysIsWindowVisible(RKSysHWND hwnd); // it and its ancestors
bool RKSysIsWindowEnabled(RKSysHWND hwnd);
bool RKSysIsChild(RKSysHWND parent, RKSysHWND hwnd);
bool RKSysIsIconic(RKSysHWND hwnd);
bool RKSysIsZoomed(RKSysHWND hwnd);
bool RKSysEnableWindow(RKSysHWND hwnd, bool enable); // answers whether it was disabled
bool RKSysShowWindow(RKSysHWND hwnd, int32_t command); // answers whether it was visible
bool RKSysMoveWindow(RKSysHWND hwnd, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
bool RKSysSetWindowPos(RKSysHWND hwnd, RKSysHWND insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags);
bool RKSysBringWindowToTop(RKSysHWND hwnd);

bool RKSysGetWindowRect(RKSysHWND hwnd, RKSysRect& rect); // screen coordinates
bool RKSysGetClientRect(RKSysHWND hwnd, RKSysRect& rect); // (0, 0, width, height)
bool RKSysClientToScreen(RKSysHWND hwnd, RKSysPoint& point);
bool RKSysScreenToClient(RKSysHWND hwnd, RKSysPoint& point);
// Points from one window's client coordinates to another's (0: the screen).
int32_t RKSysMapWindowPoints(RKSysHWND from, RKSysHWND to, RKSysPoint* points, uint32_t count);

RKSysHWND RKSysGetParent(RKSysHWND hwnd);
RKSysHWND RKSysSetParent(RKSysHWND hwnd, RKSysHWND parent);
RKSysHWND RKSysGetWindow(RKSysHWND hwnd, uint32_t command); // RK_GW_*
RKSysHWND RKSysGetTopLevel(RKSysHWND hwnd);
RKSysHWND RKSysGetDlgItem(RKSysHWND parent, int32_t id);
uint32_t RKSysGetWindowThreadId(RKSysHWND hwnd);
// The top-level windows, top first.
std::vector<RKSysHWND> RKSysGetTopLevelWindows();

// Window data: the RK_GWL_* values and the class's 32-bit slots (index 0, 4 ...).
// Pointers go in through RKSysHandleTable, never directly.
int32_t RKSysGetWindowLong(RKSysHWND hwnd, int32_t index);
int32_t RKSysSetWindowLong(RKSysHWND hwnd, int32_t index, int32_t value);
RKSysWndProc RKSysGetWindowProc(RKSysHWND hwnd);
RKSysWndProc RKSysSetWindowProc(RKSysHWND hwnd, RKSysWndProc proc);
RKSysLRESULT RKSysCallWindowProc(RKSysWndProc proc, RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam);

bool RKSysSetWindowText(RKSysHWND hwnd, const char* text);
std::string RKSysGetWindowText(RKSysHWND hwnd);

// The deepest visible window under a screen point (0 for none).
RKSysHWND RKSysWindowFromPoint(RKSysPoint screen);
// The child (or the parent itself) containing a client point; 0 outside.
RKSysHWND RKSysChildWindowFromPoint(RKSysHWND parent, RKSysPoint client);

RKSysLRESULT RKSysDefWindowProc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam);

// Fixed frame metrics and screen sizes.
int32_t RKSysGetSystemMetrics(int32_t index);
bool RKSysAdjustWindowRectEx(RKSysRect& rect, uint32_t style, bool menu, uint32_t exStyle);

// Focus, capture and activation (per process: one pointer, one keyboard).
RKSysHWND RKSysSetFocus(RKSysHWND hwnd);
RKSysHWND RKSysGetFocus();
RKSysHWND RKSysSetCapture(RKSysHWND hwnd);
bool RKSysReleaseCapture();
RKSysHWND RKSysGetCapture();
RKSysHWND RKSysSetActiveWindow(RKSysHWND hwnd);
RKSysHWND RKSysGetActiveWindow();
bool RKSysSetForegroundWindow(RKSysHWND hwnd);
RKSysHWND RKSysGetForegroundWindow();

// Window shape (window coordinates; null removes it). The native window keeps
// its rectangle; the shape clips drawing and hit tests.
bool RKSysSetWindowRgn(RKSysHWND hwnd, std::unique_ptr<RKSysRegion> region, bool redraw);
// 0 (ERROR) without a shape; else the complexity, region set to the shape.
int32_t RKSysGetWindowRgn(RKSysHWND hwnd, RKSysRegion& region);

// Window scroll bars (RK_SB_HORZ, RK_SB_VERT), drawn and hit-tested by the layer.
int32_t RKSysSetScrollInfo(RKSysHWND hwnd, int32_t bar, const RKSysScrollInfo& info, bool redraw);
bool RKSysGetScrollInfo(RKSysHWND hwnd, int32_t bar, RKSysScrollInfo& info);
int32_t RKSysSetScrollPos(RKSysHWND hwnd, int32_t bar, int32_t pos, bool redraw);
int32_t RKSysGetScrollPos(RKSysHWND hwnd, int32_t bar);
bool RKSysSetScrollRange(RKSysHWND hwnd, int32_t bar, int32_t min, int32_t max, bool redraw);
bool RKSysShowScrollBar(RKSysHWND hwnd, int32_t bar, bool show);

// Layered windows: a constant opacity where the backend can; per-pixel alpha
// is not available and answers false (recorded for headless runs).
bool RKSysSetLayeredWindowAttributes(RKSysHWND hwnd, uint32_t colorKey, uint8_t alpha, uint32_t flags);
// UpdateLayeredWindow's shape; also "UpdateLayeredWindow" in the layer's
// "User32" module (RKSysLoadLibrary), as callers look it up by name.
class RKSysDC;
bool RKSysUpdateLayeredWindow(RKSysHWND hwnd, RKSysDC* destination, const RKSysPoint* destinationPoint, const RKSysSize* size,
                              RKSysDC* source, const RKSysPoint* sourcePoint, uint32_t colorKey, const void* blend, uint32_t flags);
using RKSysUpdateLayeredWindowProc = bool (*)(RKSysHWND, RKSysDC*, const RKSysPoint*, const RKSysSize*, RKSysDC*,
                                              const RKSysPoint*, uint32_t, const void*, uint32_t);

// Without a counterpart here: they answer as absent and are recorded.
bool RKSysAddTrayIcon(RKSysHWND hwnd, const char* tip);

// The notification area (Shell_NotifyIcon): none here, so every request
// answers false; tests may stand in for one.
enum : uint32_t { RK_NIM_ADD = 0, RK_NIM_MODIFY = 1, RK_NIM_DELETE = 2 };
enum : uint32_t { RK_NIF_MESSAGE = 0x1, RK_NIF_ICON = 0x2, RK_NIF_TIP = 0x4 };
struct RKSysNotifyIconData {
    RKSysHWND window = 0;
    uint32_t id = 0;
    uint32_t flags = 0;
    uint32_t callbackMessage = 0;
    RKSysHCURSOR icon = 0;
    char tip[64] = {};
};
bool RKSysShellNotifyIcon(uint32_t message, const RKSysNotifyIconData& data);
using RKSysTrayForTesting = bool (*)(uint32_t message, const RKSysNotifyIconData& data);
void RKSysSetTrayForTesting(RKSysTrayForTesting handler);
bool RKSysSetKeyboardHook(bool on);
// Windows of other programs above ours: none can be seen here.
RKSysHWND RKSysGetForeignWindowAbove(RKSysHWND hwnd);

// Full screen of a top-level window on a monitor (index from 0), and display
// mode changes, which become a full-screen mode of the main window.
bool RKSysSetWindowFullScreen(RKSysHWND hwnd, bool on, int32_t monitor);
bool RKSysChangeDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel);

// Constants of the system the layer stands for.
uint32_t RKSysGetCaretBlinkTime();  // 530 ms
uint32_t RKSysGetDoubleClickTime(); // 500 ms
bool RKSysGetVersionEx(RKSysOSVersionInfo& info); // NT 6.1
// The screen saver stays off while the player runs unless allowed.
void RKSysAllowScreenSaver(bool allow);

// Headless runs and tests: what was asked that the machine cannot do.
std::vector<std::string> RKSysGetDisplayRequests();
void RKSysRecordDisplayRequest(const std::string& what);

// The main window of the run: the first top-level window still alive (or
// the one named here); scripted input coordinates are its client's.
RKSysHWND RKSysGetMainWindow();
void RKSysSetMainWindow(RKSysHWND hwnd);

// For the rest of the layer (messages, input, painting, backends).
namespace RKSysWindowAccess {
// Runs f on the record under the layer's lock; false when the handle is dead.
// Counts as a write into the top-level store.
bool With(RKSysHWND hwnd, const std::function<void(RKSysWindow&)>& f);
// As With, for a caller that leaves the store's pixels alone.
bool WithState(RKSysHWND hwnd, const std::function<void(RKSysWindow&)>& f);
// The top-level store's write count (see RKSysWindow::storeWrites), and
// the count after noting one more write; 0 for a dead window.
uint64_t StoreWrites(RKSysHWND topLevel);
uint64_t NoteStoreWritten(RKSysHWND topLevel);
// The client origin of the window in its top-level store, and on the screen.
bool GetStoreOrigin(RKSysHWND hwnd, RKSysPoint& origin);
bool GetClientScreenOrigin(RKSysHWND hwnd, RKSysPoint& origin);
// The visible part of the window's client area (or whole window area) in
// store coordinates: ancestors, shapes, clipped children and siblings applied.
bool GetVisibleRegion(RKSysHWND hwnd, bool clientOnly, RKSysRegion& region);
// A window of the thread with an update region, parents first (0: none).
RKSysHWND FindWindowToPaint(uint32_t threadId);
// Draws the window's scroll bars into the store (and its children's).
void DrawNonClient(RKSysHWND hwnd);
// Notes changed store pixels of a top-level window and presents when no
// context of it is open.
void AddDamage(RKSysHWND topLevel, const RKSysRect& storeRect);
void PresentIfIdle(RKSysHWND topLevel);
// A context of the top-level window opens or closes (the last close
// applies a pending resize and presents).
void OpenContext(RKSysHWND topLevel);
// Opens a context of a window at once: its top-level store, its client
// origin there and its visible client region. False for a dead window.
// With unfilled given, a store made by this open is left as its memory
// holds it and *unfilled says so: the caller then writes every pixel of it,
// white where it has nothing else, before the context closes.
bool OpenContextOf(RKSysHWND hwnd, RKSysHWND topLevel, uint32_t*& pixels, int32_t& width, int32_t& height, RKSysPoint& origin,
                   RKSysRegion& visible, bool* unfilled = nullptr);
void CloseContext(RKSysHWND topLevel);
// Marks a client rectangle (null: all) invalid, as InvalidateRect does.
bool Invalidate(RKSysHWND hwnd, const RKSysRect* clientRect, bool erase);
// Native events from the backend.
void NativeMoved(RKSysHWND hwnd, int32_t clientX, int32_t clientY);
void NativeResized(RKSysHWND hwnd, int32_t clientWidth, int32_t clientHeight);
void NativeExposed(RKSysHWND hwnd);
// The native window got (true) or lost (false) the keyboard; losing it to
// another program deactivates ours (WM_ACTIVATE, WM_KILLFOCUS, WM_ACTIVATEAPP).
void NativeActivated(RKSysHWND hwnd, bool active);
// Forgets every window (tests), without messages.
void ResetForTests();
} // namespace RKSysWindowAccess
