#pragma once
// Types and values of the window layer, with the original system's numbers
// (stored input, recorded messages and triggers hold them).
#include <algorithm>
#include <cstdint>

#include "platform/RKSysGdiTypes.h"
#include "platform/RKSysRect.h"

// Window handles are 32-bit table handles, never pointers; 0 is no window.
// A handle is not reused while the process runs, so a message for a window
// that is gone finds nothing.
using RKSysHWND = uint32_t;
using RKSysHCURSOR = uint32_t;
using RKSysWPARAM = uintptr_t;
using RKSysLPARAM = intptr_t;
using RKSysLRESULT = intptr_t;
using RKSysWndProc = RKSysLRESULT (*)(RKSysHWND, uint32_t, RKSysWPARAM, RKSysLPARAM);
using RKSysTimerProc = void (*)(RKSysHWND, uint32_t message, uintptr_t id, uint32_t time);

inline bool operator==(const RKSysPoint& a, const RKSysPoint& b) { return a.x == b.x && a.y == b.y; }

struct RKSysMSG {
    RKSysHWND hwnd;
    uint32_t message;
    RKSysWPARAM wParam;
    RKSysLPARAM lParam;
    uint32_t time;
    RKSysPoint pt;
};

// Packed words. Points in message parameters are two signed 16-bit halves;
// values beyond them saturate instead of wrapping to the other side.
inline int16_t RKSysSaturate16(int32_t v)
{
    return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767));
}
inline uint32_t RKSysMakeLong(uint32_t low, uint32_t high) { return (low & 0xFFFFu) | ((high & 0xFFFFu) << 16); }
inline RKSysLPARAM RKSysMakePointParam(int32_t x, int32_t y)
{
    return static_cast<RKSysLPARAM>(RKSysMakeLong(static_cast<uint16_t>(RKSysSaturate16(x)), static_cast<uint16_t>(RKSysSaturate16(y))));
}
inline int32_t RKSysGetXParam(RKSysLPARAM l) { return static_cast<int16_t>(static_cast<uint32_t>(l) & 0xFFFFu); }
inline int32_t RKSysGetYParam(RKSysLPARAM l) { return static_cast<int16_t>((static_cast<uint32_t>(l) >> 16) & 0xFFFFu); }
inline uint32_t RKSysLoWord(uintptr_t v) { return static_cast<uint32_t>(v) & 0xFFFFu; }
inline uint32_t RKSysHiWord(uintptr_t v) { return (static_cast<uint32_t>(v) >> 16) & 0xFFFFu; }

enum : uint32_t {
    RK_WM_NULL = 0x0000, RK_WM_CREATE = 0x0001, RK_WM_DESTROY = 0x0002, RK_WM_MOVE = 0x0003, RK_WM_SIZE = 0x0005,
    RK_WM_ACTIVATE = 0x0006, RK_WM_SETFOCUS = 0x0007, RK_WM_KILLFOCUS = 0x0008, RK_WM_ENABLE = 0x000A,
    RK_WM_SETTEXT = 0x000C, RK_WM_GETTEXT = 0x000D, RK_WM_GETTEXTLENGTH = 0x000E, RK_WM_PAINT = 0x000F,
    RK_WM_CLOSE = 0x0010, RK_WM_QUIT = 0x0012, RK_WM_ERASEBKGND = 0x0014, RK_WM_SHOWWINDOW = 0x0018,
    RK_WM_ACTIVATEAPP = 0x001C, RK_WM_SETCURSOR = 0x0020, RK_WM_MOUSEACTIVATE = 0x0021,
    RK_WM_GETMINMAXINFO = 0x0024, RK_WM_WINDOWPOSCHANGED = 0x0047, RK_WM_NCCREATE = 0x0081,
    RK_WM_NCDESTROY = 0x0082, RK_WM_NCHITTEST = 0x0084, RK_WM_NCPAINT = 0x0085, RK_WM_NCMOUSEMOVE = 0x00A0,
    RK_WM_NCLBUTTONDOWN = 0x00A1, RK_WM_NCLBUTTONUP = 0x00A2, RK_WM_NCLBUTTONDBLCLK = 0x00A3,
    RK_WM_NCMBUTTONDBLCLK = 0x00A9,
    RK_WM_KEYDOWN = 0x0100, RK_WM_KEYUP = 0x0101, RK_WM_CHAR = 0x0102, RK_WM_SYSKEYDOWN = 0x0104,
    RK_WM_SYSKEYUP = 0x0105, RK_WM_SYSCHAR = 0x0106, RK_WM_INITDIALOG = 0x0110, RK_WM_COMMAND = 0x0111,
    RK_WM_SYSCOMMAND = 0x0112, RK_WM_TIMER = 0x0113, RK_WM_HSCROLL = 0x0114, RK_WM_VSCROLL = 0x0115,
    RK_WM_MOUSEMOVE = 0x0200, RK_WM_LBUTTONDOWN = 0x0201, RK_WM_LBUTTONUP = 0x0202, RK_WM_LBUTTONDBLCLK = 0x0203,
    RK_WM_RBUTTONDOWN = 0x0204, RK_WM_RBUTTONUP = 0x0205, RK_WM_RBUTTONDBLCLK = 0x0206,
    RK_WM_MBUTTONDOWN = 0x0207, RK_WM_MBUTTONUP = 0x0208, RK_WM_MBUTTONDBLCLK = 0x0209,
    RK_WM_MOUSEWHEEL = 0x020A, RK_WM_CAPTURECHANGED = 0x0215, RK_WM_DISPLAYCHANGE = 0x007E,
    RK_WM_USER = 0x0400,
};

