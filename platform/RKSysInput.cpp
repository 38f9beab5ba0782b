#include "platform/RKSysInput.h"
#include "platform/RKSysKeyboardHook.h"

#include <SDL_scancode.h>

#include <cstdlib>
#include <mutex>

#include "platform/RKSysClock.h"
#include "platform/RKSysDisplayBackend.h"
#include "platform/RKSysKeyState.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindow.h"

namespace RKSysInputImpl {

struct InpKeyEntry {
    int32_t scancode;  // SDL_Scancode
    int32_t vk;        // virtual key in messages
    int32_t sided;     // sided virtual key (0: same)
    uint32_t pcScan;   // PC set-1 scan code
    bool extended;
};

// The one table between SDL's keys and the system's.
const InpKeyEntry kInpKeys[] = {
    {SDL_SCANCODE_A, 'A', 0, 0x1E, false}, {SDL_SCANCODE_B, 'B', 0, 0x30, false}, {SDL_SCANCODE_C, 'C', 0, 0x2E, false},
    {SDL_SCANCODE_D, 'D', 0, 0x20, false}, {SDL_SCANCODE_E, 'E', 0, 0x12, false}, {SDL_SCANCODE_F, 'F', 0, 0x21, false},
    {SDL_SCANCODE_G, 'G', 0, 0x22, false}, {SDL_SCANCODE_H, 'H', 0, 0x23, false}, {SDL_SCANCODE_I, 'I', 0, 0x17, false},
    {SDL_SCANCODE_J, 'J', 0, 0x24, false}, {SDL_SCANCODE_K, 'K', 0, 0x25, false}, {SDL_SCANCODE_L, 'L', 0, 0x26, false},
    {SDL_SCANCODE_M, 'M', 0, 0x32, false}, {SDL_SCANCODE_N, 'N', 0, 0x31, false}, {SDL_SCANCODE_O, 'O', 0, 0x18, false},
    {SDL_SCANCODE_P, 'P', 0, 0x19, false}, {SDL_SCANCODE_Q, 'Q', 0, 0x10, false}, {SDL_SCANCODE_R, 'R', 0, 0x13, false},
    {SDL_SCANCODE_S, 'S', 0, 0x1F, false}, {SDL_SCANCODE_T, 'T', 0, 0x14, false}, {SDL_SCANCODE_U, 'U', 0, 0x16, false},
    {SDL_SCANCODE_V, 'V', 0, 0x2F, false}, {SDL_SCANCODE_W, 'W', 0, 0x11, false}, {SDL_SCANCODE_X, 'X', 0, 0x2D, false},
    {SDL_SCANCODE_Y, 'Y', 0, 0x15, false}, {SDL_SCANCODE_Z, 'Z', 0, 0x2C, false},
    {SDL_SCANCODE_1, '1', 0, 0x02, false}, {SDL_SCANCODE_2, '2', 0, 0x03, false}, {SDL_SCANCODE_3, '3', 0, 0x04, false},
    {SDL_SCANCODE_4, '4', 0, 0x05, false}, {SDL_SCANCODE_5, '5', 0, 0x06, false}, {SDL_SCANCODE_6, '6', 0, 0x07, false},
    {SDL_SCANCODE_7, '7', 0, 0x08, false}, {SDL_SCANCODE_8, '8', 0, 0x09, false}, {SDL_SCANCODE_9, '9', 0, 0x0A, false},
    {SDL_SCANCODE_0, '0', 0, 0x0B, false},
    {SDL_SCANCODE_RETURN, 0x0D, 0, 0x1C, false}, {SDL_SCANCODE_ESCAPE, 0x1B, 0, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, 0x08, 0, 0x0E, false}, {SDL_SCANCODE_TAB, 0x09, 0, 0x0F, false},
    {SDL_SCANCODE_SPACE, 0x20, 0, 0x39, false}, {SDL_SCANCODE_MINUS, 0xBD, 0, 0x0C, false},
    {SDL_SCANCODE_EQUALS, 0xBB, 0, 0x0D, false}, {SDL_SCANCODE_LEFTBRACKET, 0xDB, 0, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD, 0, 0x1B, false}, {SDL_SCANCODE_BACKSLASH, 0xDC, 0, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, 0xDC, 0, 0x2B, false}, {SDL_SCANCODE_SEMICOLON, 0xBA, 0, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, 0xDE, 0, 0x28, false}, {SDL_SCANCODE_GRAVE, 0xC0, 0, 0x29, false},
    {SDL_SCANCODE_COMMA, 0xBC, 0, 0x33, false}, {SDL_SCANCODE_PERIOD, 0xBE, 0, 0x34, false},
    {SDL_SCANCODE_SLASH, 0xBF, 0, 0x35, false}, {SDL_SCANCODE_CAPSLOCK, 0x14, 0, 0x3A, false},
    {SDL_SCANCODE_F1, 0x70, 0, 0x3B, false}, {SDL_SCANCODE_F2, 0x71, 0, 0x3C, false}, {SDL_SCANCODE_F3, 0x72, 0, 0x3D, false},
    {SDL_SCANCODE_F4, 0x73, 0, 0x3E, false}, {SDL_SCANCODE_F5, 0x74, 0, 0x3F, false}, {SDL_SCANCODE_F6, 0x75, 0, 0x40, false},
    {SDL_SCANCODE_F7, 0x76, 0, 0x41, false}, {SDL_SCANCODE_F8, 0x77, 0, 0x42, false}, {SDL_SCANCODE_F9, 0x78, 0, 0x43, false},
    {SDL_SCANCODE_F10, 0x79, 0, 0x44, false}, {SDL_SCANCODE_F11, 0x7A, 0, 0x57, false}, {SDL_SCANCODE_F12, 0x7B, 0, 0x58, false},
    {SDL_SCANCODE_F13, 0x7C, 0, 0x64, false}, {SDL_SCANCODE_F14, 0x7D, 0, 0x65, false}, {SDL_SCANCODE_F15, 0x7E, 0, 0x66, false},
    {SDL_SCANCODE_F16, 0x7F, 0, 0x67, false}, {SDL_SCANCODE_F17, 0x80, 0, 0x68, false}, {SDL_SCANCODE_F18, 0x81, 0, 0x69, false},
    {SDL_SCANCODE_F19, 0x82, 0, 0x6A, false}, {SDL_SCANCODE_F20, 0x83, 0, 0x6B, false}, {SDL_SCANCODE_F21, 0x84, 0, 0x6C, false},
    {SDL_SCANCODE_F22, 0x85, 0, 0x6D, false}, {SDL_SCANCODE_F23, 0x86, 0, 0x6E, false}, {SDL_SCANCODE_F24, 0x87, 0, 0x76, false},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C, 0, 0x37, true}, {SDL_SCANCODE_SCROLLLOCK, 0x91, 0, 0x46, false},
    {SDL_SCANCODE_PAUSE, 0x13, 0, 0x45, false}, {SDL_SCANCODE_INSERT, 0x2D, 0, 0x52, true},
    {SDL_SCANCODE_HOME, 0x24, 0, 0x47, true}, {SDL_SCANCODE_PAGEUP, 0x21, 0, 0x49, true},
    {SDL_SCANCODE_DELETE, 0x2E, 0, 0x53, true}, {SDL_SCANCODE_END, 0x23, 0, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, 0x22, 0, 0x51, true}, {SDL_SCANCODE_RIGHT, 0x27, 0, 0x4D, true},
    {SDL_SCANCODE_LEFT, 0x25, 0, 0x4B, true}, {SDL_SCANCODE_DOWN, 0x28, 0, 0x50, true}, {SDL_SCANCODE_UP, 0x26, 0, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90, 0, 0x45, true}, {SDL_SCANCODE_KP_DIVIDE, 0x6F, 0, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A, 0, 0x37, false}, {SDL_SCANCODE_KP_MINUS, 0x6D, 0, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, 0x6B, 0, 0x4E, false}, {SDL_SCANCODE_KP_ENTER, 0x0D, 0, 0x1C, true},
    {SDL_SCANCODE_KP_1, 0x61, 0, 0x4F, false}, {SDL_SCANCODE_KP_2, 0x62, 0, 0x50, false}, {SDL_SCANCODE_KP_3, 0x63, 0, 0x51, false},
    {SDL_SCANCODE_KP_4, 0x64, 0, 0x4B, false}, {SDL_SCANCODE_KP_5, 0x65, 0, 0x4C, false}, {SDL_SCANCODE_KP_6, 0x66, 0, 0x4D, false},
    {SDL_SCANCODE_KP_7, 0x67, 0, 0x47, false}, {SDL_SCANCODE_KP_8, 0x68, 0, 0x48, false}, {SDL_SCANCODE_KP_9, 0x69, 0, 0x49, false},
    {SDL_SCANCODE_KP_0, 0x60, 0, 0x52, false}, {SDL_SCANCODE_KP_PERIOD, 0x6E, 0, 0x53, false},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2, 0, 0x56, false}, {SDL_SCANCODE_APPLICATION, 0x5D, 0, 0x5D, true},
    {SDL_SCANCODE_LCTRL, 0x11, 0xA2, 0x1D, false}, {SDL_SCANCODE_LSHIFT, 0x10, 0xA0, 0x2A, false},
    {SDL_SCANCODE_LALT, 0x12, 0xA4, 0x38, false}, {SDL_SCANCODE_LGUI, 0x5B, 0, 0x5B, true},
    {SDL_SCANCODE_RCTRL, 0x11, 0xA3, 0x1D, true}, {SDL_SCANCODE_RSHIFT, 0x10, 0xA1, 0x36, false},
    {SDL_SCANCODE_RALT, 0x12, 0xA5, 0x38, true}, {SDL_SCANCODE_RGUI, 0x5C, 0, 0x5C, true},
};

