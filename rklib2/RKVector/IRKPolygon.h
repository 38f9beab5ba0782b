#pragma once
// The geometry of a vector shape: an ordered list of contours plus
// whole-polygon operations. No fill rule and no style.
#include <cstdint>

#include "rklib2/RKVector/IRKContour.h"

inline constexpr RKGUID IID_IRKPolygon = RKMakeGUID("{2168DC5E-1003-46BB-99E4-55CA6DC2BE2A}");

// An opaque place in the contour list; null is the end.
using RKPolygonPosition = void*;

class IRKPolygonPrivateList : public virtual IRKUnknown {
public:
    virtual RKPolygonPosition GetHeadPosition() = 0;
    // Hands out the contour at the position and moves to the next one.
    virtual void GetNext(RKInterfacePtr<IRKContour>& out, RKPolygonPosition* position) = 0;

protected:
    ~IRKPolygonPrivateList() = default;
};

class IRKPolygon : public virtual IRKPolygonPrivateList {
public:
    virtual void Clone(RKInterfacePtr<IRKPolygon>& out, bool editable) = 0;
    virtual void CopyFrom(RKInterfacePtr<IRKPolygon>& source, bool editable) = 0;
    virtual void AppendContours(RKInterfacePtr<IRKPolygon>& source, bool editable) = 0;
    virtual void AddRectangle(const RKFloatRect* rect, bool editable) = 0;
    virtual void Transform(const RKGfxTransformChain* chain) = 0;
    virtual void Offset(const float* dx, const float* dy) = 0;
    virtual void SetUserFlag(uint8_t flag) = 0;
    virtual int32_t CountCells(int32_t cellSize) = 0;
    virtual bool GetUserByte(uint8_t& out) = 0;
    virtual void SetUserByte(uint8_t value) = 0;
    virtual void Interpolate(RKInterfacePtr<IRKPolygon>& a, RKInterfacePtr<IRKPolygon>& b, double t) = 0;
    virtual bool IsEqual(RKInterfacePtr<IRKPolygon> other) = 0;
    virtual void CreateContour(RKInterfacePtr<IRKContour>& out) = 0;
    virtual void RemoveContour(RKInterfacePtr<IRKContour>& out, int32_t contourId) = 0;
    virtual void AddNewContour(RKInterfacePtr<IRKContour>& out, bool editable) = 0;
    virtual IRKContour* AddSizedContour(float** x, float** y, uint8_t** types, int32_t count, bool assignIds,
                                        bool editable) = 0;
    virtual void RemoveAllContours() = 0;
    virtual void AddContour(RKInterfacePtr<IRKContour>& contour) = 0;
    virtual void AddContourCopy(RKInterfacePtr<IRKContour>& contour, const RKFloatPoint* offset) = 0;
    virtual int32_t GetContourCount() = 0;
    virtual int32_t GetTotalPointCount() = 0;
    virtual void FindContour(RKInterfacePtr<IRKContour>& out, const int32_t* contourId) = 0;
    virtual void GetBounds(RKFloatRect& out) = 0;
    virtual void CentreOnOrigin(RKFloatPoint& out) = 0;
    virtual void AssignNewIds() = 0;

protected:
    ~IRKPolygon() = default;
};