enum : uint32_t {
    RK_WS_OVERLAPPED = 0x00000000, RK_WS_POPUP = 0x80000000, RK_WS_CHILD = 0x40000000,
    RK_WS_MINIMIZE = 0x20000000, RK_WS_VISIBLE = 0x10000000, RK_WS_DISABLED = 0x08000000,
    RK_WS_CLIPSIBLINGS = 0x04000000, RK_WS_CLIPCHILDREN = 0x02000000, RK_WS_MAXIMIZE = 0x01000000,
    RK_WS_CAPTION = 0x00C00000, RK_WS_BORDER = 0x00800000, RK_WS_DLGFRAME = 0x00400000,
    RK_WS_VSCROLL = 0x00200000, RK_WS_HSCROLL = 0x00100000, RK_WS_SYSMENU = 0x00080000,
    RK_WS_THICKFRAME = 0x00040000, RK_WS_MINIMIZEBOX = 0x00020000, RK_WS_MAXIMIZEBOX = 0x00010000,
    RK_WS_OVERLAPPEDWINDOW = 0x00CF0000,
    RK_WS_EX_DLGMODALFRAME = 0x00000001, RK_WS_EX_TOPMOST = 0x00000008, RK_WS_EX_TRANSPARENT = 0x00000020,
    RK_WS_EX_TOOLWINDOW = 0x00000080, RK_WS_EX_CLIENTEDGE = 0x00000200, RK_WS_EX_APPWINDOW = 0x00040000,
    RK_WS_EX_LAYERED = 0x00080000,
};

enum : uint32_t { RK_CS_VREDRAW = 0x0001, RK_CS_HREDRAW = 0x0002, RK_CS_DBLCLKS = 0x0008, RK_CS_OWNDC = 0x0020 };

// GetWindowLong indexes.
enum : int32_t { RK_GWL_WNDPROC = -4, RK_GWL_ID = -12, RK_GWL_STYLE = -16, RK_GWL_EXSTYLE = -20, RK_GWL_USERDATA = -21 };

enum : int32_t {
    RK_SW_HIDE = 0, RK_SW_SHOWNORMAL = 1, RK_SW_SHOWMINIMIZED = 2, RK_SW_SHOWMAXIMIZED = 3, RK_SW_MAXIMIZE = 3,
    RK_SW_SHOWNOACTIVATE = 4, RK_SW_SHOW = 5, RK_SW_MINIMIZE = 6, RK_SW_SHOWNA = 8, RK_SW_RESTORE = 9,
};

enum : uint32_t {
    RK_SWP_NOSIZE = 0x0001, RK_SWP_NOMOVE = 0x0002, RK_SWP_NOZORDER = 0x0004, RK_SWP_NOREDRAW = 0x0008,
    RK_SWP_NOACTIVATE = 0x0010, RK_SWP_SHOWWINDOW = 0x0040, RK_SWP_HIDEWINDOW = 0x0080,
};
// SetWindowPos insert-after values.
constexpr RKSysHWND RK_HWND_TOP = 0, RK_HWND_BOTTOM = 1, RK_HWND_TOPMOST = 0xFFFFFFFFu, RK_HWND_NOTOPMOST = 0xFFFFFFFEu;

enum : uint32_t { RK_GW_HWNDFIRST = 0, RK_GW_HWNDLAST = 1, RK_GW_HWNDNEXT = 2, RK_GW_HWNDPREV = 3, RK_GW_OWNER = 4, RK_GW_CHILD = 5 };

// Hit-test codes (WM_NCHITTEST).
enum : int32_t {
    RK_HTERROR = -2, RK_HTTRANSPARENT = -1, RK_HTNOWHERE = 0, RK_HTCLIENT = 1, RK_HTCAPTION = 2, RK_HTSYSMENU = 3,
    RK_HTHSCROLL = 6, RK_HTVSCROLL = 7, RK_HTMINBUTTON = 8, RK_HTMAXBUTTON = 9, RK_HTLEFT = 10, RK_HTRIGHT = 11,
    RK_HTTOP = 12, RK_HTTOPLEFT = 13, RK_HTTOPRIGHT = 14, RK_HTBOTTOM = 15, RK_HTBOTTOMLEFT = 16,
    RK_HTBOTTOMRIGHT = 17, RK_HTBORDER = 18, RK_HTCLOSE = 20,
};

