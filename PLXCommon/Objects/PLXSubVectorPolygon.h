#pragma once
// One filled and outlined shape of a vector or an animation path: keyframes
// (polygon, pen, brush and offset at a movie frame) blended between frames,
// its own display transform in its parent's coordinates, its polygon
// drawable in the parent's draw-context group, and its fill and line colours
// from actions and scripts. Never a page object of its own: no rectangle, no
// graphics session, no input.
#include <cstdint>
#include <vector>

#include "PLXCommon/Objects/PLXDisplayData.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKGfxObject/IRKGfxPolygon.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/IRKPolylineImporter.h"
#include "rklib2/RKVector/IRKTemplateVector.h"
#include "rklib2/RKVector/IRKVectorProperties.h"

class IRKGfxDrawContextGroup;
class RKScriptValue;

class PLXSubVectorPolygon : public PLXObject, public PLXScriptObject {
public:
    static constexpr int32_t kPrototypeIndex = 23;
    static constexpr uint16_t kUnchanged = 0xFFFF; // translucency left as it is
    static constexpr int32_t kFillColourAction = 2500;
    static constexpr int32_t kLineColourAction = 2501;
    static const PLXScriptMethodEntry MethodTable[];

    struct FrameRecord {
        int32_t frame = -1;
        RKInterfacePtr<IRKPolygon> polygon;
        RKFloatPoint offset;
        RKInterfacePtr<IRKVectorBrushProperties> brush;
        RKInterfacePtr<IRKVectorPenProperties> pen;
    };

    // Read as the object level reads itself: its unnamed record is the frame.
    // The keyframes are not in it; they come from the object's "Frames" record.
    class PLXSubVectorPolygonObjectProperties : public PLXObject::PLXObjectObjectProperties {
    public:
        // One record: frame 0 with a new, empty polygon.
        PLXSubVectorPolygonObjectProperties();
        PLXSubVectorPolygonObjectProperties(const PLXSubVectorPolygonObjectProperties& other);
        PLXSubVectorPolygonObjectProperties& operator=(const PLXSubVectorPolygonObjectProperties&) = delete;
        PLXObjectProperties* Clone() const override;
        // The object level's copy, then copies of every keyframe of the other.
        void CopyFrom(const PLXObjectProperties& other) override;

        void SetCurrentFrame(int32_t frame) { m_currentFrame = frame; }
        int32_t GetCurrentFrame() const { return m_currentFrame; }
        bool HasFramePolygon();
        void SetFramePolygon(IRKPolygon* polygon);
        void SetFramePolygon(const RKInterfacePtr<IRKPolygon>& polygon) { SetFramePolygon(polygon.Get()); }
        void SetFramePen(IRKVectorPenProperties* pen);
        void SetFramePen(const RKInterfacePtr<IRKVectorPenProperties>& pen) { SetFramePen(pen.Get()); }
        void SetFrameBrush(IRKVectorBrushProperties* brush);
        void SetFrameBrush(const RKInterfacePtr<IRKVectorBrushProperties>& brush) { SetFrameBrush(brush.Get()); }
        void SetStoredOffset(const RKFloatPoint& point) { GetOrAddFrame().offset = point; }
        RKFloatPoint GetStoredOffset() { return FindFrame().offset; }

        // The record of the current frame, made (in frame order) when missing.
        FrameRecord& GetOrAddFrame();
        // Lookups answer a shared empty record when nothing matches; it is
        // never written through.
        const FrameRecord& FindFrame() const;
        const FrameRecord& FindPreviousFrame() const;
        const FrameRecord& FindNextFrame() const;
        RKInterfacePtr<IRKPolygon> GetFramePolygon() const { return FindFrame().polygon; }
        RKInterfacePtr<IRKVectorPenProperties> GetFramePen();
        RKInterfacePtr<IRKVectorBrushProperties> GetFrameBrush();

        std::vector<FrameRecord>& Frames() { return m_frames; }
        const std::vector<FrameRecord>& Frames() const { return m_frames; }

    private:
        std::vector<FrameRecord> m_frames;
        int32_t m_currentFrame = 0;
    };

    explicit PLXSubVectorPolygon(const PLXObjectCode& code) : PLXObject(code) {}
    // The object base and the display data; no drawable, no cache, frame 0.
    PLXSubVectorPolygon(const PLXSubVectorPolygon& other);
    ~PLXSubVectorPolygon() override;

    // Property sets, name, the "Frames" folder, then the children.
    void Read(RKFolderFile& file) override;
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    const char* GetTypeName() override { return "Polygon"; }

    // Script face.
    RKScriptObject* GetPrototype() override;
    PLXScriptGlobalObject* GetScope() override;
    PLXScriptPrototypeObject* CreatePrototype() override;

    PLXSubVectorPolygonObjectProperties* GetSubVectorPolygonProperties();
    // The properties with the current frame selected, or none.
    PLXSubVectorPolygonObjectProperties* PropsAtCurrentFrame();

