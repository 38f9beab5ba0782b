#pragma once
// The modeless dialog the player shows while a page of a remote
// publication arrives: a progress bar, the estimated time left, Cancel, and
// the publication's internal pictures 1 and 2 above them when it has them.
#include <cstdint>

#include "player/PLXShellPictures.h"
#include "player/RKDialog.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "rklib2/RKUtil2/RKString.h"

class RKDownloadProgressDialog : public RKDialog {
public:
    explicit RKDownloadProgressDialog(RKSysHWND parent);
    ~RKDownloadProgressDialog() override;

    bool DialogProc(RKSysHWND window, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam) override;
    RKSysLRESULT WindowProc(RKSysHWND window, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam,
                            bool& handled) override;
    bool OnInitDialog() override;

    void SetProgressRange(int32_t low, int32_t high);
    void SetProgressPos(int32_t position);
    void SetStatusText(const RKString& text);
    bool IsCancelled() const { return m_cancelled != 0; }
    // Only the pictures stay visible.
    void FitToImages();
    void CentreOnParent();

    const RKRect& GetImageArea() const { return m_imageArea; }
    const PLXShellPictures& GetPictures() const { return m_pictures; }

private:
    void Paint(RKSysHWND window);

    uint32_t m_cancelled = 0;
    RKString m_statusText;
    int32_t m_lastPosition = -1;
    PLXShellPictures m_pictures;
    RKRect m_imageArea{0, 0, -1, -1};
};