// Numeric pad keys without Num Lock: the navigation keys.
int32_t InpNavigationOf(int32_t vk)
{
    switch (vk) {
    case 0x60: return 0x2D;
    case 0x61: return 0x23;
    case 0x62: return 0x28;
    case 0x63: return 0x22;
    case 0x64: return 0x25;
    case 0x65: return 0x0C;
    case 0x66: return 0x27;
    case 0x67: return 0x24;
    case 0x68: return 0x26;
    case 0x69: return 0x21;
    case 0x6E: return 0x2E;
    default: return vk;
    }
}

std::mutex g_inpLock;
RKSysPoint g_inpCursor{0, 0};
bool g_inpButtons[3] = {false, false, false};
struct InpLastClick {
    RKSysHWND hwnd = 0;
    int32_t button = -1;
    uint64_t time = 0;
    RKSysPoint at{0, 0};
} g_inpLast;

const uint32_t kInpDown[3] = {RK_WM_LBUTTONDOWN, RK_WM_RBUTTONDOWN, RK_WM_MBUTTONDOWN};
const uint32_t kInpUp[3] = {RK_WM_LBUTTONUP, RK_WM_RBUTTONUP, RK_WM_MBUTTONUP};
const uint32_t kInpDbl[3] = {RK_WM_LBUTTONDBLCLK, RK_WM_RBUTTONDBLCLK, RK_WM_MBUTTONDBLCLK};
const int32_t kInpButtonKeys[3] = {RK_VK_LBUTTON, RK_VK_RBUTTON, RK_VK_MBUTTON};

