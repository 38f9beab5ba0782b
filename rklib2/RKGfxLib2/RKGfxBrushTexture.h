#pragma once
// The texture brush: locks the texture and the target (with their alpha
// planes), asks the texture mapper for the span routine of the depth, the
// planes, the translucency and the mapping, and runs it over the area.
#include "rklib2/RKGfxLib2/IRKGfxFillTexture.h"
#include "rklib2/RKGfxLib2/RKGfxBrushMapTexBase.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"

class RKGfxFillTexture;

class RKGfxBrushTexture : public RKGfxBrushMapTexBase, public virtual IRKGfxBrushTexture {
public:
    static constexpr int32_t kLargeSource = 2000;

    RKGfxBrushTexture() = default;

    bool QueryInterface(RKREFIID iid, void** out) override;
    void SetFill(RKInterfacePtr<IRKGfxFill>& fill) override;
    void SetMappingMode(int32_t mode) override { m_mappingMode = mode; }

    // False, drawing nothing, without a texture fill with a texture or
    // lockable target pixels. True when no routine is registered for the
    // selection: nothing is drawn then.
    bool Fill(IRKGfxDrawTarget* target, const RKGfxDrawRequest* request, uint8_t option) override;

    int32_t GetMappingMode() const { return m_mappingMode; }
    // The transparency byte of the last fill.
    uint8_t GetLastTransparency() const { return m_context.transparency; }

private:
    int32_t m_mappingMode = RK_TEXTURE_MAP_NEAREST;
    RKGfxFillTexture* m_textureFill = nullptr;
};

IRKUnknown* RKCreateGfxBrushTexture(void* argument);
