// Vector-file polylines: points, codes and marks of any value must build a
// polygon without a crash or an endless walk. Input: u16 point count, u16
// mark count, then 10-byte points and 8-byte marks as stored; the counts in
// the header may claim more than the arrays hold. The polygon is then
// exported and imported again.
#include <cstdint>
#include <cstring>
#include <vector>

#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKPolygonExporter.h"
#include "rklib2/RKVector/RKPolylineImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > (1u << 20))
        return 0;
    auto get = [&](size_t at, size_t n) {
        uint32_t v = 0;
        for (size_t i = 0; i < n && at + i < size; ++i)
            v |= uint32_t(data[at + i]) << (8 * i);
        return v;
    };
    RKPolylineData polyline;
    polyline.header.pointCount = int32_t(get(0, 2)) - 8;
    polyline.header.markCount = int32_t(get(2, 2)) - 8;
    size_t at = 4;
    const size_t points = (size - at) / 18 + 1;
    for (size_t i = 0; i < points && at + 10 <= size; ++i, at += 10)
        polyline.points.push_back({int32_t(get(at, 4)), int32_t(get(at + 4, 4)), uint8_t(data[at + 8] % 4),
                                   data[at + 9]});
    for (; at + 8 <= size; at += 8)
        polyline.marks.push_back({int32_t(get(at, 4)) % 4096, int32_t(get(at + 4, 4)) % 4096});
    RKPolylineImporter importer;
    RKInterfacePtr<IRKPolygon> polygon;
    importer.BuildFromPolylineData(polygon, &polyline);
    RKInterfacePtr<IRKPolygon> built = *importer.GetPolygon();
    if (!built)
        return 0;
    RKPolygonExporter exporter;
    exporter.HoldRecords(true);
    const uint8_t* record = exporter.ExportPolygon(built, 0, 0, RKPoint(0, 0));
    if (record) {
        uint32_t length = 0;
        std::memcpy(&length, record, 4);
        RKInterfacePtr<IRKPolygon> again;
        RKFloatPoint origin;
        RKPolygonImporter reader;
        reader.ImportPolygonFrom(again, record, length, origin);
    }
    exporter.HoldRecords(false);
    exporter.ReleaseRecords();
    return 0;
}