// The window a mouse event at a screen point goes to, with its hit code.
RKSysHWND InpTarget(RKSysPoint screen, int32_t& hit)
{
    RKSysHWND capture = RKSysGetCapture();
    if (capture) {
        hit = RK_HTCLIENT;
        return capture;
    }
    RKSysHWND h = RKSysWindowFromPoint(screen);
    while (h) {
        hit = static_cast<int32_t>(RKSysSendMessage(h, RK_WM_NCHITTEST, 0, RKSysMakePointParam(screen.x, screen.y)));
        if (hit != RK_HTTRANSPARENT)
            break;
        h = RKSysGetWindow(h, RK_GW_HWNDNEXT) ? RKSysGetWindow(h, RK_GW_HWNDNEXT) : RKSysGetParent(h);
    }
    // Disabled windows take no mouse input.
    if (h && !RKSysIsWindowEnabled(h))
        return 0;
    return h;
}

void InpPostMouse(RKSysHWND h, int32_t hit, uint32_t clientMessage, RKSysPoint screen, uint32_t kind)
{
    if (hit == RK_HTCLIENT) {
        RKSysPoint c = screen;
        RKSysScreenToClient(h, c);
        RKSysPostInputMessage(h, clientMessage, RKSysInput::GetMouseKeyFlags(), RKSysMakePointParam(c.x, c.y), kind);
    } else {
        // Non-client forms: WM_NCMOUSEMOVE = WM_MOUSEMOVE - 0x160 and so on.
        RKSysPostInputMessage(h, clientMessage - (RK_WM_MOUSEMOVE - RK_WM_NCMOUSEMOVE), static_cast<RKSysWPARAM>(hit),
                              RKSysMakePointParam(screen.x, screen.y), kind);
    }
}

} // namespace RKSysInputImpl

