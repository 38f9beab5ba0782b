#pragma once
// A contour with one edit value per point that follows its point through
// every change of the point set.
#include "rklib2/RKVector/IRKEditContour.h"
#include "rklib2/RKVector/RKContour.h"

class RKEditContour : public RKContour, public virtual IRKEditContour {
public:
    RKEditContour() = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // Edit-value forms
    int32_t AddPoint(const RKPoint* point, uint8_t type, uint32_t value) override;
    int32_t AddPoint(const RKFloatPoint* point, uint8_t type, uint32_t value) override;
    int32_t AddPoint(float x, float y, uint8_t type, uint32_t value) override;
    int32_t AddPoints(const float* x, const float* y, const uint8_t* types, const uint32_t* values, int32_t count,
                      const uint32_t* ids) override;
    int32_t Reserved4(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    using RKContour::Reserved4;
    int32_t Reserved5(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t InsertPoints(int32_t beforeId, const float* x, const float* y, const uint8_t* types,
                         const uint32_t* values, int32_t count) override;
    int32_t InsertPointArraysReversed(int32_t index, const float* x, const float* y, const uint8_t* types,
                                      const uint32_t* values, int32_t count) override;
    int32_t InsertPointArrays(int32_t index, const float* x, const float* y, const uint8_t* types,
                              const uint32_t* values, int32_t count) override;
    void SetEditValue(int32_t index, uint32_t value) override;
    uint32_t* GetEditValueArray() override;

    // Contour operations that move edit values with the points
    int32_t AddPoint(const RKPoint* point, uint8_t type) override;
    int32_t AddPoint(const RKFloatPoint* point, uint8_t type) override;
    int32_t AddPoint(float x, float y, uint8_t type) override;
    int32_t AddPoints(const float* x, const float* y, const uint8_t* types, int32_t count,
                      const uint32_t* ids) override;
    bool RemovePointAt(int32_t index) override;
    bool RemovePoints(int32_t index, int32_t count) override;
    bool InsertPoint(int32_t beforeId, const float& x, const float& y, uint8_t type) override;
    int32_t InsertPoints(int32_t beforeId, const float* x, const float* y, const uint8_t* types,
                         int32_t count) override;
    void CopyFrom(RKInterfacePtr<IRKContour>& source) override;
    void SetClosed(bool closed) override;
    void Reverse() override;
    void Interpolate(RKInterfacePtr<IRKContour>& a, RKInterfacePtr<IRKContour>& b, double t) override;
    void SetPointCount(int32_t count, bool assignIds) override;
    int32_t InsertPointArraysReversed(int32_t index, const float* x, const float* y, const uint8_t* types,
                                      int32_t count) override;
    int32_t InsertPointArrays(int32_t index, const float* x, const float* y, const uint8_t* types,
                              int32_t count) override;

private:
    // One value per point in use (new ones 0).
    void SyncValues() { m_values.SetSize(m_count); }

    RKStdTypeArray<uint32_t, 64> m_values;
};
