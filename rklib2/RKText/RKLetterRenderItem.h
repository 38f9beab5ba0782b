#pragma once
// The letter render item: a glyph box centred on (0, 0), a mask rendered
// when the drawing matrix changes, painted at whole pixels otherwise.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKText/IRKLetterRenderItem.h"
#include "rklib2/RKText/IRKTextStyle2.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKLetterRenderItem : public RKUnknown, public virtual IRKLetterRenderItem {
public:
    RKLetterRenderItem();
    ~RKLetterRenderItem() override;
    RKLetterRenderItem(const RKLetterRenderItem&) = delete;
    RKLetterRenderItem& operator=(const RKLetterRenderItem&) = delete;

    static IRKUnknown* Create(void* argument);
    bool QueryInterface(RKREFIID iid, void** out) override;

    void Draw(IRKGfxDrawTarget* target, const RKMatrix4x4* matrix, const RKGfxDrawRequest* request,
              const RKInterfacePtr<IRKPolygon>& clip) override;
    void SetLetter(const int16_t* code, const RKInterfacePtr<IRKTextStyle2>& style) override;
    void SetFill(const RKInterfacePtr<IRKGfxFill>& fill) override;
    const RKFloatRect* GetBox() override { return &m_box; }
    const RKFloatPoint* GetCentre() override { return &m_centre; }
    void GetLetter(int16_t* code, RKInterfacePtr<IRKTextStyle2>& style) override;
    RKInterfacePtr<IRKGfxFill>* GetFill() override { return &m_fill; }

    // Read by tests: how often the glyph went through the font engine, and
    // where the last paint put the mask's top-left pixel.
    int32_t GetRenderCount() const { return m_renderCount; }
    const RKPoint& GetPaintOrigin() const { return m_paintOrigin; }
    IRKAlphaSurface* GetMask() const { return m_mask.Get(); }
    // The mask's area relative to the whole-pixel translation.
    const RKRect& GetMaskArea() const { return m_maskArea; }

    // A sane mask side: a huge or broken matrix draws nothing.
    static constexpr int32_t kMaxMaskSide = 4096;

    // The box of the mask's ink in mask pixels, found from the mask's
    // second paint on.
    const RKRect& GetInk() const { return m_ink; }
    // Painting through the whole mask even where only the ink's box would
    // do: tests compare the two.
    void SetWholeMask(bool whole) { m_wholeMask = whole; }

private:
    // The ink's box found in the mask, its bytes copied to the ink mask.
    void KeepInk();

    RKInterfacePtr<IRKTextStyle2> m_style;
    RKInterfacePtr<IRKGfxFill> m_fill;
    int16_t m_code = 0;
    RKInterfacePtr<IRKAlphaSurface> m_mask;
    RKFloatPoint m_centre{0.0f, 0.0f};
    RKFloatRect m_box;
    RKMatrix4x4 m_lastMatrix;
    uint8_t m_dirty = 1;
    RKRect m_maskArea{0, 0, 0, 0};
    RKPoint m_paintOrigin{0, 0};
    int32_t m_renderCount = 0;
    bool m_drawable = false;
    RKInterfacePtr<IRKAlphaSurface> m_inkMask;
    RKRect m_ink{0, 0, 0, 0};
    bool m_inkKept = false;
    bool m_inkSought = false;
    bool m_paintedOnce = false;
    bool m_colourFill = false;
    bool m_wholeMask = false;
};
