#pragma once
// A polygon that keeps its contour objects when emptied and reuses them for
// the next contours it gets: a polygon rebuilt per stroke allocates only
// when it grows. Entries from the spare marker on are spares.
#include "rklib2/RKVector/RKPolygon.h"

class RKPolygonBuffered : public RKPolygon {
public:
    RKPolygonBuffered() = default;

    void RemoveAllContours() override;
    int32_t GetCount() override;
    RKPolygonPosition GetHeadPosition() override;
    void GetNext(RKInterfacePtr<IRKContour>& out, RKPolygonPosition* position) override;
    IRKContour* AddSizedContour(float** x, float** y, uint8_t** types, int32_t count, bool assignIds,
                                bool editable) override;
    void AppendContours(RKInterfacePtr<IRKPolygon>& source, bool editable) override;
    void AddContourCopy(RKInterfacePtr<IRKContour>& contour, const RKFloatPoint* offset) override;
    // New entries go in front of the spares, where every walk sees them.
    RKPolygonPosition AddTail(IRKContour* contour) override;

    int32_t GetSpareCount();

private:
    // The contour at the marker (moving the marker on), or a new plain one
    // appended; null when there is no spare and no new one is wanted.
    IRKContour* TakeSpareOrNew();

    RKPolygonPosition m_spare = nullptr;
};
