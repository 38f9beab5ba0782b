#include "player/PLXPageDownloadWait.h"

#include <cstdio>
#include <cstring>

#include "platform/RKSysClock.h"
#include "platform/RKSysThread.h"
#include "platform/RKSysWindow.h"
#include "player/RKDownloadProgressDialog.h"

void PLXPageDownloadWait::Scale(uint32_t total, uint32_t base, uint32_t& scale, uint32_t& range)
{
    uint32_t span = total - base;
    uint64_t s = 1;
    while (span / s > 0x4000)
        s *= 256;
    scale = static_cast<uint32_t>(s);
    range = static_cast<uint32_t>(span / s);
}

int32_t PLXPageDownloadWait::ProgressPosition(int32_t position, uint32_t base, uint32_t scale)
{
    // An unknown position or one below the base shows nothing arrived.
    if (position < 0 || static_cast<uint32_t>(position) < base || scale == 0)
        return 0;
    return static_cast<int32_t>((static_cast<uint32_t>(position) - base) / scale);
}

RKString PLXPageDownloadWait::TimeLeftText(uint32_t seconds, const std::function<RKString(int32_t)>& text)
{
    char buffer[1024];
    buffer[0] = '\0';
    size_t used = 0;
    auto append = [&](const char* piece) {
        size_t n = std::strlen(piece);
        if (n > sizeof buffer - 1 - used)
            n = sizeof buffer - 1 - used;
        std::memcpy(buffer + used, piece, n);
        used += n;
        buffer[used] = '\0';
    };
    append(text(kLeadText).GetText());
    const uint32_t parts[3] = {seconds / 3600, seconds / 60 % 60, seconds % 60};
    const int32_t one[3] = {kOneHourText, kOneMinuteText, kOneSecondText};
    const int32_t many[3] = {kHoursText, kMinutesText, kSecondsText};
    for (int i = 0; i < 3; ++i) {
        if (parts[i] == 0)
            continue;
        if (parts[i] == 1) {
            append(text(one[i]).GetText());
            continue;
        }
        // The publication's format takes one number; any other conversion
        // in it is shown as written.
        RKString format = text(many[i]);
        std::string out;
        const char* f = format.GetText();
        bool numbered = false;
        for (size_t k = 0; f[k]; ++k) {
            if (f[k] == '%' && f[k + 1] == '%') {
                out += '%';
                ++k;
            } else if (f[k] == '%' && !numbered && (f[k + 1] == 'd' || f[k + 1] == 'u' || f[k + 1] == 'i')) {
                out += std::to_string(parts[i]);
                numbered = true;
                ++k;
            } else {
                out += f[k];
            }
        }
        append(out.c_str());
    }
    return RKString(buffer);
}

bool PLXPageDownloadWait::Wait(PLXPageDownloadHost& host, PLXPageDownloadSource& page)
{
    std::unique_ptr<RKDownloadProgressDialog>& dialog = host.GetDownloadDialog();
    dialog.reset();
    dialog = std::make_unique<RKDownloadProgressDialog>(host.GetDownloadOwner());
    RKDownloadProgressDialog* d = dialog.get();
    bool revealed = false;
    bool answer = true;
    if (d->Create()) {
        uint32_t start = RKSysTimeGetTime();
        bool ended = false;
        int32_t first = page.GetDownloadPosition(ended);
        uint32_t base = first < 0 ? 0u : static_cast<uint32_t>(first);
        uint32_t total = page.GetDownloadTotal();
        if (total == 0)
            return false; // the dialog stays until the next wait or the cover rule
        uint32_t scale = 1, range = 0;
        Scale(total, base, scale, range);
        d->SetProgressRange(0, static_cast<int32_t>(range));
        d->SetStatusText(RKString(""));
        uint32_t lastEstimate = RKSysTimeGetTime();
        while (!page.IsDownloaded()) {
            uint32_t now = RKSysTimeGetTime();
            if (now - host.GetLoadStartTime() < kCoverRuleMs || (!revealed && now - start > kRevealMs)) {
                d->Show(true);
                if (!revealed)
                    host.SetModalDialogShown(true);
                revealed = true;
            }
            if (d->IsCancelled()) {
                answer = false;
                break;
            }
            bool done = false;
            int32_t pos = page.GetDownloadPosition(done);
            if (done) {
                answer = page.IsDownloaded();
                break;
            }
            d->SetProgressPos(ProgressPosition(pos, base, scale));
            now = RKSysTimeGetTime();
            if (now != start && pos > 0 && static_cast<uint32_t>(pos) > base && now - lastEstimate > kEstimateMs) {
                lastEstimate = now;
                // Whole bytes a millisecond: a slower transfer gives no estimate.
                uint32_t rate = (static_cast<uint32_t>(pos) - base) / (now - start);
                if (rate != 0) {
                    uint32_t left = total > static_cast<uint32_t>(pos) ? total - static_cast<uint32_t>(pos) : 0;
                    uint32_t seconds = left / rate / 1000 + 1;
                    d->SetStatusText(TimeLeftText(seconds, [&](int32_t n) { return host.GetText(n); }));
                }
            }
            d->PumpMessages();
            d->CentreOnParent();
            RKSysSleep(kPollMs);
        }
    }
    if (revealed)
        host.SetModalDialogShown(false);
    if (!answer)
        return false;
    uint32_t since = RKSysTimeGetTime() - host.GetLoadStartTime();
    if (since < kCoverRuleMs + 1) {
        // Within the cover's time the pictures stay until the loop's rule.
        d->SetProgressPos(100);
        d->FitToImages();
        if (since < kCoverRuleMs)
            d->Show(true);
    } else {
        dialog.reset();
    }
    return true;
}
