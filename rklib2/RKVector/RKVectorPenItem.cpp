#include "rklib2/RKVector/RKVectorPenItem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKVector/RKPolygonExporter.h"
#include "rklib2/RKVector/RKPolygonImporter.h"

namespace RKVectorPenItemDetail {

// The rotation that turns an item to the stroke: the single-precision pi.
constexpr float kItemPi = 3.1415927f;

uint32_t ItemGet32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float ItemReadFloat(RKByteCursor& cursor)
{
    return std::bit_cast<float>(cursor.Read32());
}

void ItemWriteFloat(RKByteCursor& cursor, float value)
{
    cursor.Write32(std::bit_cast<uint32_t>(value));
}

template <class T>
RKInterfacePtr<T> ItemQuery(IRKUnknown* object, RKREFIID iid)
{
    RKInterfacePtr<T> p;
    if (object)
        object->QueryInterface(iid, p.GetVoidAddressOf());
    return p;
}

} // namespace RKVectorPenItemDetail

using namespace RKVectorPenItemDetail;

// ----------------------------------------------------------------- base

bool RKVectorPenItem::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKVectorPenItem)
        return Answer(static_cast<IRKVectorPenItem*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKVectorPenItem::CopyParameters(IRKVectorPenItem* other)
{
    auto* o = dynamic_cast<RKVectorPenItem*>(other);
    if (!o || o == this)
        return;
    m_spin = o->m_spin;
    m_spinStart = o->m_spinStart;
    m_spinStep = o->m_spinStep;
    m_itemSize = o->m_itemSize;
    m_extent = o->m_extent;
    m_scaleX = o->m_scaleX;
    m_scaleY = o->m_scaleY;
}

void RKVectorPenItem::SetSpin(const float& start, const float& step)
{
    if (step == 0.0f) {
        m_spin = false;
        return;
    }
    m_spin = true;
    m_spinStart = start;
    m_spinStep = step;
}

void RKVectorPenItem::FitToWidth(const float& width)
{
    const float scale = m_itemSize * width / m_extent;
    m_scaleX = scale;
    m_scaleY = scale;
}

bool RKVectorPenItem::WriteParameters(RKByteCursor& cursor)
{
    if (cursor.GetRemaining() < size_t(kParameterSize)) {
        cursor.SetFailed();
        return false;
    }
    cursor.Write8(kVersion);
    ItemWriteFloat(cursor, m_spinStart);
    ItemWriteFloat(cursor, m_spinStep);
    ItemWriteFloat(cursor, m_itemSize);
    return true;
}

bool RKVectorPenItem::ReadParameters(RKByteCursor& cursor)
{
    // A short sub-block changes nothing.
    if (cursor.GetRemaining() < size_t(kParameterSize)) {
        cursor.SetFailed();
        return false;
    }
    cursor.Read8();
    m_spinStart = ItemReadFloat(cursor);
    m_spinStep = ItemReadFloat(cursor);
    m_itemSize = ItemReadFloat(cursor);
    m_spin = m_spinStep != 0.0f;
    return true;
}

// -------------------------------------------------------- polygon item

RKVectorPenItemPolygon::RKVectorPenItemPolygon()
{
    // The shared exporter and importer; without an application (or a
    // module that makes them) the item has its own.
    RKApp* app = RKApp::GetCurrent();
    if (!app || !app->GetSingleton(CLSID_RKPolygonExporter, IID_IRKPolygonExporter, m_exporter) || !m_exporter)
        m_exporter.Attach(static_cast<IRKPolygonExporter*>(new RKPolygonExporter()));
    if (!app || !app->GetSingleton(CLSID_RKPolygonImporter, IID_IRKPolygonImporter, m_importer) || !m_importer)
        m_importer.Attach(static_cast<IRKPolygonImporter*>(new RKPolygonImporter()));
}

RKVectorPenItemPolygon::~RKVectorPenItemPolygon()
{
    ReleaseHold();
    ClearPolygons();
    m_output.Release();
}

bool RKVectorPenItemPolygon::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKVectorPenItemPolygon)
        return Answer(static_cast<IRKVectorPenItemPolygon*>(this), out);
    return RKVectorPenItem::QueryInterface(iid, out);
}

void RKVectorPenItemPolygon::ClearPolygons()
{
    m_polygons.clear();
    m_polygonCount = 0;
    m_nextIndex = 0;
}

void RKVectorPenItemPolygon::ReleaseHold()
{
    m_records.clear();
    if (!m_holding)
        return;
    m_holding = false;
    m_exporter->HoldRecords(false);
    m_exporter->ReleaseRecords();
}

void RKVectorPenItemPolygon::CopyFrom(IRKUnknown* other)
{
    RKInterfacePtr<IRKVectorPenItemPolygon> o = ItemQuery<IRKVectorPenItemPolygon>(other, IID_IRKVectorPenItemPolygon);
    auto* source = dynamic_cast<RKVectorPenItemPolygon*>(o.Get());
    if (!source || source == this)
        return;
    for (const RKInterfacePtr<IRKPolygon>& polygon : source->m_polygons) {
        RKInterfacePtr<IRKPolygon> copy;
        polygon->Clone(copy, true);
        if (!copy)
            continue;
        m_polygons.push_back(copy);
        ++m_polygonCount;
    }
    CopyParameters(source);
}

