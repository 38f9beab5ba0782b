#include "platform/RKSysDialog.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysControlSupport.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysModalLoop.h"
#include "platform/RKSysDialogControls.h"
#include "platform/RKSysIcon.h"
#include "platform/RKSysKeyState.h"
#include "platform/RKSysListBox.h"
#include "platform/RKSysListView.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysProgressBar.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"

namespace RKSysDialogImpl {

struct DialogState {
    RKSysDlgProc proc = nullptr;
    bool ended = false;
    intptr_t result = 0;
};

std::map<RKSysHWND, DialogState>& Dialogs()
{
    static std::map<RKSysHWND, DialogState> dialogs;
    return dialogs;
}

DialogState* Find(RKSysHWND h)
{
    auto found = Dialogs().find(h);
    return found == Dialogs().end() ? nullptr : &found->second;
}

int32_t ScaleX(int32_t units) { return (units * RK_DIALOG_BASE_X + 2) / 4; }
int32_t ScaleY(int32_t units) { return (units * RK_DIALOG_BASE_Y + 4) / 8; }

// The id of the default push button, IDOK without one.
int32_t DefaultId(RKSysHWND dialog)
{
    for (RKSysHWND child = RKSysGetWindow(dialog, RK_GW_CHILD); child; child = RKSysGetWindow(child, RK_GW_HWNDNEXT)) {
        uint32_t style = static_cast<uint32_t>(RKSysGetWindowLong(child, RK_GWL_STYLE));
        bool isButton = false;
        RKSysWindowAccess::With(child,
                                [&](RKSysWindow& w) { isButton = RKSysStrCmpNoCase(w.className.c_str(), "Button") == 0; });
        if (isButton && (style & 0x0F) == RK_BS_DEFPUSHBUTTON)
            return RKSysGetWindowLong(child, RK_GWL_ID);
    }
    return RK_IDOK;
}

void Command(RKSysHWND dialog, int32_t id)
{
    RKSysHWND control = RKSysGetDlgItem(dialog, id);
    RKSysSendMessage(dialog, RK_WM_COMMAND, static_cast<RKSysWPARAM>(static_cast<uint32_t>(id) & 0xFFFF),
                     static_cast<RKSysLPARAM>(control));
}

RKSysLRESULT DialogWindowProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    DialogState* state = Find(h);
    if (state && state->proc && m != RK_WM_NCDESTROY && state->proc(h, m, w, l))
        return 1;
    switch (m) {
    case RK_WM_PAINT: {
        RKSysPaintStruct ps;
        if (RKSysWindowDC* wdc = RKSysBeginPaint(h, ps)) {
            RKSysRect client;
            RKSysGetClientRect(h, client);
            wdc->FillSolid(client, RK_DIALOG_FACE_COLOR);
            RKSysEndPaint(h, ps);
        }
        return 0;
    }
    case RK_WM_KEYDOWN: {
        int32_t vk = static_cast<int32_t>(w);
        if (vk == RK_VK_RETURN)
            Command(h, DefaultId(h));
        else if (vk == RK_VK_ESCAPE)
            Command(h, RK_IDCANCEL);
        return 0;
    }
    case RK_WM_CLOSE:
        Command(h, RK_IDCANCEL);
        return 0;
    case RK_WM_NCDESTROY:
        if (state && state->proc)
            state->proc(h, m, w, l);
        Dialogs().erase(h);
        return RKSysDefWindowProc(h, m, w, l);
    default:
        return RKSysDefWindowProc(h, m, w, l);
    }
}

} // namespace RKSysDialogImpl

void RKSysRegisterDialogClasses()
{
    using namespace RKSysDialogImpl;
    RKSysRegisterDialogControlClasses();
    RKSysInitCommonControls();
    RKSysRegisterListBoxClass();
    RKSysRegisterProgressBarClass();
    RKSysWndClass wc;
    wc.className = "RKSysDialog";
    wc.proc = DialogWindowProc;
    wc.cbWndExtra = 12; // result, procedure, user slot at 8
    wc.background = RK_DIALOG_FACE_COLOR;
    RKSysRegisterClassOnce(wc);
}

