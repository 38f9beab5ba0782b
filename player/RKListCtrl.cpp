#include "player/RKListCtrl.h"

#include "platform/RKSysListBox.h"
#include "platform/RKSysMessage.h"

bool RKListCtrl::AddString(const char* text)
{
    return RKSysSendMessage(m_window, RK_LB_ADDSTRING, 0, reinterpret_cast<RKSysLPARAM>(text)) != RK_LB_ERR;
}

bool RKListCtrl::DeleteString(int32_t index)
{
    return RKSysSendMessage(m_window, RK_LB_DELETESTRING, static_cast<RKSysWPARAM>(static_cast<uint32_t>(index)), 0) !=
           RK_LB_ERR;
}

bool RKListCtrl::ResetContent()
{
    return RKSysSendMessage(m_window, RK_LB_RESETCONTENT, 0, 0) != RK_LB_ERR;
}

int32_t RKListCtrl::GetFirstSelected()
{
    int32_t count = GetCount();
    for (int32_t i = 0; i < count; ++i) {
        RKSysLRESULT selected = RKSysSendMessage(m_window, RK_LB_GETSEL, static_cast<RKSysWPARAM>(i), 0);
        if (selected == RK_LB_ERR)
            return -1;
        if (selected != 0)
            return i;
    }
    return -1;
}

int32_t RKListCtrl::GetCount()
{
    return static_cast<int32_t>(RKSysSendMessage(m_window, RK_LB_GETCOUNT, 0, 0));
}