enum : uint32_t { RK_MK_LBUTTON = 0x0001, RK_MK_RBUTTON = 0x0002, RK_MK_SHIFT = 0x0004, RK_MK_CONTROL = 0x0008, RK_MK_MBUTTON = 0x0010 };
constexpr int32_t RK_WHEEL_DELTA = 120;

enum : uint32_t { RK_SC_SIZE = 0xF000, RK_SC_MOVE = 0xF010, RK_SC_MINIMIZE = 0xF020, RK_SC_MAXIMIZE = 0xF030, RK_SC_CLOSE = 0xF060, RK_SC_RESTORE = 0xF120 };

// WM_ACTIVATE and WM_SIZE codes.
enum : uint32_t { RK_WA_INACTIVE = 0, RK_WA_ACTIVE = 1, RK_WA_CLICKACTIVE = 2 };
enum : uint32_t { RK_SIZE_RESTORED = 0, RK_SIZE_MINIMIZED = 1, RK_SIZE_MAXIMIZED = 2 };

// Scroll bars.
enum : int32_t { RK_SB_HORZ = 0, RK_SB_VERT = 1, RK_SB_CTL = 2, RK_SB_BOTH = 3 };
enum : uint32_t {
    RK_SB_LINEUP = 0, RK_SB_LINEDOWN = 1, RK_SB_PAGEUP = 2, RK_SB_PAGEDOWN = 3, RK_SB_THUMBPOSITION = 4,
    RK_SB_THUMBTRACK = 5, RK_SB_TOP = 6, RK_SB_BOTTOM = 7, RK_SB_ENDSCROLL = 8,
};
enum : uint32_t { RK_SIF_RANGE = 0x1, RK_SIF_PAGE = 0x2, RK_SIF_POS = 0x4, RK_SIF_DISABLENOSCROLL = 0x8, RK_SIF_TRACKPOS = 0x10, RK_SIF_ALL = 0x17 };
struct RKSysScrollInfo {
    uint32_t cbSize;
    uint32_t fMask;
    int32_t nMin;
    int32_t nMax;
    uint32_t nPage;
    int32_t nPos;
    int32_t nTrackPos;
};
static_assert(sizeof(RKSysScrollInfo) == 28, "SCROLLINFO is 28 bytes");

// PeekMessage, MsgWaitForMultipleObjects, GetQueueStatus.
enum : uint32_t { RK_PM_NOREMOVE = 0, RK_PM_REMOVE = 1, RK_PM_NOYIELD = 2 };
enum : uint32_t {
    RK_QS_KEY = 0x0001, RK_QS_MOUSEMOVE = 0x0002, RK_QS_MOUSEBUTTON = 0x0004, RK_QS_POSTMESSAGE = 0x0008,
    RK_QS_TIMER = 0x0010, RK_QS_PAINT = 0x0020, RK_QS_SENDMESSAGE = 0x0040, RK_QS_HOTKEY = 0x0080,
    RK_QS_MOUSE = 0x0006, RK_QS_INPUT = 0x0007, RK_QS_ALLEVENTS = 0x00BF, RK_QS_ALLINPUT = 0x00FF,
};
constexpr uint32_t RK_WAIT_OBJECT_0 = 0, RK_WAIT_TIMEOUT = 258, RK_WAIT_FAILED = 0xFFFFFFFFu;

// InvalidateRect / RedrawWindow / ScrollWindowEx.
enum : uint32_t {
    RK_RDW_INVALIDATE = 0x0001, RK_RDW_ERASE = 0x0004, RK_RDW_VALIDATE = 0x0008, RK_RDW_ALLCHILDREN = 0x0080,
    RK_RDW_UPDATENOW = 0x0100, RK_RDW_ERASENOW = 0x0200,
};
enum : uint32_t { RK_SW_SCROLLCHILDREN = 0x0001, RK_SW_INVALIDATE = 0x0002, RK_SW_ERASE = 0x0004 };