void RKSysMapDialogRect(RKSysRect& rect)
{
    using namespace RKSysDialogImpl;
    rect = RKSysRect{ScaleX(rect.left), ScaleY(rect.top), ScaleX(rect.right), ScaleY(rect.bottom)};
}

bool RKSysIsDialog(RKSysHWND hwnd)
{
    return RKSysDialogImpl::Find(hwnd) != nullptr;
}

RKSysHWND RKSysCreateDialogParam(RKSysInstance module, int32_t templateId, RKSysHWND owner, RKSysDlgProc proc,
                                 RKSysLPARAM param)
{
    using namespace RKSysDialogImpl;
    const RKSysDialogTemplate* t = RKSysFindDialogTemplate(module, templateId);
    if (!t)
        return 0;
    RKSysRegisterDialogClasses();
    uint32_t style = t->style & ~RK_WS_VISIBLE & ~static_cast<uint32_t>(0xFFFF);
    RKSysRect frame{0, 0, ScaleX(t->cx), ScaleY(t->cy)};
    RKSysAdjustWindowRectEx(frame, style, false, t->exStyle);
    int32_t width = frame.right - frame.left, height = frame.bottom - frame.top;
    int32_t x = ScaleX(t->x), y = ScaleY(t->y);
    if (t->style & RK_DS_CENTER) {
        RKSysRect area{0, 0, RKSysGetScreenWidth(), RKSysGetScreenHeight()};
        RKSysMonitorInfo info;
        if (RKSysGetMonitorInfo(RKSysMonitorFromPoint(0, 0), info))
            area = info.work;
        x = area.left + (area.right - area.left - width) / 2;
        y = area.top + (area.bottom - area.top - height) / 2;
    }
    RKSysHWND top = owner ? RKSysGetTopLevel(owner) : 0;
    RKSysHWND dialog =
        RKSysCreateWindowEx(t->exStyle, "RKSysDialog", t->caption ? t->caption : "", style, x, y, width, height, top, 0);
    if (!dialog)
        return 0;
    Dialogs()[dialog].proc = proc;
    for (const RKSysDialogItemTemplate& item : t->items) {
        // Place and size are scaled apart, as the system's dialog manager does.
        RKSysHWND control = RKSysCreateWindowEx(item.exStyle, item.className, item.text ? item.text : "",
                                                item.style | RK_WS_CHILD, ScaleX(item.x), ScaleY(item.y),
                                                ScaleX(item.cx), ScaleY(item.cy), dialog, item.id);
        if (!control) {
            RKSysDestroyWindow(dialog);
            return 0;
        }
        // An icon static names its icon resource as "#id".
        if ((item.style & 0x0F) == RK_SS_ICON && item.text && item.text[0] == '#' &&
            item.className && strcasecmp(item.className, "Static") == 0)
            RKSysSendMessage(control, RK_STM_SETICON, RKSysLoadIcon(module, std::atoi(item.text + 1)), 0);
    }
    RKSysSendMessage(dialog, RK_WM_INITDIALOG, 0, param);
    if (!RKSysIsWindow(dialog))
        return 0;
    if (t->style & RK_WS_VISIBLE)
        RKSysShowWindow(dialog, RK_SW_SHOW);
    return dialog;
}

