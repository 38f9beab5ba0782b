#pragma once
// The bump-map brush: moves the colour channels of the target's pixels by
// the fill's height map, itself when the map is placed at an offset,
// through the texture mapper's effect routine when it is transformed.
#include "rklib2/RKGfxLib2/IRKGfxFillBumpMap.h"
#include "rklib2/RKGfxLib2/RKGfxBrushMapTexBase.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"

class RKGfxFillBumpMap;

class IRKGfxBrushBumpMap : public virtual IRKGfxBrushMapBase, public virtual IRKGfxBrush {
protected:
    ~IRKGfxBrushBumpMap() = default;
};

class RKGfxBrushBumpMap : public RKGfxBrushMapTexBase, public virtual IRKGfxBrushBumpMap {
public:
    RKGfxBrushBumpMap() = default;

    bool QueryInterface(RKREFIID iid, void** out) override;
    void SetFill(RKInterfacePtr<IRKGfxFill>& fill) override;

    // False, drawing nothing, without a bump-map fill, a height map of 8
    // bits per pixel or lockable target pixels.
    bool Fill(IRKGfxDrawTarget* target, const RKGfxDrawRequest* request, uint8_t option) override;

private:
    RKGfxFillBumpMap* m_bumpFill = nullptr;
};

IRKUnknown* RKCreateGfxBrushBumpMap(void* argument);
