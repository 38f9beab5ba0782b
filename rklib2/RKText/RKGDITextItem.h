#pragma once
// A text run measured and drawn by the device-context text calls: a
// LOGFONT selected into one memory context that all such runs share, text
// extents for measuring, breaking and hit testing, and TextOutW into the
// run's mask. Everything else is the engine run's.
#include <cstdint>

#include "platform/RKSysGdiTypes.h"
#include "rklib2/RKText/RKTextItem2.h"

class RKGfxDC;
class IRKAlphaSurface;

// The device context an alpha surface hands out for its 8-bit plane, given
// back when the scope ends.
class RKSurfaceDCScope {
public:
    RKSurfaceDCScope(IRKAlphaSurface* surface, uint8_t alphaOnly);
    ~RKSurfaceDCScope();
    RKSurfaceDCScope(const RKSurfaceDCScope&) = delete;
    RKSurfaceDCScope& operator=(const RKSurfaceDCScope&) = delete;
    RKGfxDC* Get() const { return m_dc; }

private:
    IRKAlphaSurface* m_surface;
    RKGfxDC* m_dc = nullptr;
};

class RKGDITextItem : public RKTextItem2 {
public:
    RKGDITextItem();
    explicit RKGDITextItem(IRKTextItem2* source);
    RKGDITextItem(IRKTextItem2* source, bool withText);
    ~RKGDITextItem() override;

    void SetText(const char* text) override;
    void SetTextW(const char16_t* text) override;
    void InvalidateFrom(int32_t position) override;
    void Prepare(float* penX, float penY, const RKRect& clip, const RKFloatRect& crop, RKNamedPolygonArray* exports,
                 float backgroundExtent, uint8_t partial) override;
    bool UpdateFont(bool force) override;
    void Measure() override;
    float GetInkRect(RKRect& out) override;
    void SetLetterSpacing(float spacing) override;
    void SetWordSpacing(float spacing) override;
    IRKTextItem2* HitTest(float x, int32_t* position, int32_t* offset, float* penX) override;
    int32_t FindBreak(float width, bool atWords) override;
    float GetCharacterX(int32_t position) override;
    float GetAscent() override;
    float GetDescent() override;
    IRKTextItem2* Clone(bool withText) override;
    void SetMaskArea(const RKRect& rect) override;

    const RKSysLogFontA& GetLogFont() const { return m_logFont; }
    const RKSysTextMetricA& GetTextMetrics() const { return m_metrics; }
    // The shared context (null before the first GDI run).
    static RKGfxDC* GetSharedDC();

protected:
    // Width of the first `count` bytes of the narrow text.
    int32_t ExtentOf(int32_t count);
    bool SetSpacing(int16_t& stored, float value);

    RKSysLogFontA m_logFont{};
    RKSysTextMetricA m_metrics{};
    RKRect m_textRect{0, 0, -1, -1};

private:
    static void Acquire();
    static void ReleaseShared();
};
