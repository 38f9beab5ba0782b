#pragma once
// Reads packed polygon records into new polygons. The builder hooks are
// virtual so that the polyline importers can build their own contours.
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKVector/IRKPolygonExporter.h"

class RKPackedBitReader;

class RKPolygonImporter : public RKUnknown, public virtual IRKPolygonImporter {
public:
    struct Mark {
        uint16_t bridge;
        uint16_t resume;
    };

    RKPolygonImporter();
    ~RKPolygonImporter() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    RKInterfacePtr<IRKPolygon>& ImportPolygon(RKInterfacePtr<IRKPolygon>& out, const uint8_t* record,
                                              RKFloatPoint& origin) override;
    bool ImportPolygonFrom(RKInterfacePtr<IRKPolygon>& out, const uint8_t* record, uint32_t available,
                           RKFloatPoint& origin) override;

    // The builder hooks.
    virtual void BeginPolygon() {}
    virtual void OnPointAdded(int32_t index, int32_t contourId, int32_t pointId);
    // The bytes after the mark table (at most `available`); answers the bytes used.
    virtual int32_t ReadExtraData(const uint8_t* cursor, int32_t n, uint32_t available);
    virtual IRKContour* CreateSizedContour(IRKPolygon* polygon, float** x, float** y, uint8_t** types, int32_t n,
                                           bool assignIds);
    virtual void CreateNewContour(RKInterfacePtr<IRKContour>& out, IRKPolygon* polygon);

    // Contours over [first, last) of the decoded points (last 0: all),
    // splitting at bridge points by the marks. A bridge point without a
    // usable mark is a line point; nesting never loops.
    void BuildContours(IRKPolygon* polygon, const float* x, const float* y, const uint8_t* codes, int32_t n,
                       const std::vector<Mark>& marks, int32_t first, int32_t last);
    // Decodes one delta stream of n values.
    static bool DecodeDeltas(RKPackedBitReader& reader, float* out, int32_t n);
    // Control points that do not come in pairs (damaged data) become lines.
    static void ValidateTypes(uint8_t* types, int32_t n);

protected:
    // The points of one record (size bytes, header included) into the
    // polygon. A one-contour record takes its contour from the sized-contour
    // hook when asked, else an editable contour. after receives the offset
    // just past the mark table and n the point count. False when damaged;
    // the contours read before the damage stay.
    bool DecodeRecord(IRKPolygon* polygon, const uint8_t* record, uint32_t size, bool sizedHook, size_t* after,
                      int32_t* n);
};

IRKUnknown* RKCreatePolygonImporter(void* argument);
