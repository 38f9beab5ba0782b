#pragma once
#include <vector>

#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKVector/IRKTemplateVector.h"

struct RKTemplateSubVector {
    RKInterfacePtr<IRKPolygon> polygon;
    RKInterfacePtr<IRKVectorBrushProperties> brush;
    RKInterfacePtr<IRKVectorPenProperties2> pen;
    RKFloatPoint origin;
};

class RKTemplateVector : public RKUnknown, public virtual IRKTemplateVector {
public:
    // Sub-vectors a picture may hold.
    static constexpr int32_t kMaxSubVectors = 1 << 20;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetSubVectorCount(int32_t count) override;
    void SetSubVector(int32_t index, const RKInterfacePtr<IRKPolygon>& polygon,
                      const RKInterfacePtr<IRKVectorBrushProperties>& brush,
                      const RKInterfacePtr<IRKVectorPenProperties2>& pen, const RKFloatPoint& origin) override;
    void GetSubVector(int32_t index, RKInterfacePtr<IRKPolygon>& polygon,
                      RKInterfacePtr<IRKVectorBrushProperties>& brush, RKInterfacePtr<IRKVectorPenProperties2>& pen,
                      RKFloatPoint& origin) override;
    void GetRecolouredSubVector(int32_t index, RKInterfacePtr<IRKPolygon>& polygon,
                                RKInterfacePtr<IRKVectorBrushProperties>& brush,
                                RKInterfacePtr<IRKVectorPenProperties2>& pen, RKFloatPoint& origin,
                                const uint32_t* palette, int32_t paletteCount) override;
    void GetFirstPolygon(RKInterfacePtr<IRKPolygon>& out, bool withOffset) override;
    void GetBounds(RKFloatRect& out) override;
    void SetBounds(const RKFloatRect& rect) override;
    int32_t GetSubVectorCount() override { return static_cast<int32_t>(m_subVectors.size()); }
    void CentreOnOrigin() override;
    RKFloatPoint* GetOffset() override { return &m_offset; }
    void SetOffset(const RKFloatPoint& offset) override { m_offset = offset; }
    void SetName(const char* name) override { m_name = name ? name : ""; }
    void GetName(RKString& out) override { out = m_name; }
    void Draw(const RKInterfacePtr<IRKGfxDrawTarget>& target, const RKGfxTransformChain* chain,
              const RKGfxDrawRequest* state, const uint32_t* palette, int32_t paletteCount) override;

private:
    bool m_boundsValid = false;
    RKFloatRect m_bounds;
    std::vector<RKTemplateSubVector> m_subVectors;
    RKFloatPoint m_offset;
    RKString m_name;
};

IRKUnknown* RKCreateTemplateVector(void* argument);
