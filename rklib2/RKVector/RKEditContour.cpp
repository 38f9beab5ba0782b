#include "rklib2/RKVector/RKEditContour.h"

bool RKEditContour::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKEditContour)
        return Answer(static_cast<IRKEditContour*>(this), out);
    return RKContour::QueryInterface(iid, out);
}

int32_t RKEditContour::AddPoint(const RKPoint* point, uint8_t type, uint32_t value)
{
    return AddPoint(static_cast<float>(point->x), static_cast<float>(point->y), type, value);
}

int32_t RKEditContour::AddPoint(const RKFloatPoint* point, uint8_t type, uint32_t value)
{
    return AddPoint(point->x, point->y, type, value);
}

int32_t RKEditContour::AddPoint(float x, float y, uint8_t type, uint32_t value)
{
    int32_t id = AddPoint(x, y, type);
    m_values[m_count - 1] = value;
    return id;
}

int32_t RKEditContour::AddPoints(const float* x, const float* y, const uint8_t* types, const uint32_t* values,
                                 int32_t count, const uint32_t* ids)
{
    int32_t first = m_count;
    int32_t id = AddPoints(x, y, types, count, ids);
    for (int32_t k = 0; values && k < count; ++k)
        m_values[first + k] = values[k];
    return id;
}

int32_t RKEditContour::InsertPoints(int32_t beforeId, const float* x, const float* y, const uint8_t* types,
                                    const uint32_t* values, int32_t count)
{
    int32_t index = IndexOfId(beforeId);
    if (index < 0)
        return -1;
    int32_t id = InsertPoints(beforeId, x, y, types, count);
    for (int32_t k = 0; values && k < count; ++k)
        m_values[index + k] = values[k];
    return id;
}

int32_t RKEditContour::InsertPointArraysReversed(int32_t index, const float* x, const float* y,
                                                 const uint8_t* types, const uint32_t* values, int32_t count)
{
    if (index < 0 || index > m_count || count < 0)
        return m_count;
    int32_t n = InsertPointArraysReversed(index, x, y, types, count);
    for (int32_t k = 0; values && k < count; ++k)
        m_values[index + k] = values[count - 1 - k];
    return n;
}

int32_t RKEditContour::InsertPointArrays(int32_t index, const float* x, const float* y, const uint8_t* types,
                                         const uint32_t* values, int32_t count)
{
    if (index < 0 || index > m_count || count < 0)
        return m_count;
    int32_t n = InsertPointArrays(index, x, y, types, count);
    for (int32_t k = 0; values && k < count; ++k)
        m_values[index + k] = values[k];
    return n;
}

void RKEditContour::SetEditValue(int32_t index, uint32_t value)
{
    if (index < 0 || index >= m_count)
        return;
    SyncValues();
    m_values[index] = value;
}

uint32_t* RKEditContour::GetEditValueArray()
{
    SyncValues();
    return m_values.GetData();
}

int32_t RKEditContour::AddPoint(const RKPoint* point, uint8_t type)
{
    return AddPoint(static_cast<float>(point->x), static_cast<float>(point->y), type);
}

int32_t RKEditContour::AddPoint(const RKFloatPoint* point, uint8_t type)
{
    return AddPoint(point->x, point->y, type);
}

int32_t RKEditContour::AddPoint(float x, float y, uint8_t type)
{
    SyncValues();
    int32_t id = RKContour::AddPoint(x, y, type);
    m_values[m_count - 1] = 0;
    return id;
}

int32_t RKEditContour::AddPoints(const float* x, const float* y, const uint8_t* types, int32_t count,
                                 const uint32_t* ids)
{
    SyncValues();
    int32_t id = RKContour::AddPoints(x, y, types, count, ids);
    SyncValues();
    return id;
}

bool RKEditContour::RemovePointAt(int32_t index)
{
    SyncValues();
    if (!RKContour::RemovePointAt(index))
        return false;
    m_values.RemoveAt(index);
    return true;
}

bool RKEditContour::RemovePoints(int32_t index, int32_t count)
{
    SyncValues();
    int32_t before = m_count;
    if (!RKContour::RemovePoints(index, count))
        return false;
    m_values.RemoveAt(index, index + (before - m_count));
    return true;
}

bool RKEditContour::InsertPoint(int32_t beforeId, const float& x, const float& y, uint8_t type)
{
    // Both paths end in AddPoint or InsertPointArrays, which insert the 0.
    return RKContour::InsertPoint(beforeId, x, y, type);
}

int32_t RKEditContour::InsertPoints(int32_t beforeId, const float* x, const float* y, const uint8_t* types,
                                    int32_t count)
{
    return RKContour::InsertPoints(beforeId, x, y, types, count);
}

void RKEditContour::CopyFrom(RKInterfacePtr<IRKContour>& source)
{
    IRKContour* src = source.Get();
    if (!src || src == static_cast<IRKContour*>(this))
        return;
    RKContour::CopyFrom(source);
    m_values.SetSize(0);
    SyncValues();
    RKInterfacePtr<IRKEditContour> edit;
    if (source.QueryInto(IID_IRKEditContour, edit) && edit) {
        const uint32_t* values = edit->GetEditValueArray();
        for (int32_t k = 0; k < m_count; ++k)
            m_values[k] = values[k];
    }
}

void RKEditContour::SetClosed(bool closed)
{
    if (m_count <= 2)
        return;
    SyncValues();
    RKContour::SetClosed(closed);
    if (closed) {
        const uint8_t* types = m_types.GetData();
        m_values[0] = 0;
        if (types[1] == RK_POINT_CONTROL)
            m_values[1] = 0;
        if (types[m_count - 1] == RK_POINT_CONTROL)
            m_values[m_count - 1] = 0;
    }
}

void RKEditContour::Reverse()
{
    SyncValues();
    int32_t n = m_count;
    if (n >= 2) {
        int32_t first = m_types.GetData()[0] == RK_POINT_OPEN_START ? 0 : 1;
        uint32_t* v = m_values.GetData();
        for (int32_t a = first, b = n - 1; a < b; ++a, --b)
            std::swap(v[a], v[b]);
    }
    RKContour::Reverse();
}

void RKEditContour::Interpolate(RKInterfacePtr<IRKContour>& a, RKInterfacePtr<IRKContour>& b, double t)
{
    RKContour::Interpolate(a, b, t);
    m_values.SetSize(0);
    SyncValues();
}

void RKEditContour::SetPointCount(int32_t count, bool assignIds)
{
    SyncValues();
    m_values.SetSize(count < 0 ? 0 : count);
    RKContour::SetPointCount(count, assignIds);
}

int32_t RKEditContour::InsertPointArraysReversed(int32_t index, const float* x, const float* y,
                                                 const uint8_t* types, int32_t count)
{
    if (index < 0 || index > m_count || count < 0)
        return m_count;
    SyncValues();
    m_values.InsertAt(index, nullptr, count);
    return RKContour::InsertPointArraysReversed(index, x, y, types, count);
}

int32_t RKEditContour::InsertPointArrays(int32_t index, const float* x, const float* y, const uint8_t* types,
                                         int32_t count)
{
    if (index < 0 || index > m_count || count < 0)
        return m_count;
    SyncValues();
    m_values.InsertAt(index, nullptr, count);
    return RKContour::InsertPointArrays(index, x, y, types, count);
}