void RKVectorPenItemPolygon::Clone(RKInterfacePtr<IRKVectorPenItem>& out)
{
    auto* copy = new RKVectorPenItemPolygon();
    out.Attach(static_cast<IRKVectorPenItem*>(copy));
    copy->CopyFrom(static_cast<IRKVectorPenItem*>(this));
}

void RKVectorPenItemPolygon::AddPolygon(RKInterfacePtr<IRKPolygon>& polygon)
{
    if (!polygon)
        return;
    RKFloatRect bounds(0.0f, 0.0f, 0.0f, 0.0f);
    polygon->GetBounds(bounds);
    const float sx = std::max(std::fabs(bounds.left), std::fabs(bounds.right));
    const float sy = std::max(std::fabs(bounds.top), std::fabs(bounds.bottom));
    const float e = 2.0f * std::sqrt(sx * sx + sy * sy);
    if (e > m_extent)
        m_extent = e;
    m_polygons.push_back(polygon);
    ++m_polygonCount;
}

void RKVectorPenItemPolygon::PlaceAt(const float& x, const float& y, const float& angle)
{
    // Placing needs an output polygon and something to place.
    if (!m_output || m_polygons.empty())
        return;
    RKGfxTransform transform;
    transform.Scale(m_scaleX, m_scaleY, 1.0f);
    float a = angle;
    if (m_spin) {
        m_currentSpin += m_spinStep;
        a += m_currentSpin;
    }
    transform.Rotate(0.0f, 0.0f, a + kItemPi, false);
    transform.Offset(x, y, 0.0f);
    RKGfxTransformChain chain;
    transform.GetChain(chain);

    uint32_t i = m_nextIndex < m_polygonCount ? m_nextIndex : 0;
    m_nextIndex = i + 1 >= m_polygonCount ? 0 : i + 1;
    RKInterfacePtr<IRKPolygon> copy;
    m_polygons[i]->Clone(copy, true);
    if (!copy)
        return;
    copy->Transform(&chain);
    m_output->AppendContours(copy, true);
}

void RKVectorPenItemPolygon::GetPolygon(RKInterfacePtr<IRKUnknown>& out, uint32_t index)
{
    out.Release();
    if (index < m_polygonCount)
        m_polygons[index]->QueryInterface(IID_IRKUnknown, out.GetVoidAddressOf());
}

void RKVectorPenItemPolygon::SetPolygon(uint32_t index, RKInterfacePtr<IRKUnknown>& object)
{
    if (index >= m_polygonCount)
        return;
    RKInterfacePtr<IRKPolygon> polygon = ItemQuery<IRKPolygon>(object.Get(), IID_IRKPolygon);
    if (polygon)
        m_polygons[index] = polygon;
}

uint32_t RKVectorPenItemPolygon::InsertPolygon(uint32_t index, RKInterfacePtr<IRKUnknown>& object)
{
    if (index > m_polygonCount)
        return m_polygonCount;
    RKInterfacePtr<IRKPolygon> polygon = ItemQuery<IRKPolygon>(object.Get(), IID_IRKPolygon);
    if (!polygon)
        return 0;
    m_polygons.insert(m_polygons.begin() + index, polygon);
    return ++m_polygonCount;
}

uint32_t RKVectorPenItemPolygon::RemovePolygon(uint32_t index)
{
    if (index >= m_polygonCount)
        return m_polygonCount;
    m_polygons.erase(m_polygons.begin() + index);
    --m_polygonCount;
    if (m_nextIndex >= m_polygonCount)
        m_nextIndex = 0;
    return m_polygonCount;
}

int32_t RKVectorPenItemPolygon::GetSize()
{
    m_records.clear();
    if (!m_holding) {
        m_exporter->HoldRecords(true);
        m_holding = true;
    }
    uint64_t size = uint64_t(kFixedSize);
    for (const RKInterfacePtr<IRKPolygon>& polygon : m_polygons) {
        // A polygon the record cannot hold is left out.
        const uint8_t* record = m_exporter->ExportPolygon(polygon, 0, 0, RKPoint(0, 0));
        if (!record)
            continue;
        m_records.insert(m_records.begin(), record);
        size += ItemGet32(record);
    }
    m_blockSize = size > uint64_t(INT32_MAX) ? uint32_t(kFixedSize) : uint32_t(size);
    if (size > uint64_t(INT32_MAX))
        m_records.clear();
    return int32_t(m_blockSize);
}

