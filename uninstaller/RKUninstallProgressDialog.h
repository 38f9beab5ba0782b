#pragma once
// The modeless window shown while the product's files are deleted: a drawn
// percentage bar, the current file's path shortened to its label, and a
// Cancel button that only records the request.
#include <cstdint>

#include "platform/RKSysPathCompact.h"
#include "platform/RKSysWindowDefs.h"

class RKSysDC;

class RKUninstallProgressDialog {
public:
    static constexpr int32_t kTemplateId = 103;
    static constexpr int32_t kFileTextId = 1006;
    static constexpr int32_t kBarPlaceId = 1007;
    static constexpr uint32_t kBarColor = 0x00800000u;

    explicit RKUninstallProgressDialog(RKSysHWND owner);
    ~RKUninstallProgressDialog();
    RKUninstallProgressDialog(const RKUninstallProgressDialog&) = delete;
    RKUninstallProgressDialog& operator=(const RKUninstallProgressDialog&) = delete;

    // Both answer false once the user has pressed Cancel.
    bool SetPercent(int32_t percent);
    bool SetFileText(const char* path);

    void OnPaint();
    static void DrawBar(RKSysDC* dc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t percent,
                        uint32_t colour);
    // Shortens the text of a 260-byte buffer in place to the label's width.
    void CompactPath(char* path);

    // Null when the window could not be made; the deletion goes on without it.
    RKSysHWND GetHandle() const { return m_hWnd; }
    bool IsCancelled() const { return m_cancelled; }
    const RKSysRect& GetBarRect() const { return m_barRect; }

    friend RKSysLRESULT RKUninstallProgressDialogProc(RKSysHWND, uint32_t, RKSysWPARAM, RKSysLPARAM);

private:
    bool m_cancelled = false;
    RKSysHWND m_hWnd = 0;
    int32_t m_percent = 0;
    RKSysRect m_barRect{0, 0, 0, 0};
    void* m_shellModule = nullptr;
    RKSysPathCompactPathProc m_compactPath = nullptr;
    uint32_t m_handle = 0; // this object in the window's user-data slot
};

RKSysLRESULT RKUninstallProgressDialogProc(RKSysHWND hwnd, uint32_t message, RKSysWPARAM wParam, RKSysLPARAM lParam);
