#include "uninstaller/RKFinishedDialog.h"

#include <cstdio>
#include <cstring>

#include "platform/RKSysClock.h"
#include "platform/RKSysFile.h"
#include "platform/RKSysListView.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysSaveFileDialog.h"
#include "platform/RKSysTimeZone.h"
#include "platform/RKSysWindow.h"
#include "uninstaller/RKUninstResources.h"

namespace RKFinishedDialogImpl {

int64_t SystemClock()
{
    int64_t seconds = 0;
    int32_t milliseconds = 0;
    RKSysGetSystemTimeSince1970(seconds, milliseconds);
    return seconds;
}

RKFinishedDialog::Clock g_clock = SystemClock;

// Formats into a 500-byte buffer as the log's pieces are; false when the
// piece does not fit (it would be cut).
bool FormatPiece(char (&buffer)[500], const char* format, const char* first, const char* second)
{
    int n = std::snprintf(buffer, sizeof buffer, format, first, second);
    return n >= 0 && static_cast<size_t>(n) < sizeof buffer;
}

} // namespace RKFinishedDialogImpl

RKFinishedDialog::RKFinishedDialog(RKSysHWND owner, const RKUninstallFailureList* failures,
                                   const RKString& productName)
    : RKAPIDialog(kTemplateId, owner), m_productName(productName), m_failures(failures)
{
}

RKFinishedDialog::~RKFinishedDialog()
{
    m_saveConfirmation.Empty();
    m_secondColumnTitle.Empty();
    m_firstColumnTitle.Empty();
    m_productName.Empty();
    m_message.Empty();
}

void RKFinishedDialog::SetClock(Clock clock)
{
    RKFinishedDialogImpl::g_clock = clock ? clock : RKFinishedDialogImpl::SystemClock;
}

std::string RKFinishedDialog::FormatLogTime(const std::tm& local)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d\n", kDays[(local.tm_wday % 7 + 7) % 7],
                  kMonths[(local.tm_mon % 12 + 12) % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    return text;
}

void RKFinishedDialog::OnInitDialog()
{
    RKSysInitCommonControls();
    RKSysRect window;
    RKSysGetWindowRect(m_hWnd, window);
    m_fullWidth = window.right - window.left;
    m_fullHeight = window.bottom - window.top;
    RKSysRect list;
    RKSysGetWindowRect(RKSysGetDlgItem(m_hWnd, kListId), list);
    m_collapsedWidth = m_fullWidth;
    m_collapsedHeight = list.top - window.top;
    m_expanded = false;

    RKSysSetWindowText(RKSysGetDlgItem(m_hWnd, kMessageId), m_message);
    RKString details(static_cast<uint32_t>(RK_UNINST_TEXT_DETAILS));
    RKString save(static_cast<uint32_t>(RK_UNINST_TEXT_SAVE));
    RKSysSetWindowText(RKSysGetDlgItem(m_hWnd, kDetailsId), details);
    RKSysSetWindowText(RKSysGetDlgItem(m_hWnd, kSaveId), save);

    RKSysHWND listView = RKSysGetDlgItem(m_hWnd, kListId);
    if (m_failures && m_failures->GetCount() > 0) {
        m_firstColumnTitle = "File";
        m_secondColumnTitle = "Error";
        RKSysLVColumnA column{RK_LVCF_TEXT, 0, 0, const_cast<char*>(static_cast<const char*>(m_firstColumnTitle)), 0, 0};
        RKSysSendMessage(listView, RK_LVM_INSERTCOLUMNA, 0, reinterpret_cast<RKSysLPARAM>(&column));
        column.pszText = const_cast<char*>(static_cast<const char*>(m_secondColumnTitle));
        RKSysSendMessage(listView, RK_LVM_INSERTCOLUMNA, 1, reinterpret_cast<RKSysLPARAM>(&column));
        int32_t n = 0;
        for (const auto* node = m_failures->GetHead(); node; node = node->next, ++n) {
            RKSysLVItemA item{};
            item.mask = RK_LVIF_TEXT;
            item.iItem = n;
            item.pszText = const_cast<char*>(static_cast<const char*>(node->element.GetFilePath()));
            RKSysSendMessage(listView, RK_LVM_INSERTITEMA, 0, reinterpret_cast<RKSysLPARAM>(&item));
            item.iSubItem = 1;
            item.pszText = const_cast<char*>(static_cast<const char*>(node->element.GetErrorText()));
            RKSysSendMessage(listView, RK_LVM_SETITEMTEXTA, static_cast<RKSysWPARAM>(n),
                             reinterpret_cast<RKSysLPARAM>(&item));
        }
        RKSysSendMessage(listView, RK_LVM_SETCOLUMNWIDTH, 0, RK_LVSCW_AUTOSIZE & 0xFFFF);
        RKSysSendMessage(listView, RK_LVM_SETCOLUMNWIDTH, 1, RK_LVSCW_AUTOSIZE_USEHEADER & 0xFFFF);
    } else {
        RKSysShowWindow(RKSysGetDlgItem(m_hWnd, kDetailsId), RK_SW_HIDE);
    }

    // Centred in its collapsed size on the monitor of its top-left corner.
    RKSysMonitorInfo info;
    RKSysRect area{0, 0, RKSysGetScreenWidth(), RKSysGetScreenHeight()};
    if (RKSysGetMonitorInfo(RKSysMonitorFromPoint(window.left, window.top), info))
        area = info.monitor;
    int32_t x = area.left + (area.right - area.left) / 2 - m_collapsedWidth / 2;
    int32_t y = area.top + (area.bottom - area.top) / 2 - m_collapsedHeight / 2;
    RKSysSetWindowPos(m_hWnd, 0, x, y, m_collapsedWidth, m_collapsedHeight, RK_SWP_NOZORDER);
}

