#include "platform/RKSysODBCDialogs.h"

#include <algorithm>
#include <vector>

#include "platform/RKSysDebug.h"
#include "platform/RKSysDialog.h"
#include "platform/RKSysDialogControls.h"
#include "platform/RKSysDialogTemplate.h"
#include "platform/RKSysListBox.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysODBC.h"

namespace RKSysODBCDialogsImpl {

char g_layerModule;
constexpr int32_t kLogin = 1, kPick = 2;
constexpr int32_t kUserField = 1001, kPasswordField = 1002, kSourceText = 1003, kSourceList = 1004;
const uint32_t kFrame = RK_WS_POPUP | RK_WS_CAPTION | RK_WS_SYSMENU | RK_DS_MODALFRAME | RK_DS_SETFONT | RK_DS_CENTER;

const RKSysDialogTemplate kLoginTemplate = {
    "Login", kFrame, 0, 0, 200, 86, "MS Sans Serif", 8,
    {
        {kSourceText, "Static", "", RK_SS_LEFT | RK_WS_VISIBLE, 7, 7, 186, 9},
        {-1, "Static", "User name:", RK_SS_LEFT | RK_WS_VISIBLE, 7, 23, 50, 9},
        {kUserField, "Edit", "", RK_ES_AUTOHSCROLL | RK_WS_BORDER | RK_WS_VISIBLE | RK_WS_TABSTOP, 60, 21, 133, 13},
        {-1, "Static", "Password:", RK_SS_LEFT | RK_WS_VISIBLE, 7, 41, 50, 9},
        {kPasswordField, "Edit", "",
         RK_ES_PASSWORD | RK_ES_AUTOHSCROLL | RK_WS_BORDER | RK_WS_VISIBLE | RK_WS_TABSTOP, 60, 39, 133, 13},
        {RK_IDOK, "Button", "OK", RK_BS_DEFPUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 86, 64, 50, 14},
        {RK_IDCANCEL, "Button", "Cancel", RK_BS_PUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 143, 64, 50, 14},
    },
};

const RKSysDialogTemplate kPickTemplate = {
    "Select Data Source", kFrame, 0, 0, 200, 130, "MS Sans Serif", 8,
    {
        {-1, "Static", "Data source:", RK_SS_LEFT | RK_WS_VISIBLE, 7, 7, 186, 9},
        {kSourceList, "ListBox", "", RK_LBS_NOTIFY | RK_WS_VSCROLL | RK_WS_BORDER | RK_WS_VISIBLE | RK_WS_TABSTOP, 7,
         18, 186, 86},
        {RK_IDOK, "Button", "OK", RK_BS_DEFPUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 86, 110, 50, 14},
        {RK_IDCANCEL, "Button", "Cancel", RK_BS_PUSHBUTTON | RK_WS_VISIBLE | RK_WS_TABSTOP, 143, 110, 50, 14},
    },
};

// The dialogs are modal: one at a time.
struct LoginState {
    std::string source, user, password;
};
LoginState* g_login = nullptr;
struct PickState {
    std::vector<std::string> names;
    std::string picked;
};
PickState* g_pick = nullptr;

RKSysLRESULT LoginProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM l)
{
    LoginState* state = g_login;
    if (!state)
        return 0;
    switch (m) {
    case RK_WM_INITDIALOG:
        RKSysSetWindowText(RKSysGetDlgItem(h, kSourceText), state->source.c_str());
        RKSysSetWindowText(RKSysGetDlgItem(h, kUserField), state->user.c_str());
        RKSysSetFocus(RKSysGetDlgItem(h, state->user.empty() ? kUserField : kPasswordField));
        return 0;
    case RK_WM_CHAR: {
        // Typing goes to the field with the focus, the user name's by default.
        RKSysHWND focus = RKSysGetFocus();
        if (focus != RKSysGetDlgItem(h, kUserField) && focus != RKSysGetDlgItem(h, kPasswordField))
            focus = RKSysGetDlgItem(h, state->user.empty() ? kUserField : kPasswordField);
        RKSysSendMessage(focus, RK_WM_CHAR, w, l);
        return 1;
    }
    case RK_WM_COMMAND:
        return RKSysDialogOkCancel(h, w, [&] {
            state->user = RKSysGetWindowText(RKSysGetDlgItem(h, kUserField));
            state->password = RKSysGetWindowText(RKSysGetDlgItem(h, kPasswordField));
            return true;
        });
    default:
        return 0;
    }
}

RKSysLRESULT PickProc(RKSysHWND h, uint32_t m, RKSysWPARAM w, RKSysLPARAM)
{
    PickState* state = g_pick;
    if (!state)
        return 0;
    RKSysHWND list = RKSysGetDlgItem(h, kSourceList);
    switch (m) {
    case RK_WM_INITDIALOG:
        for (const std::string& name : state->names)
            RKSysSendMessage(list, RK_LB_ADDSTRING, 0, reinterpret_cast<RKSysLPARAM>(name.c_str()));
        RKSysSendMessage(list, RK_LB_SETCURSEL, 0, 0);
        RKSysSetFocus(list);
        return 0;
    case RK_WM_COMMAND:
        return RKSysDialogOkCancel(h, w, [&] {
            const intptr_t at = intptr_t(RKSysSendMessage(list, RK_LB_GETCURSEL, 0, 0));
            if (at < 0 || size_t(at) >= state->names.size())
                return false;
            state->picked = state->names[size_t(at)];
            return true;
        });
    default:
        return 0;
    }
}

} // namespace RKSysODBCDialogsImpl

bool RKSysODBCAskLogin(RKSysHWND owner, const std::string& dataSource, std::string& user, std::string& password)
{
    using namespace RKSysODBCDialogsImpl;
    if (g_login)
        return false;
    RKSysRegisterDialogTemplate(&g_layerModule, kLogin, &kLoginTemplate);
    LoginState state{dataSource, user, std::string()};
    g_login = &state;
    const intptr_t result = RKSysDialogBoxParam(&g_layerModule, kLogin, owner, LoginProc, 0);
    g_login = nullptr;
    if (result != RK_IDOK) {
        std::fill(state.password.begin(), state.password.end(), '\0');
        return false;
    }
    user = state.user;
    password = state.password;
    std::fill(state.password.begin(), state.password.end(), '\0');
    return true;
}

bool RKSysODBCPickDataSource(RKSysHWND owner, std::string& name)
{
    using namespace RKSysODBCDialogsImpl;
    if (g_pick)
        return false;
    PickState state;
    state.names = RKSysODBCListDataSources();
    if (state.names.empty())
        return false;
    RKSysRegisterDialogTemplate(&g_layerModule, kPick, &kPickTemplate);
    g_pick = &state;
    const intptr_t result = RKSysDialogBoxParam(&g_layerModule, kPick, owner, PickProc, 0);
    g_pick = nullptr;
    if (result != RK_IDOK)
        return false;
    name = state.picked;
    return true;
}