// GetSystemMetrics.
enum : int32_t {
    RK_SM_CXSCREEN = 0, RK_SM_CYSCREEN = 1, RK_SM_CXVSCROLL = 2, RK_SM_CYHSCROLL = 3, RK_SM_CYCAPTION = 4,
    RK_SM_CXBORDER = 5, RK_SM_CYBORDER = 6, RK_SM_CXDLGFRAME = 7, RK_SM_CYDLGFRAME = 8, RK_SM_CYVTHUMB = 9,
    RK_SM_CXHTHUMB = 10, RK_SM_CXICON = 11, RK_SM_CYICON = 12, RK_SM_CXCURSOR = 13, RK_SM_CYCURSOR = 14,
    RK_SM_CYMENU = 15, RK_SM_CXFULLSCREEN = 16, RK_SM_CYFULLSCREEN = 17, RK_SM_CYVSCROLL = 20,
    RK_SM_CXHSCROLL = 21, RK_SM_SWAPBUTTON = 23, RK_SM_CXMIN = 28, RK_SM_CYMIN = 29, RK_SM_CXSIZE = 30,
    RK_SM_CYSIZE = 31, RK_SM_CXFRAME = 32, RK_SM_CYFRAME = 33, RK_SM_CXDOUBLECLK = 36, RK_SM_CYDOUBLECLK = 37,
    RK_SM_CXEDGE = 45, RK_SM_CYEDGE = 46, RK_SM_CXMAXIMIZED = 61, RK_SM_CYMAXIMIZED = 62, RK_SM_MOUSEWHEELPRESENT = 75,
    RK_SM_XVIRTUALSCREEN = 76, RK_SM_YVIRTUALSCREEN = 77, RK_SM_CXVIRTUALSCREEN = 78, RK_SM_CYVIRTUALSCREEN = 79,
    RK_SM_CMONITORS = 80,
};

// Virtual-key codes the layer itself refers to.
enum : int32_t {
    RK_VK_LBUTTON = 0x01, RK_VK_RBUTTON = 0x02, RK_VK_MBUTTON = 0x04, RK_VK_BACK = 0x08, RK_VK_TAB = 0x09,
    RK_VK_RETURN = 0x0D, RK_VK_SHIFT = 0x10, RK_VK_CONTROL = 0x11, RK_VK_MENU = 0x12, RK_VK_PAUSE = 0x13,
    RK_VK_CAPITAL = 0x14, RK_VK_ESCAPE = 0x1B, RK_VK_SPACE = 0x20, RK_VK_PRIOR = 0x21, RK_VK_NEXT = 0x22,
    RK_VK_END = 0x23, RK_VK_HOME = 0x24, RK_VK_LEFT = 0x25, RK_VK_UP = 0x26, RK_VK_RIGHT = 0x27, RK_VK_DOWN = 0x28,
    RK_VK_INSERT = 0x2D, RK_VK_DELETE = 0x2E, RK_VK_LWIN = 0x5B, RK_VK_RWIN = 0x5C, RK_VK_APPS = 0x5D,
    RK_VK_NUMPAD0 = 0x60, RK_VK_MULTIPLY = 0x6A, RK_VK_ADD = 0x6B, RK_VK_SUBTRACT = 0x6D, RK_VK_DECIMAL = 0x6E,
    RK_VK_DIVIDE = 0x6F, RK_VK_F1 = 0x70, RK_VK_F10 = 0x79, RK_VK_F12 = 0x7B, RK_VK_F24 = 0x87,
    RK_VK_NUMLOCK = 0x90, RK_VK_SCROLL = 0x91, RK_VK_LSHIFT = 0xA0, RK_VK_RSHIFT = 0xA1, RK_VK_LCONTROL = 0xA2,
    RK_VK_RCONTROL = 0xA3, RK_VK_LMENU = 0xA4, RK_VK_RMENU = 0xA5,
};

// System cursors (LoadCursor ids).
enum : uint32_t {
    RK_IDC_ARROW = 0x7F00, RK_IDC_IBEAM = 0x7F01, RK_IDC_WAIT = 0x7F02, RK_IDC_CROSS = 0x7F03, RK_IDC_UPARROW = 0x7F04,
    RK_IDC_SIZENWSE = 0x7F82, RK_IDC_SIZENESW = 0x7F83, RK_IDC_SIZEWE = 0x7F84, RK_IDC_SIZENS = 0x7F85,
    RK_IDC_SIZEALL = 0x7F86, RK_IDC_NO = 0x7F88, RK_IDC_HAND = 0x7F89, RK_IDC_APPSTARTING = 0x7F8A, RK_IDC_HELP = 0x7F8B,
};

// Clipboard formats.
enum : uint32_t { RK_CF_TEXT = 1, RK_CF_BITMAP = 2, RK_CF_DIB = 8, RK_CF_UNICODETEXT = 13 };

// GetVersionEx.
struct RKSysOSVersionInfo {
    uint32_t dwOSVersionInfoSize;
    uint32_t dwMajorVersion;
    uint32_t dwMinorVersion;
    uint32_t dwBuildNumber;
    uint32_t dwPlatformId;
    char szCSDVersion[128];
};
static_assert(sizeof(RKSysOSVersionInfo) == 148, "OSVERSIONINFOA is 148 bytes");
constexpr uint32_t RK_VER_PLATFORM_WIN32_NT = 2;
