#pragma once
// A page object whose picture is its sub-vector polygon children: it keeps
// its rectangle around their bounds, scales them when resized, passes a
// movie's frame down so their keyframes play, and as a hotspot is drawn
// fully transparent while it still takes input.
#include <cstdint>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "rklib2/RKUtil2/RKFloatRect.h"

class IRKTemplateVector;
class PLXSubVectorPolygon;

class PLXVector : public PLXActiveGraphicalObject {
public:
    static constexpr uint32_t kAdjustVersion = 0x5000040; // from it on: the bounds adjustment is stored
    enum : uint32_t { kBoundsStale = 0x1 };

    class PLXVectorProperties : public PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties {
    public:
        PLXVectorProperties() = default;
        PLXVectorProperties(const PLXVectorProperties& other) = default;
        PLXVectorProperties& operator=(const PLXVectorProperties&) = delete;
        // A record of its own: the active level, then ours.
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXVectorProperties(*this); }
        // Four values and the hotspot byte; the player does not use it.
        void ReadAlternate(RKFolderFile& file);

        RKFloatRect designBounds{0, 0, 0, 0};
        RKFloatRect boundsAdjust{0, 0, 0, 0};
        uint8_t isHotspot = 0;
    };

    explicit PLXVector(const PLXObjectCode& code) : PLXActiveGraphicalObject(code) {}
    PLXVector(const PLXVector& other) : PLXActiveGraphicalObject(other) {}

    const char* GetTypeName() override { return IsHotspot() ? "Hotspot" : "Vector"; }
    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void SetRect(const RKRect& rect, bool redraw) override;
    using PLXActiveGraphicalObject::SetRect;
    void BuildGraphics() override;

    virtual bool FitRectToChildren();
    virtual RKFloatPoint CentreChildren();
    virtual bool FitRectAndStoreDesignRect(bool flag);
    virtual bool CentreChildrenMoved(int32_t unused);
    virtual void AddVectorFlags(uint32_t bits) { m_vectorFlags |= bits; }
    virtual bool GetFittedRect(RKFloatRect& out);
    virtual PLXVectorProperties* GetVectorProperties();
    virtual void RecomputeChildBounds();

    bool AttachChildDrawables();
    bool IsHotspot();
    // The movie's frame to every sub-vector polygon child, then the rectangle.
    void SetFrame(int32_t frame);
    void SyncToMovie();
    // Sub-vector n of the template to the n-th sub-vector polygon child.
    void ApplyTemplateVector(IRKTemplateVector* vector);

    uint32_t GetVectorFlags() const { return m_vectorFlags; }
    const RKFloatRect& GetChildBounds() const { return m_childBounds; }
    const RKFloatRect& GetBoundsAdjust() const { return m_boundsAdjust; }

private:
    template <class F>
    void EachPolygon(F f);

    uint32_t m_vectorFlags = kBoundsStale;
    RKFloatRect m_childBounds{0, 0, 0, 0};
    RKFloatRect m_boundsAdjust{0, 0, 0, 0};
};
