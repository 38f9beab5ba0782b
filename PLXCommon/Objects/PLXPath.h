#pragma once
// An animation path: never drawn, never takes input. Its shape is its
// sub-vector polygon children; on attach it measures the outline of the
// first into a length table, and path animations and scripts ask it for
// the point and direction at a distance along it. It carries its own
// rotation, skew and scale and keeps its rectangle around its shape.
#include <cstdint>

#include "PLXCommon/Animation/IPLXAnimationPath.h"
#include "PLXCommon/Objects/PLXDisplayData.h"
#include "PLXCommon/Objects/PLXGraphicalObject.h"
#include "PLXCommon/Objects/PLXPathTable.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"
#include "rklib2/RKVector/IRKPolygon.h"

class IRKTemplateVector;
class PLXSubVectorPolygon;

class PLXPath : public PLXGraphicalObject, public IPLXAnimationPath {
public:
    static constexpr int32_t kPrototypeIndex = 13;
    static const PLXScriptMethodEntry MethodTable[];

    class PLXPathProperties : public PLXGraphicalObject::PLXGraphicalObjectProperties {
    public:
        PLXPathProperties() = default;
        PLXPathProperties(const PLXPathProperties& other) = default;
        // The folder "Animation_Path": the graphical level, then ours.
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXPathProperties(*this); }

        float rotation = 0.0f;
        float skewX = 0.0f; // thousandths already divided out
        float skewY = 0.0f;
        RKRect storedRect{0, 0, 0, 0};
    };

    explicit PLXPath(const PLXObjectCode& code) : PLXGraphicalObject(code) {}
    // The display data; empty tables, the transform to be rebuilt.
    PLXPath(const PLXPath& other);

    // PLXObject and PLXGraphicalObject.
    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void Detach(PLXRecursiveObjectContainer* pageInstance) override;
    void SetRect(const RKRect& rect, bool redraw) override;
    using PLXGraphicalObject::SetRect;
    RKFloatPoint GetCentre() override;
    void PointsToParent(float* xs, float* ys, int32_t count, bool design) override;
    void PointsFromParent(float* xs, float* ys, int32_t count, bool design) override;
    void GetTransformedRect(RKRect& out) override;
    bool IsEnabled() override { return false; }
    int32_t GetPrototypeIndex() const override { return kPrototypeIndex; }
    PLXScriptPrototypeObject* CreatePrototype() override;

    // IPLXAnimationPath.
    float GetLength() override { return m_table.GetTotal(); }
    void PointAtDistance(float distance, RKFloatPoint& point, float& angle) override;
    RKFloatPoint GetOrigin() override;

    PLXPathProperties* GetPathProperties();
    bool UpdateBounds(bool store);
    void UpdateTransform();
    void SetCentre(const RKFloatPoint& point);
    void SetPathFlags(uint32_t bits) { m_pathFlags |= bits; }
    uint32_t GetPathFlags() const { return m_pathFlags; }
    bool GetPathBounds(RKFloatRect& out);
    void RefreshShapeBounds() { RecalculateShapeBounds(); }
    void GetPolygon(RKInterfacePtr<IRKPolygon>& out);
    void GetRotation(float& ax, float& ay, float& angle) const;
    void GetSkew(float& sx, float& sy) const;
    void SetRotation(float ax, float ay, float angle);
    void SetSkew(float sx, float sy);
    void SetScale(float sx, float sy);
    // The last length cut towards zero; 0 when nothing was measured.
    int32_t GetTotalLength() const;
    void RecalculateShapeBounds();
    void BuildLengthTable();
    // Adds the position at the distance to p; answers the direction.
    double GetPositionAtLength(float distance, bool wantAngle, RKFloatPoint& p) const
    {
        return m_table.GetPositionAtLength(distance, wantAngle, p);
    }
    bool RecalculateBounds();
    void NormaliseShape();
    void DistributePolygon(IRKTemplateVector* vector);

    const PLXPathTable& GetTable() const { return m_table; }
    const PLXDisplayData& GetDisplay() const { return m_display; }
    bool IsTransformValid() const { return m_transformValid; }
    const RKFloatRect& GetShapeBounds() const { return m_shapeBounds; }

private:
    PLXSubVectorPolygon* FirstPolygon();
    void SetFlag(uint32_t bit, bool on);

    PLXPathTable m_table;
    PLXDisplayData m_display;
    RKMatrix4x4 m_transform;
    bool m_transformValid = false;
    RKFloatPoint m_centreOffset;
    uint32_t m_pathFlags = 1;
    RKFloatRect m_shapeBounds{0, 0, 0, 0};
};