intptr_t RKSysDialogBoxParam(RKSysInstance module, int32_t templateId, RKSysHWND owner, RKSysDlgProc proc,
                             RKSysLPARAM param)
{
    using namespace RKSysDialogImpl;
    RKSysHWND top = owner ? RKSysGetTopLevel(owner) : 0;
    RKSysHWND dialog = RKSysCreateDialogParam(module, templateId, top, proc, param);
    if (!dialog)
        return -1;
    bool ownerWasEnabled = top && RKSysIsWindowEnabled(top);
    if (ownerWasEnabled)
        RKSysEnableWindow(top, false);
    if (DialogState* s = Find(dialog); s && !s->ended) {
        RKSysShowWindow(dialog, RK_SW_SHOW);
        // Focus a procedure gave one of the controls stays there.
        RKSysHWND focus = RKSysGetFocus();
        if (!focus || (focus != dialog && !RKSysIsChild(dialog, focus)))
            RKSysSetFocus(dialog);
    }
    RKSysMSG msg;
    RKSysMSG held{};
    bool quit = false;
    int32_t exitCode = 0;
    intptr_t result = RK_IDCANCEL;
    for (;;) {
        DialogState* s = Find(dialog);
        if (!s)
            break;
        if (s->ended) {
            result = s->result;
            break;
        }
        int32_t got = RKSysGetMessage(msg, 0, 0, 0);
        if (got <= 0) {
            quit = true;
            exitCode = static_cast<int32_t>(msg.wParam);
            break;
        }
        if (RKSysModalHoldsClose(msg, dialog)) {
            held = msg;
            break;
        }
        if (RKSysIsDialogMessage(dialog, msg))
            continue;
        RKSysTranslateMessage(msg);
        RKSysDispatchMessage(msg);
    }
    if (ownerWasEnabled && RKSysIsWindow(top))
        RKSysEnableWindow(top, true);
    if (RKSysIsWindow(dialog))
        RKSysDestroyWindow(dialog);
    if (top && RKSysIsWindow(top))
        RKSysSetActiveWindow(top);
    if (held.hwnd)
        RKSysPostMessage(held.hwnd, held.message, held.wParam, held.lParam);
    if (quit)
        RKSysPostQuitMessage(exitCode);
    return result;
}

bool RKSysEndDialog(RKSysHWND dialog, intptr_t result)
{
    using namespace RKSysDialogImpl;
    DialogState* s = Find(dialog);
    if (!s)
        return false;
    s->ended = true;
    s->result = result;
    RKSysShowWindow(dialog, RK_SW_HIDE);
    return true;
}

bool RKSysIsDialogMessage(RKSysHWND dialog, const RKSysMSG& msg)
{
    using namespace RKSysDialogImpl;
    if (!Find(dialog) || msg.message != RK_WM_KEYDOWN || !msg.hwnd || msg.hwnd == dialog ||
        !RKSysIsChild(dialog, msg.hwnd))
        return false;
    // Keys typed into a control: the dialog's own keys act for the dialog.
    int32_t vk = static_cast<int32_t>(msg.wParam);
    if (vk == RK_VK_RETURN) {
        Command(dialog, DefaultId(dialog));
        return true;
    }
    if (vk == RK_VK_ESCAPE) {
        Command(dialog, RK_IDCANCEL);
        return true;
    }
    if (vk == RK_VK_TAB) {
        std::vector<RKSysHWND> stops;
        for (RKSysHWND c = RKSysGetWindow(dialog, RK_GW_CHILD); c; c = RKSysGetWindow(c, RK_GW_HWNDNEXT)) {
            uint32_t style = static_cast<uint32_t>(RKSysGetWindowLong(c, RK_GWL_STYLE));
            if ((style & RK_WS_TABSTOP) && (style & RK_WS_VISIBLE) && RKSysIsWindowEnabled(c))
                stops.push_back(c);
        }
        // The layer lists children newest first; tab order is template order.
        std::reverse(stops.begin(), stops.end());
        if (stops.empty())
            return true;
        size_t at = 0;
        while (at < stops.size() && stops[at] != msg.hwnd)
            ++at;
        bool back = RKSysGetKeyState(RK_VK_SHIFT) < 0;
        size_t next = at == stops.size() ? 0 : back ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
        RKSysSetFocus(stops[next]);
        return true;
    }
    return false;
}

RKSysLRESULT RKSysDialogTypeIntoField(RKSysHWND dialog, int32_t field, bool& selected, RKSysWPARAM w, RKSysLPARAM l)
{
    if (selected && w >= 0x20)
        RKSysSetWindowText(RKSysGetDlgItem(dialog, field), "");
    selected = false;
    RKSysSendMessage(RKSysGetDlgItem(dialog, field), RK_WM_CHAR, w, l);
    return 1;
}
