#pragma once
// Where a page lies in a view's window and how large it is shown: the size
// rule (the page follows the client size within the chapter's limits, kept
// to its aspect ratio when it scales to fit, centred when smaller than the
// window) and the conversions between window and page coordinates. Sizes
// of zero, negative or absurd values never divide by zero or overflow.
#include <cstdint>

#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class PLXPageLayout {
public:
    static constexpr int32_t kUnlimited = 0x7fffffff;

    // The page's own size (page units); an empty design keeps conversions
    // at scale 1.
    void SetDesignRect(const RKRect& rect) { m_design = rect; }
    const RKRect& GetDesignRect() const { return m_design; }
    // The chapter's maximum window size (kUnlimited for an unlimited side).
    void SetMaximumRect(const RKRect& rect) { m_maximum = rect; }
    // The chapter's minimum and maximum window sizes; -1 for no limit.
    void SetWindowLimits(const RKPoint& minimum, const RKPoint& maximum)
    {
        m_minimumWindow = minimum;
        m_maximumWindow = maximum;
    }
    void SetScaleToFit(bool on) { m_scaleToFit = on; }
    void SetHasPage(bool on) { m_hasPage = on; }

    // The size rule for a client area; false when nothing had to change
    // (a zero side, or the same size with no offsets and no force).
    bool Resize(int32_t width, int32_t height, bool force);

    const RKRect& GetPageRect() const { return m_page; }
    const RKRect& GetClientRect() const { return m_client; }
    int32_t GetOffsetX() const { return m_offsetX; }
    int32_t GetOffsetY() const { return m_offsetY; }
    void SetOffsets(int32_t x, int32_t y)
    {
        m_offsetX = x;
        m_offsetY = y;
    }

    void OffsetPointToWindow(RKPoint& p) const;
    void OffsetRectToWindow(RKRect& r) const;
    void OffsetPointToPage(RKPoint& p) const;
    void OffsetRectToPage(RKRect& r) const;
    void ScalePointToWindow(RKPoint& p) const;
    void ScaleRectToWindow(RKRect& r) const;
    void ScalePointToPage(RKPoint& p) const;
    void ScaleRectToPage(RKRect& r) const;
    void WindowToPageFloatPoint(RKFloatPoint& p) const;
    void PageToWindowFloatPoint(RKFloatPoint& p) const;
    // Page coordinates scaled by W / PW and H / PH and moved by the offset;
    // the other way, moved back and scaled by the reciprocals.
    void TransformPointsToWindow(float* xs, float* ys, int32_t count) const;
    void TransformPointsToPage(float* xs, float* ys, int32_t count) const;

private:
    // value * numerator / denominator, truncated; the value unchanged when
    // either side has no size, and kept within 32 bits.
    static int32_t Scale(int32_t value, int32_t numerator, int32_t denominator);

    RKRect m_design = RKRect(0, 0, 0, 0);
    RKRect m_maximum = RKRect(0, 0, kUnlimited, kUnlimited);
    RKPoint m_minimumWindow = RKPoint(-1, -1);
    RKPoint m_maximumWindow = RKPoint(-1, -1);
    bool m_scaleToFit = false;
    bool m_hasPage = true;
    RKRect m_page = RKRect(-1, 0, 0, 0);
    RKRect m_client = RKRect(0, 0, 0, 0);
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
};