using namespace RKSysInputImpl;

int32_t RKSysInput::VirtualKeyFromScancode(int32_t sdlScancode, int32_t* sidedKey)
{
    for (const auto& k : kInpKeys) {
        if (k.scancode != sdlScancode)
            continue;
        if (sidedKey)
            *sidedKey = k.sided;
        int32_t vk = k.vk;
        if (vk >= 0x60 && vk <= 0x6E && vk != 0x6A && vk != 0x6B && vk != 0x6D && vk != 0x6F && !RKSysIsKeyToggled(RK_VK_NUMLOCK))
            vk = InpNavigationOf(vk);
        return vk;
    }
    if (sidedKey)
        *sidedKey = 0;
    return 0;
}

int32_t RKSysInput::ScancodeFromVirtualKey(int32_t virtualKey)
{
    for (const auto& k : kInpKeys)
        if (k.vk == virtualKey || (k.sided && k.sided == virtualKey))
            return k.scancode;
    return -1;
}

bool RKSysInput::ScanCodeOf(int32_t virtualKey, uint32_t& scanCode, bool& extended)
{
    for (const auto& k : kInpKeys) {
        if (k.vk == virtualKey || (k.sided && k.sided == virtualKey)) {
            scanCode = k.pcScan;
            extended = k.extended;
            return true;
        }
    }
    scanCode = 0;
    extended = false;
    return false;
}

RKSysLPARAM RKSysInput::MakeKeyLParam(int32_t virtualKey, bool up, bool previouslyDown, bool alt, uint32_t repeat)
{
    uint32_t scan;
    bool extended;
    ScanCodeOf(virtualKey, scan, extended);
    uint32_t l = (repeat & 0xFFFFu) | ((scan & 0xFFu) << 16);
    if (extended)
        l |= 1u << 24;
    if (alt)
        l |= 1u << 29;
    if (previouslyDown)
        l |= 1u << 30;
    if (up)
        l |= 1u << 31;
    // The packed word is 32 bits wide, as the procedures read it.
    return static_cast<RKSysLPARAM>(l);
}

