#include "rklib2/RKVector/RKPolygonExporter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "rklib2/RKVector/IRKEditContour.h"
#include "rklib2/RKVector/RKPackedBits.h"
#include "rklib2/RKVector/RKSaturate.h"

namespace RKPolygonExporterDetail {

constexpr uint8_t kExportControl = 0x18;
constexpr int32_t kExportFixedLimit = 1 << 30;
constexpr int32_t kExportMaxPoints = 65535;

void Put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace RKPolygonExporterDetail

using namespace RKPolygonExporterDetail;

struct RKPolygonExporter::Flat {
    std::vector<int32_t> x, y;
    std::vector<uint8_t> codes;
    std::vector<uint32_t> marks; // pairs
};

RKPolygonExporter::RKPolygonExporter() = default;

RKPolygonExporter::~RKPolygonExporter()
{
    m_holdCount = 0;
    ReleaseRecords();
}

bool RKPolygonExporter::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKPolygonExporter))
        return Answer(static_cast<IRKPolygonExporter*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

int32_t RKPolygonExporter::ToFixed(float c)
{
    const int32_t v = RKSaturate(static_cast<double>(c) * 256.0, RKRounding::Floor);
    return std::clamp(v, -kExportFixedLimit, kExportFixedLimit - 1);
}

std::vector<uint8_t> RKPolygonExporter::EncodeDeltas(const std::vector<int32_t>& values)
{
    std::vector<uint8_t> out(4, 0);
    if (values.empty())
        return out;
    Put32(out.data(), static_cast<uint32_t>(values[0]));
    int64_t widest = 0;
    for (size_t i = 1; i < values.size(); ++i) {
        const int64_t d = std::llabs(int64_t(values[i]) - values[i - 1]);
        if (d > widest)
            widest = d;
    }
    int32_t j = 0;
    while (j < 32 && (int64_t{1} << j) <= widest)
        ++j;
    const int32_t w = std::min(j + 1, 32);
    RKPackedBitWriter bits;
    bits.Put(static_cast<uint32_t>(w - 1), 5);
    const int64_t half = int64_t{1} << (w - 1);
    for (size_t i = 1; i < values.size(); ++i)
        bits.Put(static_cast<uint32_t>(int64_t(values[i]) - values[i - 1] + half), w);
    const std::vector<uint8_t>& tail = bits.Finish();
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

bool RKPolygonExporter::Flatten(IRKPolygon* polygon, Flat& flat)
{
    struct Kept {
        int32_t next = -1;     // where the next contour's points start
        int32_t held = 0;      // closing control points held back
        float hx[2] = {}, hy[2] = {};
    };
    std::vector<Kept> kept;
    RKPolygonPosition position = polygon->GetHeadPosition();
    // Forward: every contour's kept points in list order.
    while (position) {
        RKInterfacePtr<IRKContour> contour;
        polygon->GetNext(contour, &position);
        if (!contour)
            continue;
        float* x = nullptr;
        float* y = nullptr;
        uint8_t* types = nullptr;
        int32_t n = 0;
        contour->GetArrays(&x, &y, &types, &n);
        if (!x || !y || !types || n <= 0)
            continue; // nothing of it can be stored
        Kept k;
        int32_t count = n;
        if (types[n - 1] == kExportControl && n >= 3) {
            k.held = 2;
            count -= 2;
            for (int i = 0; i < 2; ++i) {
                k.hx[i] = x[count + i];
                k.hy[i] = y[count + i];
            }
        }
        if (!kept.empty())
            kept.back().next = static_cast<int32_t>(flat.x.size());
        for (int32_t i = 0; i < count; ++i) {
            flat.x.push_back(ToFixed(x[i]));
            flat.y.push_back(ToFixed(y[i]));
            flat.codes.push_back(types[i] == kExportControl ? 1 : 0);
        }
        kept.push_back(k);
        if (flat.x.size() > static_cast<size_t>(kExportMaxPoints))
            return false;
    }
    // Backward: bridges back into each enclosing contour, then its held-back
    // closing points.
    for (size_t c = kept.size(); c-- > 0;) {
        const Kept& k = kept[c];
        if (k.next >= 0) {
            const int32_t s = k.next;
            const int32_t e = static_cast<int32_t>(flat.x.size());
            flat.marks.push_back(static_cast<uint32_t>(s - 1));
            flat.marks.push_back(static_cast<uint32_t>(e + 1));
            flat.marks.push_back(static_cast<uint32_t>(e));
            flat.marks.push_back(static_cast<uint32_t>(s));
            flat.x.push_back(flat.x[s]);
            flat.y.push_back(flat.y[s]);
            flat.codes.push_back(2);
            flat.x.push_back(flat.x[s - 1]);
            flat.y.push_back(flat.y[s - 1]);
            flat.codes.push_back(0);
            flat.codes[static_cast<size_t>(s - 1)] = 2;
        }
        for (int32_t i = 0; i < k.held; ++i) {
            flat.x.push_back(ToFixed(k.hx[i]));
            flat.y.push_back(ToFixed(k.hy[i]));
            flat.codes.push_back(1);
        }
        if (flat.x.size() > static_cast<size_t>(kExportMaxPoints))
            return false;
    }
    return true;
}

const uint8_t* RKPolygonExporter::ExportPolygon(RKInterfacePtr<IRKPolygon> polygon, uint16_t firstValue,
                                                uint16_t secondValue, const RKPoint& origin)
{
    if (!polygon || !polygon->GetHeadPosition())
        return nullptr;
    m_x.clear();
    m_y.clear();
    m_codes.clear();
    Flat flat;
    // Counts and mark indexes are 16-bit: a larger polygon is refused
    // rather than stored with its counts cut.
    if (!Flatten(polygon.Get(), flat))
        return nullptr;
    const uint32_t n = static_cast<uint32_t>(flat.x.size());
    const uint32_t m = static_cast<uint32_t>(flat.marks.size() / 2);
    if (m > 65535)
        return nullptr;
    if (n > 0) {
        m_x = EncodeDeltas(flat.x);
        m_y = EncodeDeltas(flat.y);
        RKPackedBitWriter codes;
        for (uint8_t c : flat.codes)
            codes.Put(c, 2);
        m_codes = codes.Finish();
    }
    const uint32_t total = kRKPackedPolygonHeaderSize + static_cast<uint32_t>(m_x.size() + m_y.size() + m_codes.size()) +
                           4 * m + (n + 7) / 8;
    auto record = std::make_unique<uint8_t[]>(total + 1);
    uint8_t* r = record.get();
    std::memset(r, 0, total + 1);
    Put32(r, total);
    Put16(r + 4, firstValue);
    Put16(r + 6, secondValue);
    uint8_t closed = m > 0 ? 1 : 0;
    if (!closed) {
        RKPolygonPosition position = polygon->GetHeadPosition();
        RKInterfacePtr<IRKContour> first;
        polygon->GetNext(first, &position);
        float* x = nullptr;
        float* y = nullptr;
        uint8_t* types = nullptr;
        int32_t count = 0;
        if (first)
            first->GetArrays(&x, &y, &types, &count);
        if (types && count > 0 && types[0] == 0x10)
            closed = 1;
    }
    r[8] = closed;
    Put32(r + 12, static_cast<uint32_t>(origin.x));
    Put32(r + 16, static_cast<uint32_t>(origin.y));
    Put16(r + 20, n);
    Put16(r + 22, m);
    uint8_t* p = r + kRKPackedPolygonHeaderSize;
    for (const std::vector<uint8_t>* stream : {&m_x, &m_y, &m_codes}) {
        if (!stream->empty())
            std::memcpy(p, stream->data(), stream->size());
        p += stream->size();
    }
    for (uint32_t mark : flat.marks) {
        Put16(p, mark);
        p += 2;
    }
    // Edit bits: the edit values of editable contours, by their own point
    // positions.
    std::vector<uint8_t> edit(n, 0);
    uint32_t at = 0;
    RKPolygonPosition position = polygon->GetHeadPosition();
    while (position) {
        RKInterfacePtr<IRKContour> contour;
        polygon->GetNext(contour, &position);
        RKInterfacePtr<IRKEditContour> editable;
        if (!contour || !contour->QueryInterface(IID_IRKEditContour, editable.GetVoidAddressOf()) || !editable)
            continue;
        const int32_t count = contour->GetPointCount();
        const uint32_t* values = editable->GetEditValueArray();
        for (int32_t i = 0; values && i < count; ++i)
            if (values[i] && at + static_cast<uint32_t>(i) < n)
                edit[at + static_cast<uint32_t>(i)] = 1;
        at += static_cast<uint32_t>(std::max(count, 0));
    }
    RKPackedBitWriter bits;
    for (uint8_t b : edit)
        bits.Put(b, 1);
    const std::vector<uint8_t>& packed = bits.Finish();
    if (!packed.empty())
        std::memcpy(p, packed.data(), packed.size());
    m_records.push_back(std::move(record));
    return m_records.back().get();
}

void RKPolygonExporter::ReleaseRecords()
{
    if (m_holdCount == 0)
        m_records.clear();
}

void RKPolygonExporter::HoldRecords(bool hold)
{
    // A release without a hold does not count below none.
    if (hold)
        ++m_holdCount;
    else if (m_holdCount > 0)
        --m_holdCount;
}

IRKUnknown* RKCreatePolygonExporter(void*)
{
    return static_cast<IRKPolygonExporter*>(new RKPolygonExporter());
}
