#pragma once
// One outline of a polygon: points in parallel arrays (x, y, type, id).
// Point types: 16 first point of a closed contour, 17 first point of an open
// one, 20 reached by a straight line (also the end of a curve), 24 a control
// point of a cubic segment (always in pairs).
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"

class RKGfxTransformChain;

inline constexpr RKGUID IID_IRKContour = RKMakeGUID("{47B0C90B-9630-4502-8114-8A8A968ADF17}");
inline constexpr RKGUID IID_IRKSerialContour = RKMakeGUID("{2F506F1E-B794-407C-BD7D-9A9818ACDB9B}");

inline constexpr uint8_t RK_POINT_CLOSED_START = 16;
inline constexpr uint8_t RK_POINT_OPEN_START = 17;
inline constexpr uint8_t RK_POINT_LINE = 20;
inline constexpr uint8_t RK_POINT_CONTROL = 24;

// Array-level access for bulk fills and readers.
class IRKSerialContour : public virtual IRKUnknown {
public:
    virtual void SetPointCount(int32_t count, bool assignIds) = 0;
    virtual void GetArrays(float** x, float** y, uint8_t** types, int32_t* count) = 0;
    virtual void AccessArrays(float** x, float** y, uint8_t** types, int32_t* count, bool modify) = 0;
    virtual int32_t SetUsedCount(int32_t count) = 0;
    virtual int32_t InsertPointArraysReversed(int32_t index, const float* x, const float* y, const uint8_t* types,
                                              int32_t count) = 0;
    virtual int32_t InsertPointArrays(int32_t index, const float* x, const float* y, const uint8_t* types,
                                      int32_t count) = 0;
    virtual void Transform(const RKGfxTransformChain* chain) = 0;
    virtual void AssignNewIds() = 0;

protected:
    ~IRKSerialContour() = default;
};

class IRKContour : public virtual IRKSerialContour {
public:
    virtual int32_t AddPoint(const RKPoint* point, uint8_t type) = 0;
    virtual int32_t AddPoint(const RKFloatPoint* point, uint8_t type) = 0;
    virtual int32_t AddPoint(float x, float y, uint8_t type) = 0;
    virtual int32_t Reserved3(int32_t, int32_t, int32_t) = 0;
    virtual int32_t Reserved4(int32_t, int32_t, int32_t) = 0;
    virtual int32_t AddPoints(const float* x, const float* y, const uint8_t* types, int32_t count,
                              const uint32_t* ids) = 0;
    virtual bool RemovePoint(int32_t id) = 0;
    virtual bool RemovePointAt(int32_t index) = 0;
    virtual bool RemovePoints(int32_t index, int32_t count) = 0;
    virtual void RemoveAllPoints() = 0;
    virtual bool InsertPoint(int32_t beforeId, const float& x, const float& y, uint8_t type) = 0;
    virtual int32_t Reserved11(int32_t, int32_t, int32_t, int32_t) = 0;
    virtual int32_t Reserved12(int32_t, int32_t, int32_t, int32_t) = 0;
    virtual int32_t InsertPoints(int32_t beforeId, const float* x, const float* y, const uint8_t* types,
                                 int32_t count) = 0;
    virtual int32_t GetPoint(int32_t id, RKFloatPoint& out, uint8_t* type) = 0;
    virtual int32_t GetPoint(int32_t id, float& x, float& y, uint8_t* type) = 0;
    virtual int32_t GetPointIndex(int32_t id) = 0;
    virtual int32_t GetPointId(int32_t index) = 0;
    virtual int32_t GetNextPointId(int32_t id) = 0;
    virtual int32_t GetPreviousPointId(int32_t id) = 0;
    virtual int32_t GetLastPoint(float* x, float* y, uint8_t* type) = 0;
    virtual int32_t GetFirstPoint(float* x, float* y, uint8_t* type) = 0;
    virtual int32_t FindPointNear(const RKFloatPoint& position, const float& tolerance) = 0;
    virtual int32_t SetPoint(int32_t id, const RKFloatPoint* point, const uint8_t* type) = 0;
    virtual int32_t SetPoint(int32_t id, const float* x, const float* y, const uint8_t* type) = 0;
    virtual void OffsetPoint(int32_t id, const RKFloatPoint& vector) = 0;
    virtual float* GetXArray() = 0;
    virtual float* GetYArray() = 0;
    virtual uint8_t* GetTypeArray() = 0;
    virtual uint32_t* GetIdArray() = 0;
    virtual int32_t GetPointCount() = 0;
    virtual int32_t GetContourId() = 0;
    virtual int32_t GetTag() = 0;
    virtual void SetTag(int32_t tag) = 0;
    virtual void GetBounds(RKFloatRect& out) = 0;
    virtual void CalculateBounds(RKFloatRect& out) = 0;
    virtual void CopyFrom(RKInterfacePtr<IRKContour>& source) = 0;
    virtual void Clone(RKInterfacePtr<IRKContour>& out) = 0;
    virtual void Offset(RKFloatPoint vector) = 0;
    virtual void SetClosed(bool closed) = 0;
    virtual bool IsClosed() = 0;
    virtual void Reverse() = 0;
    virtual void InvalidateBounds() = 0;
    virtual void Interpolate(RKInterfacePtr<IRKContour>& a, RKInterfacePtr<IRKContour>& b, double t) = 0;
    virtual bool IsEqual(RKInterfacePtr<IRKContour>& other) = 0;

protected:
    ~IRKContour() = default;
};
