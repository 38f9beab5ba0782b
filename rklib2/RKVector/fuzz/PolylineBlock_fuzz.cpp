// Polyline blocks and single polygon records from publication data: any
// bytes must read without a crash or an endless walk. The first byte picks
// the reader: 0 the importer's block reader, 1 the editor importer's, 2 a
// single record read with the fixed tables of the block that follows it
// (N, F, version in the next 9 bytes), 3 the same through the editor
// importer. What was read is then drawn into a shape list.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rklib2/RKVector/RKPolylineImporter.h"
#include "rklib2/RKVector/RKTemplateVector.h"
#include "rklib2/RKVector/RKVectorDraw.h"
#include "rklib2/RKVector/fuzz/RKVectorFuzzApp.h"

namespace RKPolylineBlockFuzz {

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Collect(IRKTemplateVector* t)
{
    RKVectorShapeList list;
    RKVectorDraw drawer;
    drawer.SetShapeList(&list);
    RKFloatRect bounds;
    t->GetBounds(bounds);
    for (int32_t i = 0; i < t->GetSubVectorCount() && i < 64; ++i) {
        RKInterfacePtr<IRKPolygon> polygon;
        RKInterfacePtr<IRKVectorBrushProperties> brush;
        RKInterfacePtr<IRKVectorPenProperties2> pen;
        RKFloatPoint origin;
        t->GetSubVector(i, polygon, brush, pen, origin);
        if (pen && pen->GetWidth() > 16.0f)
            pen->SetWidth(16.0f); // the width is not what is being tested
        drawer.SetBrushProperties(brush);
        drawer.SetPenProperties(RKInterfacePtr<IRKVectorPenProperties>(pen.Get()));
        if (polygon && polygon->GetTotalPointCount() < 5000)
            drawer.Draw(polygon, nullptr, nullptr);
    }
}

} // namespace RKPolylineBlockFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace RKPolylineBlockFuzz;
    if (size < 1 || size > (1u << 20))
        return 0;
    RKVectorFuzzApp();
    const uint8_t mode = data[0] & 3;
    RKPolylineImporter plain;
    RKEditorPolylineImporter editor;
    RKPolylineImporter& importer = (mode & 1) ? editor : plain;
    // A copy of exactly the bytes given, so that any read past them is caught.
    std::vector<uint8_t> bytes(data + 1, data + size);
    if (mode < 2) {
        RKInterfacePtr<IRKTemplateVector> t;
        importer.ReadBlock(t, bytes.data(), uint32_t(bytes.size()));
        if (!t)
            std::abort();
        Collect(t.Get());
        return 0;
    }
    if (bytes.size() < 9)
        return 0;
    const uint32_t pens = bytes[0] % 8, fills = bytes[1] % 8;
    const uint32_t version = 255 + bytes[2] % 5;
    const uint8_t* end = bytes.data() + bytes.size();
    const uint8_t* table = bytes.data() + 9;
    RKPolylinePens penTable;
    RKPolylineFills fillTable;
    importer.SetLegacyFormat(version < 258);
    const bool trailer = bytes[3] & 1;
    importer.ReadPens(pens, penTable, table, trailer ? table : nullptr, version, end);
    importer.ReadFills(fills, fillTable, table, trailer ? table + Get32(bytes.data() + 4) % 64 : nullptr, version, end);
    if (penTable.size() != pens || fillTable.size() != fills)
        std::abort();
    const size_t skip = std::min<size_t>(bytes.size() - 9, bytes[8]);
    RKInterfacePtr<IRKPolygon> polygon;
    importer.ReadPolygonRecord(polygon, table + skip, uint32_t(end - table - skip), penTable, fillTable, version);
    importer.ReadPolygonRecord(polygon, table + skip, uint32_t(end - table - skip), penTable, fillTable, version);
    return 0;
}
