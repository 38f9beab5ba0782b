#pragma once
// The image kind whose picture is a list of vector shapes, each a polygon
// with its own pen, brush and placement, drawn in list order by the shared
// vector drawer.
#include <cstdint>
#include <vector>

#include "rklib2/RKGfxObject/IRKGfxVectorImage.h"
#include "rklib2/RKGfxObject/RKGfxImageBase.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "rklib2/RKVector/IRKVectorDraw.h"

class RKGfxVectorImage : public RKGfxImageBase, public virtual IRKGfxVectorImage {
public:
    struct Element {
        RKInterfacePtr<IRKPolygon> polygon;
        RKInterfacePtr<IRKVectorBrushProperties> brush;
        RKInterfacePtr<IRKVectorPenProperties> pen;
    };

    RKGfxVectorImage();
    ~RKGfxVectorImage() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // IRKGfxVectorImage
    void Reserve(int32_t count) override;
    void AddElement(const RKVectorImageElement& element) override;
    void Reset() override {}
    void SetSize(const RKPoint& size) override { m_size = size; }
    void SetFlag(int32_t flag) override { m_flag = flag != 0; }

    // IRKGfxImage, the kind's part.
    void Draw(IRKGfxDrawTarget* target, const RKRect& source, const RKGfxTransformChain& chain,
              const RKGfxDrawRequest& request) override;
    void GetRect(RKRect& out) override { out = RKRect(0, 0, m_size.x, m_size.y); }
    void Close() override;
    void GetOpaqueRegion(RKGfxRegion&) override {}
    bool Load() override { return AddLoad(); }
    void Unload() override { RemoveLoad(); }
    void ReleaseSurfaces(int32_t, IRKGfxImageObject*) override {}
    bool IsLive() override { return false; }
    bool IsCompositable() override { return true; }
    bool CanDrawWith(const RKGfxTransformChain&) override { return true; }
    bool IsPixelImage() override { return false; }

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return int32_t(m_elements.size()); }
    const Element& GetElement(int32_t index) const { return m_elements[size_t(index)]; }
    const RKGfxTransformChain& GetPlacement(int32_t index) const { return m_placements[size_t(index)]; }
    const RKPoint& GetSize() const { return m_size; }
    bool GetStoredFlag() const { return m_flag; }

private:
    std::vector<Element> m_elements; // the capacity's worth
    std::vector<RKGfxTransformChain> m_placements;
    int32_t m_count = 0;
    RKPoint m_size{0, 0};
    bool m_flag = false;
    RKInterfacePtr<IRKVectorDraw> m_drawer;
};

IRKUnknown* RKCreateGfxVectorImage(void* argument);
