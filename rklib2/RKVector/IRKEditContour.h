#pragma once
// A contour with one 32-bit edit value per point, kept aligned with the
// points through every insertion, removal, reversal and copy.
#include "rklib2/RKVector/IRKContour.h"

inline constexpr RKGUID IID_IRKEditContour = RKMakeGUID("{BCA574E5-C700-468F-B871-AFEEA669457B}");

class IRKEditContour : public virtual IRKUnknown {
public:
    virtual int32_t AddPoint(const RKPoint* point, uint8_t type, uint32_t value) = 0;
    virtual int32_t AddPoint(const RKFloatPoint* point, uint8_t type, uint32_t value) = 0;
    virtual int32_t AddPoint(float x, float y, uint8_t type, uint32_t value) = 0;
    virtual int32_t AddPoints(const float* x, const float* y, const uint8_t* types, const uint32_t* values,
                              int32_t count, const uint32_t* ids) = 0;
    virtual int32_t Reserved4(int32_t, int32_t, int32_t, int32_t, int32_t) = 0;
    virtual int32_t Reserved5(int32_t, int32_t, int32_t, int32_t, int32_t) = 0;
    virtual int32_t InsertPoints(int32_t beforeId, const float* x, const float* y, const uint8_t* types,
                                 const uint32_t* values, int32_t count) = 0;
    virtual int32_t InsertPointArraysReversed(int32_t index, const float* x, const float* y, const uint8_t* types,
                                              const uint32_t* values, int32_t count) = 0;
    virtual int32_t InsertPointArrays(int32_t index, const float* x, const float* y, const uint8_t* types,
                                      const uint32_t* values, int32_t count) = 0;
    virtual void SetEditValue(int32_t index, uint32_t value) = 0;
    virtual uint32_t* GetEditValueArray() = 0;

protected:
    ~IRKEditContour() = default;
};
