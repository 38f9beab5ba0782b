#pragma once
// The closing dialog of an uninstall run: the result message, and when files
// were not removed a details list of them and the error log they can be
// saved as.
#include <cstdint>
#include <ctime>
#include <string>

#include "rklib2/RKUtil2/RKString.h"
#include "uninstaller/RKAPIDialog.h"
#include "uninstaller/RKUninstallFailureList.h"

class RKFinishedDialog : public RKAPIDialog {
public:
    static constexpr int32_t kTemplateId = 102;
    static constexpr int32_t kDetailsId = 1000, kMessageId = 1001, kListId = 1002, kSaveId = 1003,
                             kSavedTextId = 1005;

    // The list is not owned and must outlive the dialog.
    RKFinishedDialog(RKSysHWND owner, const RKUninstallFailureList* failures, const RKString& productName);
    virtual ~RKFinishedDialog();

    void SetMessage(const RKString& message) { m_message = message; }
    const RKString& GetSaveConfirmation() const { return m_saveConfirmation; }
    bool IsExpanded() const { return m_expanded; }

    void OnInitDialog() override;
    void OnCommand(uint16_t id, RKSysLPARAM lParam) override;
    // Asks for a name and writes the error log; true when it was written whole.
    bool SaveLog();

    // The log's time text: "Thu Jan 14 09:05:03 2016\n", English names, two-digit day.
    static std::string FormatLogTime(const std::tm& local);
    // The clock the log reads (seconds since 1970); tests fix it.
    using Clock = int64_t (*)();
    static void SetClock(Clock clock);

private:
    bool WriteLog(const char* path);

    int32_t m_collapsedWidth = 0;
    int32_t m_collapsedHeight = 0;
    int32_t m_fullWidth = 0;
    int32_t m_fullHeight = 0;
    bool m_expanded = false;
    RKString m_message;
    RKString m_productName;
    RKString m_firstColumnTitle;
    RKString m_secondColumnTitle;
    RKString m_saveConfirmation;
    const RKUninstallFailureList* m_failures;
};