void RKFinishedDialog::OnCommand(uint16_t id, RKSysLPARAM lParam)
{
    if (id == kDetailsId) {
        if (m_expanded)
            RKSysSetWindowPos(m_hWnd, 0, 0, 0, m_collapsedWidth, m_collapsedHeight, RK_SWP_NOMOVE | RK_SWP_NOZORDER);
        else
            RKSysSetWindowPos(m_hWnd, 0, 0, 0, m_fullWidth, m_fullHeight, RK_SWP_NOMOVE | RK_SWP_NOZORDER);
        m_expanded = !m_expanded;
        return;
    }
    if (id == kSaveId) {
        SaveLog();
        return;
    }
    RKAPIDialog::OnCommand(id, lParam);
}

bool RKFinishedDialog::SaveLog()
{
    char name[260] = {};
    char filter[100] = {};
    RKString filterText(static_cast<uint32_t>(RK_UNINST_TEXT_LOG_FILTER));
    std::strncpy(filter, filterText, sizeof filter - 2);
    for (char& c : filter)
        if (c == '|')
            c = '\0';
    RKSysOpenFileNameA ofn;
    ofn.lStructSize = 76;
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    ofn.flags = RK_OFN_OVERWRITEPROMPT;
    if (!RKSysGetSaveFileName(ofn))
        return false;
    if (!WriteLog(name))
        return false;
    m_saveConfirmation.FormatResource(RK_UNINST_TEXT_LOG_SAVED, name);
    RKSysSetWindowText(RKSysGetDlgItem(m_hWnd, kSavedTextId), m_saveConfirmation);
    return true;
}

bool RKFinishedDialog::WriteLog(const char* path)
{
    using namespace RKFinishedDialogImpl;
    RKSysFile file;
    if (!file.Create(path, RK_GENERIC_WRITE, 0, RK_CREATE_ALWAYS, RK_FILE_ATTRIBUTE_NORMAL))
        return false;
    time_t now = static_cast<time_t>(g_clock());
    std::tm local{};
    localtime_r(&now, &local);
    std::string written = FormatLogTime(local);

    bool complete = true;
    auto write = [&](const char* text) {
        uint32_t length = static_cast<uint32_t>(std::strlen(text));
        uint32_t done = 0;
        complete = complete && file.Write(text, length, &done) && done == length;
    };
    char buffer[500];
    RKString header(static_cast<uint32_t>(RK_UNINST_TEXT_LOG_HEADER));
    complete = FormatPiece(buffer, header, m_productName, written.c_str());
    if (complete)
        write(buffer);
    RKString line(static_cast<uint32_t>(RK_UNINST_TEXT_LOG_LINE));
    if (m_failures)
        for (const auto* node = m_failures->GetHead(); node && complete; node = node->next) {
            complete = FormatPiece(buffer, line, node->element.GetFilePath(), node->element.GetErrorText());
            if (complete)
                write(buffer);
        }
    complete = file.Close() && complete;
    return complete;
}
