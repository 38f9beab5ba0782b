#pragma once
// Softens what is already drawn under its area: a separable box filter over
// the target's pixels and alpha plane, run in four strips on the worker pool,
// written back into the target.
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxObject/IRKGfxEffectDrawables.h"
#include "rklib2/RKGfxObject/RKGfxObject.h"

class RKGfxBlur : public RKGfxObject, public virtual IRKGfxBlur {
public:
    // Windows reach 255 pixels at most; passes beyond these look the same
    // and each costs the whole area again.
    static constexpr int32_t kMaxSize = 254;
    static constexpr int32_t kMaxPasses = 16;

    RKGfxBlur();
    ~RKGfxBlur() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetHorizontalSize(int32_t size) override;
    void SetVerticalSize(int32_t size) override;
    void SetPasses(int32_t passes) override;

    void GetBounds(RKRect& out) override;
    void UpdateDrawState(RKGfxDrawContextState& state) override;

    int32_t GetHorizontalSize() const { return m_horizontalSize; }
    int32_t GetVerticalSize() const { return m_verticalSize; }
    int32_t GetPasses() const { return m_passes; }

    // The filter over r of locked pixels and alpha (alpha may be null:
    // opaque), in place. 5-5-5 pixels, and 5-6-5 ones filtered more than
    // once, go through a 24-bit copy; depths without kernels are left.
    static void Filter(RKGfxPixelBuffer* pixels, RKGfxPixelBuffer* alpha, const RKRect& r, int32_t horizontal,
                       int32_t vertical, int32_t passes);

protected:
    void DrawRect(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain, const RKRect& rect,
                  int32_t layer) override;

private:
    int32_t m_horizontalSize = 5;
    int32_t m_verticalSize = 5;
    int32_t m_passes = 2;
};

IRKUnknown* RKCreateGfxBlur(void* argument);