int32_t RKSysInput::ControlCharOf(int32_t virtualKey)
{
    // The state as of the key's message, not as the keyboard is now: Ctrl
    // may be let go before a busy thread reads the key it held down.
    bool ctrl = RKSysGetKeyState(RK_VK_CONTROL) < 0, alt = RKSysGetKeyState(RK_VK_MENU) < 0;
    switch (virtualKey) {
    case RK_VK_RETURN:
        return ctrl ? 0x0A : 0x0D;
    case RK_VK_BACK:
        return ctrl ? 0x7F : 0x08;
    case RK_VK_TAB:
        return 0x09;
    case RK_VK_ESCAPE:
        return 0x1B;
    default:
        break;
    }
    if (ctrl && !alt && virtualKey >= 'A' && virtualKey <= 'Z')
        return virtualKey - 'A' + 1;
    return -1;
}

void RKSysInput::MouseMove(int32_t x, int32_t y)
{
    {
        std::lock_guard<std::mutex> guard(g_inpLock);
        g_inpCursor = RKSysPoint{x, y};
    }
    int32_t hit = RK_HTNOWHERE;
    RKSysHWND h = InpTarget(RKSysPoint{x, y}, hit);
    if (!h)
        return;
    if (!RKSysGetCapture())
        RKSysSendMessage(h, RK_WM_SETCURSOR, h, static_cast<RKSysLPARAM>(RKSysMakeLong(static_cast<uint32_t>(hit), RK_WM_MOUSEMOVE)));
    InpPostMouse(h, hit, RK_WM_MOUSEMOVE, RKSysPoint{x, y}, RK_QS_MOUSEMOVE);
}

void RKSysInput::MouseButton(Button button, bool down, int32_t x, int32_t y)
{
    if (button < Left || button > Middle)
        return;
    RKSysPoint at{x, y};
    {
        std::lock_guard<std::mutex> guard(g_inpLock);
        g_inpCursor = at;
        g_inpButtons[button] = down;
    }
    RKSysSetKeyState(kInpButtonKeys[button], down);
    int32_t hit = RK_HTNOWHERE;
    RKSysHWND h = InpTarget(at, hit);
    if (!h)
        return;
    uint32_t message = down ? kInpDown[button] : kInpUp[button];
    if (down) {
        RKSysHWND top = RKSysGetTopLevel(h);
        if (top && top != RKSysGetActiveWindow())
            RKSysSetActiveWindow(top);
        uint64_t now = RKSysGetTickCount64();
        uint32_t classStyle = 0;
        RKSysWindowAccess::WithState(h, [&](RKSysWindow& w) { classStyle = w.classStyle; });
        std::lock_guard<std::mutex> guard(g_inpLock);
        int32_t slack = RKSysGetSystemMetrics(RK_SM_CXDOUBLECLK) / 2;
        bool dbl = (classStyle & RK_CS_DBLCLKS) && g_inpLast.hwnd == h && g_inpLast.button == button &&
                   now - g_inpLast.time <= RKSysGetDoubleClickTime() && std::abs(g_inpLast.at.x - x) <= slack &&
                   std::abs(g_inpLast.at.y - y) <= slack;
        if (dbl) {
            message = kInpDbl[button];
            g_inpLast = InpLastClick{};
        } else {
            g_inpLast = InpLastClick{h, button, now, at};
        }
    }
    InpPostMouse(h, hit, message, at, RK_QS_MOUSEBUTTON);
}

void RKSysInput::MouseWheel(int32_t delta, int32_t x, int32_t y)
{
    {
        std::lock_guard<std::mutex> guard(g_inpLock);
        g_inpCursor = RKSysPoint{x, y};
    }
    RKSysHWND h = RKSysGetFocus();
    if (!h) {
        int32_t hit;
        h = InpTarget(RKSysPoint{x, y}, hit);
    }
    if (!h)
        return;
    RKSysWPARAM w = RKSysMakeLong(GetMouseKeyFlags(), static_cast<uint16_t>(RKSysSaturate16(delta)));
    RKSysPostInputMessage(h, RK_WM_MOUSEWHEEL, w, RKSysMakePointParam(x, y), RK_QS_MOUSEBUTTON);
}

