#pragma once
// A contour: parallel point arrays, stable point ids, a cached bounding
// rectangle, point editing, whole-contour transforms, reversal and blending.
#include <cstdint>

#include "rklib2/RKUtil2/RKStdTypeArray.h"
#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKVector/IRKContour.h"

inline constexpr RKGUID CLSID_RKContour = RKMakeGUID("{B1B484FF-6533-4FCC-B278-3D001F1B6CD1}");

class RKContour : public RKUnknown, public virtual IRKContour {
public:
    RKContour();
    RKContour(int32_t count, bool assignIds);
    ~RKContour() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // IRKSerialContour
    void SetPointCount(int32_t count, bool assignIds) override;
    void GetArrays(float** x, float** y, uint8_t** types, int32_t* count) override;
    void AccessArrays(float** x, float** y, uint8_t** types, int32_t* count, bool modify) override;
    int32_t SetUsedCount(int32_t count) override;
    int32_t InsertPointArraysReversed(int32_t index, const float* x, const float* y, const uint8_t* types,
                                      int32_t count) override;
    int32_t InsertPointArrays(int32_t index, const float* x, const float* y, const uint8_t* types,
                              int32_t count) override;
    void Transform(const RKGfxTransformChain* chain) override;
    void AssignNewIds() override;

    // IRKContour
    int32_t AddPoint(const RKPoint* point, uint8_t type) override;
    int32_t AddPoint(const RKFloatPoint* point, uint8_t type) override;
    int32_t AddPoint(float x, float y, uint8_t type) override;
    int32_t Reserved3(int32_t, int32_t, int32_t) override { return 0; }
    int32_t Reserved4(int32_t, int32_t, int32_t) override { return 0; }
    int32_t AddPoints(const float* x, const float* y, const uint8_t* types, int32_t count,
                      const uint32_t* ids) override;
    bool RemovePoint(int32_t id) override;
    bool RemovePointAt(int32_t index) override;
    bool RemovePoints(int32_t index, int32_t count) override;
    void RemoveAllPoints() override;
    bool InsertPoint(int32_t beforeId, const float& x, const float& y, uint8_t type) override;
    int32_t Reserved11(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t Reserved12(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t InsertPoints(int32_t beforeId, const float* x, const float* y, const uint8_t* types,
                         int32_t count) override;
    int32_t GetPoint(int32_t id, RKFloatPoint& out, uint8_t* type) override;
    int32_t GetPoint(int32_t id, float& x, float& y, uint8_t* type) override;
    int32_t GetPointIndex(int32_t id) override;
    int32_t GetPointId(int32_t index) override;
    int32_t GetNextPointId(int32_t id) override;
    int32_t GetPreviousPointId(int32_t id) override;
    int32_t GetLastPoint(float* x, float* y, uint8_t* type) override;
    int32_t GetFirstPoint(float* x, float* y, uint8_t* type) override;
    int32_t FindPointNear(const RKFloatPoint& position, const float& tolerance) override;
    int32_t SetPoint(int32_t id, const RKFloatPoint* point, const uint8_t* type) override;
    int32_t SetPoint(int32_t id, const float* x, const float* y, const uint8_t* type) override;
    void OffsetPoint(int32_t id, const RKFloatPoint& vector) override;
    float* GetXArray() override { return m_x.GetData(); }
    float* GetYArray() override { return m_y.GetData(); }
    uint8_t* GetTypeArray() override { return m_types.GetData(); }
    uint32_t* GetIdArray() override { return m_ids.GetData(); }
    int32_t GetPointCount() override { return m_count; }
    int32_t GetContourId() override { return m_contourId; }
    int32_t GetTag() override { return m_tag; }
    void SetTag(int32_t tag) override { m_tag = tag; }
    void GetBounds(RKFloatRect& out) override;
    void CalculateBounds(RKFloatRect& out) override;
    void CopyFrom(RKInterfacePtr<IRKContour>& source) override;
    void Clone(RKInterfacePtr<IRKContour>& out) override;
    void Offset(RKFloatPoint vector) override;
    void SetClosed(bool closed) override;
    bool IsClosed() override;
    void Reverse() override;
    void InvalidateBounds() override { m_boundsValid = 0; }
    void Interpolate(RKInterfacePtr<IRKContour>& a, RKInterfacePtr<IRKContour>& b, double t) override;
    bool IsEqual(RKInterfacePtr<IRKContour>& other) override;

    // Whether the point at index g starts a cubic segment whose four points
    // all exist (g - 1, g, g + 1 and g + 2, or point 0 when g + 2 is the
    // count). A control point without them (damaged data) counts as a line.
    static bool StartsCurve(const uint8_t* types, int32_t g, int32_t count)
    {
        return types[g] == RK_POINT_CONTROL && g >= 1 && g + 1 < count;
    }

    // The next values of the process-wide counters.
    static uint32_t NextPointId();
    static uint32_t NextContourId();

protected:
    int32_t IndexOfId(int32_t id) const;
    void InsertFreshIds(int32_t index, int32_t count);

    RKStdTypeArray<float, 64> m_x;
    RKStdTypeArray<float, 64> m_y;
    RKStdTypeArray<uint8_t, 64> m_types;
    RKStdTypeArray<uint32_t, 64> m_ids;
    int32_t m_count = 0;
    int32_t m_contourId;
    int32_t m_tag = -1;
    RKFloatRect m_bounds;
    uint8_t m_boundsValid = 0;
};

// The vector module's creator of a new empty contour.
IRKUnknown* RKCreateContour(void* argument);
