#include "rklib2/RKVector/RKPolylineImporter.h"

#include <algorithm>
#include <cstring>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKFile2/IRKFileExternal.h"
#include "rklib2/RKFile2/IRKFileRead.h"
#include "rklib2/RKFile2/RKVectorFile.h"
#include "rklib2/RKGfxLib2/IRKFileBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxFillAlpha.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxFillGraduated.h"
#include "rklib2/RKVector/IRKEditContour.h"
#include "rklib2/RKVector/RKPackedBits.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKTemplateVector.h"
#include "rklib2/RKVector/RKVectorPenStyle.h"
#include "rklib2/RKVector/RKVectorProperties.h"

namespace RKPolylineImporterDetail {

uint32_t PolylineGet32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int16_t PolylineGetI16(const uint8_t* p)
{
    return static_cast<int16_t>(p[0] | p[1] << 8);
}

uint32_t PolylineColour24(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// A stored translucency byte: 0 is opaque.
void PolylineSetTranslucency(IRKGfxFill* fill, uint8_t translucency)
{
    fill->SetOpacity(static_cast<uint8_t>(255 - translucency));
}

RKInterfacePtr<IRKGfxFill> PolylineNewFill(uint32_t kind)
{
    RKInterfacePtr<IRKGfxFill> f;
    switch (kind) {
    case 1:
        f.Attach(static_cast<IRKGfxFill*>(new RKGfxFillColour()));
        break;
    case 2:
        f.Attach(static_cast<IRKGfxFill*>(new RKGfxFillGraduated()));
        break;
    case 3:
        f.Attach(static_cast<IRKGfxFill*>(new RKGfxFillAlpha()));
        break;
    default:
        break;
    }
    return f;
}

bool PolylineReadObject(IRKUnknown* object, RKByteCursor& cursor)
{
    RKInterfacePtr<IRKFileBuffer> buffer;
    if (!object || !object->QueryInterface(IID_IRKFileBuffer, buffer.GetVoidAddressOf()))
        return false;
    return buffer->Read(cursor);
}

} // namespace RKPolylineImporterDetail

using namespace RKPolylineImporterDetail;

bool RKPolylineImporter::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKPolylineImporter))
        return Answer(static_cast<IRKPolylineImporter*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

bool RKPolylineImporter::ReadFills(uint32_t count, RKPolylineFills& fills, const uint8_t* table,
                                   const uint8_t* trailer, uint32_t version, const uint8_t* end)
{
    fills.clear();
    fills.resize(count);
    if (!trailer) {
        const size_t step = version <= 256 ? 3 : 4;
        if (!table || size_t(end - table) / step < count)
            return false;
        for (uint32_t i = 0; i < count; ++i, table += step) {
            RKInterfacePtr<IRKGfxFill> f = PolylineNewFill(1);
            RKInterfacePtr<IRKGfxFillColour> colour;
            if (f.QueryInto(IID_IRKGfxFillColour, colour))
                colour->SetColour(PolylineColour24(table));
            if (version >= 257)
                PolylineSetTranslucency(f.Get(), table[3]);
            fills[i] = f;
        }
        return true;
    }
    RKByteCursor cursor(trailer, trailer < end ? size_t(end - trailer) : 0);
    for (uint32_t i = 0; i < count; ++i) {
        if (m_legacyFormat) {
            if (cursor.GetRemaining() < 8)
                return false;
            const uint8_t* at = cursor.GetPosition();
            const uint32_t kind = PolylineGet32(at);
            if (kind > 2) {
                // Not a fill: stepped over by the size at offset 4.
                const uint32_t step = PolylineGet32(at + 4);
                if (step < 8 || !cursor.Skip(step))
                    return false;
                continue;
            }
            RKInterfacePtr<IRKGfxFill> f = PolylineNewFill(kind == 0 ? 1 : kind);
            f->SetCompactForm(1);
            if (!PolylineReadObject(f.Get(), cursor) || cursor.GetPosition() == at)
                return false;
            fills[i] = f;
            continue;
        }
        if (cursor.GetRemaining() < 4)
            return false;
        const uint8_t* at = cursor.GetPosition();
        const uint32_t size = PolylineGet32(at);
        if (size == 0) {
            cursor.Skip(4);
            continue;
        }
        if (size < 5 || size > cursor.GetRemaining())
            return false;
        RKInterfacePtr<IRKGfxFill> f = PolylineNewFill(at[4]);
        if (f) {
            RKByteCursor own(at + 5, size - 5);
            if (PolylineReadObject(f.Get(), own))
                fills[i] = f;
        }
        cursor.Skip(size);
    }
    return true;
}

bool RKPolylineImporter::ReadPens(uint32_t count, RKPolylinePens& pens, const uint8_t* table,
                                  const uint8_t* trailer, uint32_t version, const uint8_t* end)
{
    pens.clear();
    pens.resize(count);
    const size_t step = version <= 256 ? 6 : 7;
    if (!trailer && (!table || size_t(end - table) / step < count))
        return false;
    RKByteCursor cursor(trailer ? trailer : table, trailer && trailer < end ? size_t(end - trailer) : 0);
    for (uint32_t i = 0; i < count; ++i) {
        RKInterfacePtr<IRKVectorPenProperties2> pen;
        pen.Attach(new RKVectorPenProperties2());
        if (!trailer) {
            const uint8_t* e = table + size_t(i) * step;
            RKInterfacePtr<IRKVectorPenStyle> style;
            style.Attach(new RKVectorPenStyle());
            style->SetKind(kRKPenStylePlain);
            pen->SetStyle(style);
            RKInterfacePtr<IRKGfxFill> f = PolylineNewFill(1);
            RKInterfacePtr<IRKGfxFillColour> colour;
            if (f.QueryInto(IID_IRKGfxFillColour, colour))
                colour->SetColour(PolylineColour24(e + 1));
            if (version >= 257)
                PolylineSetTranslucency(f.Get(), e[6]);
            pen->SetFill(f);
            pen->SetWidth(static_cast<float>(e[0]));
            pen->SetMitreExtra(static_cast<float>(e[5]));
            const int32_t join = e[4] > 3 ? int32_t(kRKJoinRound) : e[4];
            pen->SetJoinKind(join);
            pens[i] = pen;
            continue;
        }
        if (m_legacyFormat) {
            const uint8_t* at = cursor.GetPosition();
            pen->SetLegacyFormat(true);
            if (!PolylineReadObject(pen.Get(), cursor) || cursor.GetPosition() == at)
                return false;
            pens[i] = pen;
            continue;
        }
        if (cursor.GetRemaining() < 4)
            return false;
        const uint8_t* at = cursor.GetPosition();
        const uint32_t size = PolylineGet32(at);
        if (size == 0) {
            if (!cursor.Skip(8))
                return false;
            continue;
        }
        if (size < 5 || size > cursor.GetRemaining())
            return false;
        RKByteCursor own(at + 5, size - 5);
        if (PolylineReadObject(pen.Get(), own))
            pens[i] = pen;
        cursor.Skip(size);
    }
    return true;
}

int32_t RKPolylineImporter::ReadRecord(IRKPolygon* polygon, const uint8_t* record, uint32_t size,
                                       const RKPolylinePens& pens, const RKPolylineFills& fills,
                                       RKInterfacePtr<IRKVectorPenProperties2>& pen,
                                       RKInterfacePtr<IRKVectorBrushProperties>& brush, RKFloatPoint& origin)
{
    if (!polygon || !record || size < kRKPackedPolygonHeaderSize || PolylineGet32(record) < kRKPackedPolygonHeaderSize)
        return -1;
    size = std::min(size, PolylineGet32(record));
    const int32_t penIndex = PolylineGetI16(record + 4), fillIndex = PolylineGetI16(record + 6);
    // -1 is none; every other index must name an entry.
    if (penIndex < -1 || penIndex >= int64_t(pens.size()) || fillIndex < -1 || fillIndex >= int64_t(fills.size()))
        return -1;
    BeginPolygon();
    brush.Release();
    if (fillIndex >= 0) {
        brush.Attach(new RKVectorBrushProperties());
        if (const RKInterfacePtr<IRKGfxFill>& f = fills[size_t(fillIndex)]) {
            RKInterfacePtr<IRKGfxFill> copy;
            f->Clone(copy);
            brush->SetFill(copy);
        }
    }
    pen.Release();
    if (penIndex >= 0 && pens[size_t(penIndex)]) {
        RKInterfacePtr<IRKVectorPenProperties> copy = pens[size_t(penIndex)]->Clone();
        copy.QueryInto(IID_IRKVectorPenProperties2, pen);
    }
    origin = RKFloatPoint(static_cast<float>(static_cast<int32_t>(PolylineGet32(record + 12)) / 65536.0),
                          static_cast<float>(static_cast<int32_t>(PolylineGet32(record + 16)) / 65536.0));
    m_target = polygon;
    size_t after = 0;
    int32_t n = 0;
    const bool whole = DecodeRecord(polygon, record, size, true, &after, &n);
    const int32_t extra = whole ? ReadExtraData(record + after, n, static_cast<uint32_t>(size - after)) : 0;
    m_target = nullptr;
    return whole ? extra : -1;
}

int32_t RKPolylineImporter::ReadPolygonRecord(RKInterfacePtr<IRKPolygon>& polygon, const uint8_t* record,
                                              uint32_t available, const RKPolylinePens& pens,
                                              const RKPolylineFills& fills, uint32_t)
{
    if (!record || available < kRKPackedPolygonHeaderSize)
        return -1;
    const uint32_t size = PolylineGet32(record);
    if (size < kRKPackedPolygonHeaderSize || size > available)
        return -1;
    if (polygon) {
        m_polygon = polygon;
    } else {
        m_polygon.Attach(new RKPolygon());
    }
    return ReadRecord(m_polygon.Get(), record, size, pens, fills, m_pen, m_brush, m_origin);
}

bool RKPolylineImporter::ReadBlock(RKInterfacePtr<IRKTemplateVector>& vector, const uint8_t* block,
                                   uint32_t available)
{
    if (!vector)
        vector.Attach(new RKTemplateVector());
    if (!block || available < 4 || PolylineGet32(block) != kRKPolylineMagic)
        return false;
    if (available < kRKPolylineHeaderSize)
        return false;
    const uint32_t version = PolylineGet32(block + 4);
    const uint32_t stored = PolylineGet32(block + 8);
    // The block's own size must hold its header and lie within what was given.
    if (stored < kRKPolylineHeaderSize || stored > available)
        return false;
    const uint64_t size = stored;
    const uint8_t* end = block + size;
    vector->SetOffset(RKFloatPoint(static_cast<float>(PolylineGetI16(block + 12)), static_cast<float>(PolylineGetI16(block + 14))));
    const uint32_t polygons = PolylineGet32(block + 20), penCount = PolylineGet32(block + 24), fillCount = PolylineGet32(block + 28);
    const uint64_t penStep = version <= 256 ? 6 : 7, fillStep = version <= 256 ? 3 : 4;
    const uint64_t fillTable = kRKPolylineHeaderSize + penStep * penCount;
    const uint64_t first = fillTable + fillStep * fillCount;
    if (first > size)
        return false;

    // The trailer lies after the records, when the block's size leaves room.
    int64_t rest = int64_t(size - first);
    uint64_t at = first;
    const uint8_t* fillTrailer = nullptr;
    const uint8_t* penTrailer = nullptr;
    if (rest > 0) {
        for (uint32_t k = 0; k < polygons && rest > 0; ++k) {
            const uint32_t recordSize = at + 4 <= size ? PolylineGet32(block + at) : 0;
            if (recordSize < kRKPackedPolygonHeaderSize) {
                rest = 0; // a damaged record: no trailer to find
                break;
            }
            rest -= recordSize;
            at += recordSize;
        }
        if (rest > 0) {
            fillTrailer = block + at;
            if (rest > 8) {
                for (uint32_t k = 0; k < fillCount && rest > 8; ++k) {
                    uint32_t step = 0;
                    if (version >= 258)
                        step = at + 4 <= size ? PolylineGet32(block + at) : 0;
                    else
                        step = at + 8 <= size ? PolylineGet32(block + at + 4) : 0;
                    if (version >= 258 && step == 0)
                        step = 4;
                    if (step < 4) {
                        rest = 0;
                        break;
                    }
                    rest -= step;
                    at += step;
                }
                if (rest > 0 && at < size)
                    penTrailer = block + at;
            }
        }
    }

    SetLegacyFormat(version < 258);
    RKPolylineFills fills;
    RKPolylinePens pens;
    bool whole = ReadFills(fillCount, fills, block + fillTable, fillTrailer, version, end);
    if (!ReadPens(penCount, pens, block + kRKPolylineHeaderSize, penTrailer, version, end))
        whole = false;

    // Each record takes at least its header: more cannot be in the block.
    const uint64_t possible = (size - first) / kRKPackedPolygonHeaderSize;
    const uint32_t count = uint32_t(std::min<uint64_t>(polygons, possible));
    if (count < polygons)
        whole = false;
    vector->SetSubVectorCount(int32_t(std::min<uint32_t>(count, RKTemplateVector::kMaxSubVectors)));
    at = first;
    for (uint32_t k = 0; k < count && k < uint32_t(RKTemplateVector::kMaxSubVectors); ++k) {
        const uint32_t recordSize = at + 4 <= size ? PolylineGet32(block + at) : 0;
        if (recordSize < kRKPackedPolygonHeaderSize || recordSize > size - at) {
            whole = false;
            break;
        }
        RKInterfacePtr<IRKPolygon> polygon;
        polygon.Attach(new RKPolygon());
        RKInterfacePtr<IRKVectorPenProperties2> pen;
        RKInterfacePtr<IRKVectorBrushProperties> brush;
        RKFloatPoint origin;
        // An index outside the tables stops this record and every later one.
        if (ReadRecord(polygon.Get(), block + at, recordSize, pens, fills, pen, brush, origin) < 0) {
            whole = false;
            if (polygon->GetContourCount() == 0)
                break;
        }
        vector->SetSubVector(int32_t(k), polygon, brush, pen, origin);
        if (!whole)
            break;
        at += recordSize;
    }
    for (auto& f : fills)
        f.Release();
    for (auto& p : pens)
        p.Release();
    return whole;
}

void RKPolylineImporter::BuildFromPolylineData(RKInterfacePtr<IRKPolygon>& polygon, const RKPolylineData* data)
{
    BeginPolygon();
    if (polygon) {
        polygon->RemoveAllContours();
        m_polygon = polygon;
    } else {
        m_polygon.Attach(new RKPolygon());
    }
    if (!data)
        return;
    const int64_t stated = data->header.pointCount > 0 ? data->header.pointCount : 0;
    const auto n = static_cast<int32_t>(std::min<int64_t>({stated, int64_t(data->points.size()), INT32_MAX}));
    if (n <= 0)
        return;
    std::vector<float> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    std::vector<uint8_t> codes(static_cast<size_t>(n));
    std::vector<Mark> marks;
    const int64_t markCount =
        std::min<int64_t>(data->header.markCount > 0 ? data->header.markCount : 0, int64_t(data->marks.size()));
    for (int32_t i = 0; i < n; ++i) {
        const RKPolylinePoint& p = data->points[size_t(i)];
        x[size_t(i)] = static_cast<float>(p.x / 65536.0);
        y[size_t(i)] = static_cast<float>(p.y / 65536.0);
        codes[size_t(i)] = p.code;
        if (i < markCount) {
            const RKPolylineMark& m = data->marks[size_t(i)];
            // Marks that cannot name a point are left out: their bridges are lines.
            if (m.first >= 0 && m.first <= 0xFFFF && m.second >= 0 && m.second <= 0xFFFF)
                marks.push_back({uint16_t(m.first), uint16_t(m.second)});
        }
    }
    m_target = m_polygon.Get();
    BuildContours(m_polygon.Get(), x.data(), y.data(), codes.data(), n, marks, 0, 0);
    m_target = nullptr;
    RKPolygonPosition position = m_polygon->GetHeadPosition();
    while (position) {
        RKInterfacePtr<IRKContour> contour;
        m_polygon->GetNext(contour, &position);
        float* cx = nullptr;
        float* cy = nullptr;
        uint8_t* types = nullptr;
        int32_t count = 0;
        if (contour)
            contour->GetArrays(&cx, &cy, &types, &count);
        if (types)
            ValidateTypes(types, count);
    }
}

void RKPolylineImporter::ImportFile(RKInterfacePtr<IRKPolygon>& polygon, RKString path)
{
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKFileRead> file;
    RKInterfacePtr<IRKFileExternal> external;
    if (!app || !app->CreateInstance(CLSID_RKVectorFile, IID_IRKFileRead, file) || !file ||
        !file.QueryInto(IID_IRKFileExternal, external)) {
        polygon.Release();
        return;
    }
    external->SetPath(path.GetText());
    if (!external->Open(RK_OPEN_READ)) {
        polygon.Release();
        return;
    }
    RKPolylineData data;
    file->Read(&data, 0, nullptr);
    BuildFromPolylineData(polygon, &data);
    external->Close();
}

void RKEditorPolylineImporter::OnPointAdded(int32_t index, int32_t contourId, int32_t pointId)
{
    m_remap.push_back({contourId, pointId, index});
}

IRKContour* RKEditorPolylineImporter::CreateSizedContour(IRKPolygon* polygon, float** x, float** y, uint8_t** types,
                                                        int32_t n, bool assignIds)
{
    return polygon->AddSizedContour(x, y, types, n, assignIds, true);
}

void RKEditorPolylineImporter::CreateNewContour(RKInterfacePtr<IRKContour>& out, IRKPolygon* polygon)
{
    polygon->AddNewContour(out, true);
}

int32_t RKEditorPolylineImporter::ReadEditBits(const uint8_t* buffer, uint32_t available, int32_t n,
                                               std::vector<uint8_t>& bits)
{
    const auto bytes = static_cast<uint32_t>((int64_t(n) + 7) / 8);
    if (!buffer || bytes > available)
        return 0;
    RKPackedBitReader reader(buffer, bytes);
    bits.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        bits[size_t(i)] = static_cast<uint8_t>(reader.Get(1));
    return static_cast<int32_t>(bytes);
}

int32_t RKEditorPolylineImporter::ReadExtraData(const uint8_t* cursor, int32_t n, uint32_t available)
{
    if (n <= 0)
        return 0;
    std::vector<uint8_t> bits;
    const int32_t used = ReadEditBits(cursor, available, n, bits);
    IRKPolygon* polygon = m_target;
    if (used == 0 || !polygon)
        return used;
    if (!m_remap.empty()) {
        size_t i = 0;
        while (i < m_remap.size()) {
            const int32_t id = m_remap[i].contourId;
            RKInterfacePtr<IRKContour> contour;
            polygon->FindContour(contour, &id);
            RKInterfacePtr<IRKEditContour> edit;
            if (contour)
                contour.QueryInto(IID_IRKEditContour, edit);
            for (; i < m_remap.size() && m_remap[i].contourId == id; ++i) {
                const Remap& r = m_remap[i];
                if (!edit || r.index < 0 || r.index >= n)
                    continue;
                const int32_t at = contour->GetPointIndex(r.pointId);
                if (at >= 0)
                    edit->SetEditValue(at, bits[size_t(r.index)]);
            }
        }
        return used;
    }
    RKPolygonPosition position = polygon->GetHeadPosition();
    while (position) {
        RKInterfacePtr<IRKContour> contour;
        polygon->GetNext(contour, &position);
        RKInterfacePtr<IRKEditContour> edit;
        if (!contour || !contour.QueryInto(IID_IRKEditContour, edit))
            continue;
        const int32_t points = std::min(n, contour->GetPointCount());
        for (int32_t i = 0; i < points; ++i)
            edit->SetEditValue(i, bits[size_t(i)]);
    }
    return used;
}

IRKUnknown* RKCreatePolylineImporter(void*)
{
    return static_cast<IRKPolylineImporter*>(new RKPolylineImporter());
}

IRKUnknown* RKCreateEditorPolylineImporter(void*)
{
    return static_cast<IRKPolylineImporter*>(new RKEditorPolylineImporter());
}
