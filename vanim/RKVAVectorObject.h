#pragma once
// A library shape: a template vector drawn at a scale with a palette.
#include "vanim/RKVAClassIds.h"
#include <vector>

#include "rklib2/RKVector/IRKTemplateVector.h"
#include "vanim/IRKVADrawables.h"
#include "vanim/RKVADrawObject.h"


class RKVAVectorObject : public RKVADrawObject, public virtual IRKVAVectorObject {
public:
    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetColours(const uint32_t* colours, int32_t count) override;
    void SetVector(const RKInterfacePtr<IRKTemplateVector>& vector, const float& scale) override;
    const uint32_t* GetColours() override { return m_hasColours ? m_colours.data() : nullptr; }
    RKInterfacePtr<IRKTemplateVector>* GetVector(RKInterfacePtr<IRKTemplateVector>* out, float* scale) override;

    void Draw(IRKGfxDrawTarget* target, const RKGfxTransformChain* local, const RKGfxTransformChain* parent,
              float ratio, RKGfxPolygonDrawData* data) override;
    void GetObjectRect(RKGfxObjectRect* out) override;

    int32_t GetColourCount() const { return int32_t(m_colours.size()); }

private:
    RKInterfacePtr<IRKTemplateVector> m_vector;
    float m_scale = 1.0f;
    // The count is kept, so the palette is never read past its end.
    std::vector<uint32_t> m_colours;
    bool m_hasColours = false;
};

IRKUnknown* RKCreateVAVectorObject(void* argument);