bool RKVectorPenItemPolygon::Write(RKByteCursor& cursor)
{
    // The records are those the last GetSize made; without one, made now.
    if (!m_holding)
        GetSize();
    bool ok = cursor.GetRemaining() >= m_blockSize;
    if (ok) {
        cursor.Write32(m_blockSize);
        cursor.Write8(kBlockKind);
        cursor.Write8(kVersion);
        WriteParameters(cursor);
        cursor.Write32(uint32_t(m_records.size()));
        for (const uint8_t* record : m_records)
            cursor.WriteBytes(record, ItemGet32(record));
        ok = !cursor.HasFailed();
    } else {
        cursor.SetFailed();
    }
    ReleaseHold();
    return ok;
}

bool RKVectorPenItemPolygon::Read(RKByteCursor& cursor)
{
    ClearPolygons();
    if (cursor.GetRemaining() < size_t(1 + kParameterSize + 4)) {
        cursor.SetFailed();
        return false;
    }
    cursor.Read8();
    ReadParameters(cursor);
    const uint32_t n = cursor.Read32();
    // Each record is bounded by its own size and by the data; a record that
    // does not fit ends the list, keeping the polygons read before it.
    for (uint32_t i = 0; i < n; ++i) {
        const size_t rest = cursor.GetRemaining();
        if (rest < size_t(kRKPackedPolygonHeaderSize)) {
            cursor.SetFailed();
            return false;
        }
        const uint8_t* record = cursor.GetPosition();
        const uint32_t size = ItemGet32(record);
        if (size < uint32_t(kRKPackedPolygonHeaderSize) || size > rest) {
            cursor.SetFailed();
            return false;
        }
        RKInterfacePtr<IRKPolygon> polygon;
        RKFloatPoint origin;
        m_importer->ImportPolygonFrom(polygon, record, size, origin);
        AddPolygon(polygon);
        cursor.Skip(size);
    }
    return true;
}

// -------------------------------------------------- single-contour item

bool RKVectorPenItemSingleContour::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKVectorPenItemSingleContour)
        return Answer(static_cast<IRKVectorPenItemSingleContour*>(this), out);
    return RKVectorPenItem::QueryInterface(iid, out);
}

void RKVectorPenItemSingleContour::CopyFrom(IRKUnknown* other)
{
    RKInterfacePtr<IRKVectorPenItemSingleContour> o =
        ItemQuery<IRKVectorPenItemSingleContour>(other, IID_IRKVectorPenItemSingleContour);
    if (!o || o.Get() == static_cast<IRKVectorPenItemSingleContour*>(this))
        return;
    RKInterfacePtr<IRKContour>& theirs = o->GetContourReference();
    if (!theirs)
        return;
    RKInterfacePtr<IRKContour> copy;
    theirs->Clone(copy);
    m_contour = copy;
}

void RKVectorPenItemSingleContour::Clone(RKInterfacePtr<IRKVectorPenItem>& out)
{
    auto* copy = new RKVectorPenItemSingleContour();
    out.Attach(static_cast<IRKVectorPenItem*>(copy));
    copy->CopyFrom(static_cast<IRKVectorPenItem*>(this));
}

void RKVectorPenItemSingleContour::PlaceAt(const float& x, const float& y, const float&)
{
    if (!m_output || !m_contour)
        return;
    const RKFloatPoint at(x, y);
    m_output->AddContourCopy(m_contour, &at);
}

void RKVectorPenItemSingleContour::GetPolygon(RKInterfacePtr<IRKUnknown>& out, uint32_t)
{
    out.Release();
    if (m_contour)
        m_contour->QueryInterface(IID_IRKUnknown, out.GetVoidAddressOf());
}

void RKVectorPenItemSingleContour::SetPolygon(uint32_t index, RKInterfacePtr<IRKUnknown>& object)
{
    if (index != 0)
        return;
    RKInterfacePtr<IRKContour> contour = ItemQuery<IRKContour>(object.Get(), IID_IRKContour);
    if (contour)
        m_contour = contour;
}

uint32_t RKVectorPenItemSingleContour::RemovePolygon(uint32_t index)
{
    if (index == 0)
        m_contour.Release();
    return m_polygonCount;
}

bool RKVectorPenItemSingleContour::Write(RKByteCursor& cursor)
{
    if (cursor.GetRemaining() < size_t(kBlockSize)) {
        cursor.SetFailed();
        return false;
    }
    cursor.Write32(uint32_t(kBlockSize));
    cursor.Write8(kBlockKind);
    cursor.Write8(kVersion);
    return WriteParameters(cursor);
}

bool RKVectorPenItemSingleContour::Read(RKByteCursor& cursor)
{
    if (cursor.GetRemaining() < size_t(1 + kParameterSize)) {
        cursor.SetFailed();
        return false;
    }
    cursor.Read8();
    return ReadParameters(cursor);
}

IRKUnknown* RKCreateVectorPenItemPolygon(void*)
{
    return static_cast<IRKVectorPenItem*>(new RKVectorPenItemPolygon());
}

IRKUnknown* RKCreateVectorPenItemSingleContour(void*)
{
    return static_cast<IRKVectorPenItem*>(new RKVectorPenItemSingleContour());
}
