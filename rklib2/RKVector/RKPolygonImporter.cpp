#include "rklib2/RKVector/RKPolygonImporter.h"

#include <algorithm>
#include <cstring>

#include "rklib2/RKVector/RKPackedBits.h"
#include "rklib2/RKVector/RKPolygon.h"

namespace RKPolygonImporterDetail {

constexpr uint8_t kImportClosedStart = 0x10, kImportOpenStart = 0x11, kImportLine = 0x14, kImportControl = 0x18;
// The coordinates a record can store: 24.8 values within +-2^30, as floats.
constexpr float kImportLowest = -4194304.0f, kImportHighest = 4194303.5f;

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

} // namespace RKPolygonImporterDetail

using namespace RKPolygonImporterDetail;

RKPolygonImporter::RKPolygonImporter() = default;

RKPolygonImporter::~RKPolygonImporter() = default;

bool RKPolygonImporter::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKPolygonImporter))
        return Answer(static_cast<IRKPolygonImporter*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKPolygonImporter::OnPointAdded(int32_t, int32_t, int32_t) {}

int32_t RKPolygonImporter::ReadExtraData(const uint8_t*, int32_t, uint32_t)
{
    return 0;
}

IRKContour* RKPolygonImporter::CreateSizedContour(IRKPolygon* polygon, float** x, float** y, uint8_t** types,
                                                  int32_t n, bool assignIds)
{
    return polygon->AddSizedContour(x, y, types, n, assignIds, false);
}

void RKPolygonImporter::CreateNewContour(RKInterfacePtr<IRKContour>& out, IRKPolygon* polygon)
{
    polygon->AddNewContour(out, false);
}

bool RKPolygonImporter::DecodeDeltas(RKPackedBitReader& reader, float* out, int32_t n)
{
    int32_t first = 0;
    if (n <= 0 || !reader.ReadInt32(&first))
        return n <= 0;
    // The sum is kept exactly in 24.8 and each point rounded to a float
    // once, so that reading, writing and reading give the same polygon
    // (single-precision sums drift once deltas pass 2^24). Points are kept
    // within what a record can store again (the exporter's range).
    auto stored = [](int64_t fixed) {
        const float v = static_cast<float>(static_cast<double>(fixed) / 256.0);
        return std::clamp(v, kImportLowest, kImportHighest);
    };
    int64_t sum = first;
    out[0] = stored(sum);
    const int32_t w = static_cast<int32_t>(reader.Get(5)) + 1;
    const int64_t half = int64_t{1} << (w - 1);
    for (int32_t i = 1; i < n; ++i) {
        sum += int64_t(reader.Get(w)) - half;
        out[i] = stored(sum);
    }
    reader.AlignToByte();
    return !reader.IsOverrun();
}

void RKPolygonImporter::ValidateTypes(uint8_t* types, int32_t n)
{
    for (int32_t i = 1; i < n;) {
        if (types[i] != kImportControl) {
            ++i;
            continue;
        }
        // A curve is two controls and an end point, or two controls that
        // close the contour into its first point.
        if (i + 1 < n && types[i + 1] == kImportControl && (i + 2 == n || types[i + 2] != kImportControl)) {
            i += i + 2 == n ? 2 : 3;
            continue;
        }
        types[i] = kImportLine;
        ++i;
    }
}

void RKPolygonImporter::BuildContours(IRKPolygon* polygon, const float* x, const float* y, const uint8_t* codes,
                                      int32_t n, const std::vector<Mark>& marks, int32_t first, int32_t last)
{
    // The nesting of the record, walked with an explicit stack so that
    // damaged marks can neither loop nor recurse without end.
    struct Frame {
        RKInterfacePtr<IRKContour> contour;
        int32_t id = 0;
        int32_t i = 0;
        int32_t last = 0;
        bool firstPoint = true;
    };
    std::vector<Frame> stack;
    auto open = [&](int32_t from, int32_t to) {
        Frame f;
        CreateNewContour(f.contour, polygon);
        f.id = f.contour ? f.contour->GetContourId() : 0;
        f.i = from;
        f.last = to;
        stack.push_back(std::move(f));
    };
    open(first, last == 0 ? n : std::min(last, n));
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.i >= f.last || !f.contour) {
            stack.pop_back();
            continue;
        }
        const int32_t i = f.i;
        if (codes[i] == 2) {
            int32_t resume = -1;
            for (const Mark& m : marks)
                if (m.bridge == i) {
                    resume = m.resume;
                    break;
                }
            // The run must lie ahead of the bridge and inside this contour's range.
            if (resume > i + 1 && resume <= f.last) {
                f.i = resume; // the walk goes on at r - 1, then steps to r
                const int32_t from = i + 1, to = resume - 1;
                open(from, to);
                continue;
            }
        }
        RKFloatPoint p(x[i], y[i]);
        if (f.firstPoint) {
            const int32_t id = f.contour->AddPoint(&p, kImportClosedStart);
            OnPointAdded(i, f.id, id);
            f.firstPoint = false;
        } else if (codes[i] == 1) {
            f.contour->AddPoint(&p, kImportControl);
        } else {
            const int32_t id = f.contour->AddPoint(&p, kImportLine);
            OnPointAdded(i, f.id, id);
        }
        ++f.i;
    }
}

