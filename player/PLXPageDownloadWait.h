#pragma once
// Waiting for a page of a remote publication: the download dialog shows the
// progress and the time left and lets the reader cancel, while the page's
// file arrives through the file layer.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/RKSysWindowDefs.h"
#include "rklib2/RKUtil2/RKString.h"

class RKDownloadProgressDialog;

// A page's file as it arrives.
class PLXPageDownloadSource {
public:
    virtual ~PLXPageDownloadSource() = default;
    // Where the page's data ends; 0 when the file cannot be opened.
    virtual uint32_t GetDownloadTotal() = 0;
    // What has arrived (-1 when unknown); done once the transfer has ended.
    virtual int32_t GetDownloadPosition(bool& done) = 0;
    virtual bool IsDownloaded() = 0;
};

// What the wait needs of the application.
class PLXPageDownloadHost {
public:
    virtual ~PLXPageDownloadHost() = default;
    // The outer window, else the main view's window.
    virtual RKSysHWND GetDownloadOwner() = 0;
    virtual uint32_t GetLoadStartTime() = 0;
    // The dialog the application keeps (at most one).
    virtual std::unique_ptr<RKDownloadProgressDialog>& GetDownloadDialog() = 0;
    // The main view while the dialog is shown: its flag, its cursor and its
    // pending updates; nothing without a main view.
    virtual void SetModalDialogShown(bool shown) = 0;
    // The publication's translation text.
    virtual RKString GetText(int32_t number) = 0;
};

class PLXPageDownloadWait {
public:
    // Translation texts of the estimate.
    enum : int32_t {
        kLeadText = 3678, kHoursText = 3679, kMinutesText = 3680, kSecondsText = 3681, kOneHourText = 3682,
        kOneMinuteText = 3683, kOneSecondText = 3684,
    };
    static constexpr uint32_t kRevealMs = 500, kPollMs = 100, kEstimateMs = 1000, kCoverRuleMs = 2000;

    // True when the page's file is complete; false when the reader
    // cancelled, the file cannot be opened or the transfer ended short.
    static bool Wait(PLXPageDownloadHost& host, PLXPageDownloadSource& page);

    // The byte scale (a power of 256) that keeps the range at or below
    // 16,384 steps, and that range.
    static void Scale(uint32_t total, uint32_t base, uint32_t& scale, uint32_t& range);
    // The status text for a number of seconds left.
    static RKString TimeLeftText(uint32_t seconds, const std::function<RKString(int32_t)>& text);
    // The progress bar position of an arrived position: 0 below the base or
    // when unknown.
    static int32_t ProgressPosition(int32_t position, uint32_t base, uint32_t scale);
};