    // Keyframes.
    virtual RKInterfacePtr<IRKPolygon> GetPolygon();
    virtual RKInterfacePtr<IRKVectorPenProperties> GetPen() { return GetPenAtFrame(m_currentFrame); }
    virtual RKInterfacePtr<IRKVectorBrushProperties> GetBrush() { return GetBrushAtFrame(m_currentFrame); }
    virtual RKInterfacePtr<IRKPolygon> GetPolygonAtFrame(int32_t frame);
    virtual RKInterfacePtr<IRKVectorPenProperties> GetPenAtFrame(int32_t frame);
    virtual RKInterfacePtr<IRKVectorBrushProperties> GetBrushAtFrame(int32_t frame);
    virtual RKFloatPoint GetOffsetAtFrame(int32_t frame);
    virtual RKFloatPoint GetOffset() { return RKFloatPoint(m_display.GetX(), m_display.GetY()); }
    // Moves to the frame (storing a move made on a keyframe) and refreshes.
    void SetFrame(int32_t frame);
    int32_t GetCurrentFrame() const { return m_currentFrame; }

    // Geometry.
    virtual void FitToRect(const RKFloatRect& rect, bool withPen);
    virtual bool GetBounds(RKFloatRect& out, bool withPen);
    virtual RKFloatRect GetBoundsAtFrame(int32_t frame, bool withPen);
    virtual bool GetBoundsOfAllFrames(RKFloatRect& out, bool withPen);
    virtual void AttachDrawable(IRKGfxDrawContextGroup* group);
    virtual void SetScale(float sx, float sy);
    virtual void SetSkew(float sx, float sy);
    virtual void SetAngles(float ax, float ay, float angle);
    virtual void SetOffset(float x, float y);
    void SetOffset(const RKFloatPoint& p) { SetOffset(p.x, p.y); }
    virtual void MoveOtherFrames(const RKFloatPoint& delta);
    virtual void UpdateTransform();
    virtual void PointFromParent(RKFloatPoint& p);
    virtual void PointToParent(RKFloatPoint& p);
    virtual void PointsToParent(float* xs, float* ys, int32_t count);
    virtual void PointsFromParent(float* xs, float* ys, int32_t count);
    virtual void BakeOffset();
    virtual const PLXDisplayData& GetDisplayData() const { return m_display; }
    virtual void SetDisplayData(const PLXDisplayData& data);
    // A packed polygon record of a polyline file into the current frame.
    virtual void ImportFrame(const uint8_t* record, uint32_t available, const RKPolylinePens& pens,
                             const RKPolylineFills& fills, uint32_t version);
    virtual void SetFrameData(const RKInterfacePtr<IRKPolygon>& polygon,
                              const RKInterfacePtr<IRKVectorBrushProperties>& brush,
                              const RKInterfacePtr<IRKVectorPenProperties>& pen, const RKFloatPoint& offset);
    // Sub-vector n of the template into the current frame.
    virtual void SetPolygon(int32_t n, IRKTemplateVector* vector);
    virtual bool UpdateDrawable(bool force);
    virtual void Recalculate();
    void RefreshDrawable();

    // Colours: 0x00BBGGRR, or -1 to remove; translucency 0xFFFF leaves it.
    void SetFillColour(int32_t colour, uint16_t translucency);
    void SetLineColour(int32_t colour, uint16_t translucency);
    // The script arguments' colour and translucency forms.
    static void ParseColourArguments(const RKScriptValue* args, int32_t count, int32_t& colour, uint16_t& translucency);

    bool IsTransformValid() const { return m_transformValid; }
    const RKGfxTransform& GetToParent() const { return m_toParent; }
    const RKInterfacePtr<IRKGfxPolygon>& GetDrawable() const { return m_drawable; }

private:
    // The points to (or from) the parent: through the display transform, or by the offset alone.
    void MovePoints(float* xs, float* ys, int32_t count, bool toParent);
    void ReadFrames(RKFolderFile& file);
    void SetDisplayFlag(uint32_t bit, bool on);
    // The box around the rectangle's corners passed to the parent.
    void CornersToParent(RKFloatRect& r);

    RKInterfacePtr<IRKGfxPolygon> m_drawable;
    PLXDisplayData m_display;
    bool m_transformValid = false;
    RKGfxTransform m_toParent;
    RKGfxTransform m_fromParent;
    // The chain of m_toParent with its distance, as the bounds use it: made
    // once a transform (a movie frame takes every child's bounds again).
    RKGfxTransformChain m_cornerChain;
    bool m_cornerChainValid = false;
    int32_t m_currentFrame = 0;
    RKInterfacePtr<IRKPolygon> m_cachedPolygon;
    int32_t m_cachedFrame = -1;
    // What the drawable was last given: a frame move that leaves all three
    // the same (a shape without keyframes in a playing movie) draws nothing new.
    RKInterfacePtr<IRKPolygon> m_shownPolygon;
    RKInterfacePtr<IRKVectorPenProperties> m_shownPen;
    RKInterfacePtr<IRKVectorBrushProperties> m_shownBrush;
};