bool RKPolygonImporter::DecodeRecord(IRKPolygon* polygon, const uint8_t* record, uint32_t size, bool sizedHook,
                                     size_t* after, int32_t* count)
{
    *after = kRKPackedPolygonHeaderSize;
    const int32_t n = Get16(record + 20);
    const int32_t m = Get16(record + 22);
    const bool closed = record[8] != 0;
    *count = n;
    if (n == 0)
        return true;
    RKPackedBitReader reader(record + kRKPackedPolygonHeaderSize, size - kRKPackedPolygonHeaderSize);
    if (m > 0) {
        std::vector<float> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
        std::vector<uint8_t> codes(static_cast<size_t>(n));
        if (!DecodeDeltas(reader, x.data(), n) || !DecodeDeltas(reader, y.data(), n))
            return false;
        for (int32_t i = 0; i < n; ++i)
            codes[static_cast<size_t>(i)] = static_cast<uint8_t>(reader.Get(2));
        reader.AlignToByte();
        std::vector<Mark> marks(static_cast<size_t>(m));
        for (Mark& mark : marks)
            if (!reader.ReadUInt16(&mark.bridge) || !reader.ReadUInt16(&mark.resume))
                break;
        if (reader.IsOverrun())
            return false;
        *after = kRKPackedPolygonHeaderSize + reader.GetBytePosition();
        BuildContours(polygon, x.data(), y.data(), codes.data(), n, marks, 0, 0);
        RKPolygonPosition position = polygon->GetHeadPosition();
        while (position) {
            RKInterfacePtr<IRKContour> contour;
            polygon->GetNext(contour, &position);
            float* cx = nullptr;
            float* cy = nullptr;
            uint8_t* types = nullptr;
            int32_t points = 0;
            if (contour)
                contour->GetArrays(&cx, &cy, &types, &points);
            if (types)
                ValidateTypes(types, points);
        }
        return true;
    }
    float* x = nullptr;
    float* y = nullptr;
    uint8_t* types = nullptr;
    IRKContour* contour = sizedHook ? CreateSizedContour(polygon, &x, &y, &types, n, true)
                                    : polygon->AddSizedContour(&x, &y, &types, n, true, true);
    if (!contour || !x || !y || !types)
        return false;
    const bool read = DecodeDeltas(reader, x, n) && DecodeDeltas(reader, y, n);
    reader.Get(2);
    types[0] = closed ? kImportClosedStart : kImportOpenStart;
    for (int32_t i = 1; i < n; ++i)
        types[i] = reader.Get(2) == 1 ? kImportControl : kImportLine;
    reader.AlignToByte();
    ValidateTypes(types, n);
    if (!read || reader.IsOverrun()) {
        // What could not be read stays at the last good point.
        polygon->RemoveAllContours();
        return false;
    }
    *after = kRKPackedPolygonHeaderSize + reader.GetBytePosition();
    return true;
}

bool RKPolygonImporter::ImportPolygonFrom(RKInterfacePtr<IRKPolygon>& out, const uint8_t* record,
                                          uint32_t available, RKFloatPoint& origin)
{
    RKInterfacePtr<IRKPolygon> polygon;
    polygon.Attach(dynamic_cast<IRKPolygon*>(RKCreatePolygon(nullptr)));
    out = polygon;
    if (!record || available < kRKPackedPolygonHeaderSize)
        return false;
    const uint32_t size = std::min(Get32(record), available);
    if (size < kRKPackedPolygonHeaderSize)
        return false;
    origin = RKFloatPoint(static_cast<float>(static_cast<int32_t>(Get32(record + 12)) / 65536.0),
                          static_cast<float>(static_cast<int32_t>(Get32(record + 16)) / 65536.0));
    BeginPolygon();
    size_t after = 0;
    int32_t n = 0;
    const bool whole = DecodeRecord(polygon.Get(), record, size, false, &after, &n);
    if (whole && n > 0 && Get16(record + 22) > 0)
        ReadExtraData(record + after, n, static_cast<uint32_t>(size - after));
    return whole;
}

RKInterfacePtr<IRKPolygon>& RKPolygonImporter::ImportPolygon(RKInterfacePtr<IRKPolygon>& out, const uint8_t* record,
                                                             RKFloatPoint& origin)
{
    ImportPolygonFrom(out, record, record ? Get32(record) : 0, origin);
    return out;
}

IRKUnknown* RKCreatePolygonImporter(void*)
{
    return static_cast<IRKPolygonImporter*>(new RKPolygonImporter());
}
