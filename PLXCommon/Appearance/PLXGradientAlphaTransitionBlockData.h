#pragma once
// A reveal through the grey levels of a mask picture.
#include <cstdint>

#include "PLXCommon/Appearance/PLXTransitionBlockData.h"
#include <functional>

#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IRKGfxSurface;

class PLXGradientAlphaTransitionBlockData : public PLXTransitionBlockData {
public:
    PLXGradientAlphaTransitionBlockData() : PLXTransitionBlockData(70) {}
    PLXGradientAlphaTransitionBlockData(const PLXGradientAlphaTransitionBlockData& other) = default;

    void Read(RKFolderFile& file) override;
    PLXTransitionBlockData* Clone() const override { return new PLXGradientAlphaTransitionBlockData(*this); }
    void CreateBlock(IRKTransitionSession* session, int32_t kind) override;
    uint32_t GetFlags(int32_t kind, bool stepped) override;
    bool HasPositiveMaskOption() const { return maskOption > 0; }

    // Loads the mask picture named by the identifier with the flag byte of
    // the image request and hands over its surface. Without one installed
    // (tests install their own) the image manager loads it.
    using MaskResolver = std::function<bool(const PLXResourceIdentifier& mask, uint8_t requestFlag,
                                            RKInterfacePtr<IRKGfxSurface>& surface)>;
    static void SetMaskResolver(MaskResolver resolver);
    static const MaskResolver& GetMaskResolver();

    PLXResourceIdentifier mask = PLXResourceIdentifier();
    int16_t maskOption = -1;

};