void RKSysInput::Key(int32_t virtualKey, bool down, int32_t sidedKey, bool repeat)
{
    if (virtualKey <= 0 || virtualKey > 255)
        return;
    // Low-level hooks see the key first; a swallowed one leaves no trace.
    if (RKSysRunKeyboardHooks(virtualKey, down, RKSysIsKeyDown(RK_VK_MENU)))
        return;
    bool previously = RKSysIsKeyDown(virtualKey);
    if (sidedKey) {
        RKSysSetKeyState(sidedKey, down);
        // The generic code is down while either side is.
        int32_t other = (sidedKey & 1) ? sidedKey - 1 : sidedKey + 1;
        RKSysSetKeyState(virtualKey, down || RKSysIsKeyDown(other));
    } else {
        RKSysSetKeyState(virtualKey, down);
    }
    (void)repeat;
    bool alt = RKSysIsKeyDown(RK_VK_MENU);
    bool ctrl = RKSysIsKeyDown(RK_VK_CONTROL);
    RKSysHWND h = RKSysGetFocus();
    bool system = (alt && !ctrl) || virtualKey == RK_VK_F10 || (virtualKey == RK_VK_MENU);
    if (!h) {
        // Without a focus the active window gets the keys as system keys.
        h = RKSysGetActiveWindow();
        system = true;
    }
    if (!h)
        return;
    uint32_t message = down ? (system ? RK_WM_SYSKEYDOWN : RK_WM_KEYDOWN) : (system ? RK_WM_SYSKEYUP : RK_WM_KEYUP);
    bool context = alt && !(virtualKey == RK_VK_MENU && !down);
    RKSysPostInputMessage(h, message, static_cast<RKSysWPARAM>(virtualKey),
                          MakeKeyLParam(sidedKey ? sidedKey : virtualKey, !down, down ? previously : true, context), RK_QS_KEY);
}

void RKSysInput::Text(std::string_view ansi)
{
    RKSysHWND h = RKSysGetFocus();
    if (!h)
        h = RKSysGetActiveWindow();
    if (!h)
        return;
    for (unsigned char c : ansi)
        RKSysPostInputMessage(h, RK_WM_CHAR, c, 1, RK_QS_KEY);
}

RKSysPoint RKSysInput::GetCursorPos()
{
    std::lock_guard<std::mutex> guard(g_inpLock);
    return g_inpCursor;
}

bool RKSysInput::SetCursorPos(int32_t x, int32_t y)
{
    RKSysGetDisplayBackend().WarpCursor(x, y);
    MouseMove(x, y);
    return true;
}

uint32_t RKSysInput::GetMouseKeyFlags()
{
    uint32_t flags = 0;
    {
        std::lock_guard<std::mutex> guard(g_inpLock);
        if (g_inpButtons[Left])
            flags |= RK_MK_LBUTTON;
        if (g_inpButtons[Right])
            flags |= RK_MK_RBUTTON;
        if (g_inpButtons[Middle])
            flags |= RK_MK_MBUTTON;
    }
    if (RKSysIsKeyDown(RK_VK_SHIFT))
        flags |= RK_MK_SHIFT;
    if (RKSysIsKeyDown(RK_VK_CONTROL))
        flags |= RK_MK_CONTROL;
    return flags;
}

void RKSysInput::Reset()
{
    std::lock_guard<std::mutex> guard(g_inpLock);
    g_inpCursor = RKSysPoint{0, 0};
    g_inpButtons[0] = g_inpButtons[1] = g_inpButtons[2] = false;
    g_inpLast = InpLastClick{};
}

bool RKSysGetCursorPos(RKSysPoint& point)
{
    point = RKSysInput::GetCursorPos();
    return true;
}

bool RKSysSetCursorPos(int32_t x, int32_t y)
{
    return RKSysInput::SetCursorPos(x, y);
}
