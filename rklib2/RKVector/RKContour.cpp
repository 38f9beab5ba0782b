#include "rklib2/RKVector/RKContour.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKCpuDispatch.h"
#include "rklib2/RKVector/RKCurveFlattener.h"

namespace RKContourDetail {

// Contours are built on several drawing threads at once.
std::atomic<uint32_t> g_pointCounter{0};
std::atomic<uint32_t> g_contourCounter{0};

void Extend(RKFloatRect& r, float x, float y)
{
    if (x < r.left)
        r.left = x;
    if (x > r.right)
        r.right = x;
    if (y < r.top)
        r.top = y;
    if (y > r.bottom)
        r.bottom = y;
}

float Blend(float va, float vb, double t)
{
    long double a = va;
    return static_cast<float>(a + static_cast<long double>(t) * (static_cast<long double>(vb) - a));
}

// An index of a blend that falls outside the contour takes point 0: the
// closing rule for a curve that ends the contour.
int32_t Wrap(int32_t index, int32_t count)
{
    return (index < 0 || index >= count) ? 0 : index;
}

} // namespace RKContourDetail

uint32_t RKContour::NextPointId()
{
    return RKContourDetail::g_pointCounter.fetch_add(1);
}

uint32_t RKContour::NextContourId()
{
    return RKContourDetail::g_contourCounter.fetch_add(1);
}

RKContour::RKContour() : m_contourId(static_cast<int32_t>(NextContourId())) {}

RKContour::RKContour(int32_t count, bool assignIds) : m_contourId(static_cast<int32_t>(NextContourId()))
{
    if (count < 0)
        count = 0;
    m_x.SetSize(count);
    m_y.SetSize(count);
    m_types.SetSize(count);
    m_count = count;
    if (assignIds) {
        m_ids.SetSize(count);
        for (int32_t i = count - 1; i >= 0; --i)
            m_ids[i] = NextPointId();
    }
}

RKContour::~RKContour() = default;

bool RKContour::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKContour)
        return Answer(static_cast<IRKContour*>(this), out);
    if (iid == IID_IRKSerialContour)
        return Answer(static_cast<IRKSerialContour*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

int32_t RKContour::IndexOfId(int32_t id) const
{
    int32_t n = m_count < m_ids.GetSize() ? m_count : m_ids.GetSize();
    const uint32_t* ids = m_ids.GetData();
    for (int32_t i = 0; i < n; ++i)
        if (ids[i] == static_cast<uint32_t>(id))
            return i;
    return -1;
}

void RKContour::InsertFreshIds(int32_t index, int32_t count)
{
    if (m_ids.GetSize() < index)
        m_ids.SetSize(index);
    m_ids.InsertAt(index, nullptr, count);
    for (int32_t i = 0; i < count; ++i)
        m_ids[index + i] = NextPointId();
}

void RKContour::SetPointCount(int32_t count, bool assignIds)
{
    if (count < 0)
        count = 0;
    int32_t old = m_count;
    m_x.SetSize(count);
    m_y.SetSize(count);
    m_types.SetSize(count);
    m_count = count;
    if (assignIds) {
        int32_t first = old < m_ids.GetSize() ? old : m_ids.GetSize();
        m_ids.SetSize(count);
        for (int32_t i = first; i < count; ++i)
            m_ids[i] = NextPointId();
    }
}

void RKContour::GetArrays(float** x, float** y, uint8_t** types, int32_t* count)
{
    if (x)
        *x = m_x.GetData();
    if (y)
        *y = m_y.GetData();
    if (types)
        *types = m_types.GetData();
    if (count)
        *count = m_count;
}

void RKContour::AccessArrays(float** x, float** y, uint8_t** types, int32_t* count, bool modify)
{
    GetArrays(x, y, types, count);
    m_boundsValid = modify ? 0 : 1;
}

int32_t RKContour::SetUsedCount(int32_t count)
{
    // Never past the elements the arrays hold: readers walk count points.
    if (count < 0)
        count = 0;
    int32_t size = m_x.GetSize();
    if (m_y.GetSize() < size)
        size = m_y.GetSize();
    if (m_types.GetSize() < size)
        size = m_types.GetSize();
    m_count = count < size ? count : size;
    return m_x.GetSize();
}

int32_t RKContour::InsertPointArraysReversed(int32_t index, const float* x, const float* y, const uint8_t* types,
                                             int32_t count)
{
    if (index < 0 || index > m_count || count < 0)
        return m_count;
    m_x.SetSize(m_count);
    m_y.SetSize(m_count);
    m_types.SetSize(m_count);
    for (int32_t i = 0; i < count; ++i) {
        m_x.InsertAt(index, x[i]);
        m_y.InsertAt(index, y[i]);
        m_types.InsertAt(index, types[i]);
        if (m_ids.GetSize() < index)
            m_ids.SetSize(index);
        m_ids.InsertAt(index, NextPointId());
    }
    m_count = m_types.GetSize();
    m_boundsValid = 0;
    return m_count;
}

int32_t RKContour::InsertPointArrays(int32_t index, const float* x, const float* y, const uint8_t* types,
                                     int32_t count)
{
    if (index < 0 || index > m_count || count < 0)
        return m_count;
    m_x.SetSize(m_count);
    m_y.SetSize(m_count);
    m_types.SetSize(m_count);
    m_x.InsertAt(index, x, count);
    m_y.InsertAt(index, y, count);
    m_types.InsertAt(index, types, count);
    InsertFreshIds(index, count);
    m_count = m_types.GetSize();
    m_boundsValid = 0;
    return m_count;
}

void RKContour::Transform(const RKGfxTransformChain* chain)
{
    if (!chain)
        return;
    chain->TransformPointArrays(m_x.GetData(), m_y.GetData(), m_count);
    if (chain->GetKindFlags() > 1) {
        m_boundsValid = 0;
    } else if (m_boundsValid) {
        float ox = 0.0f;
        float oy = 0.0f;
        chain->TransformPointArrays(&ox, &oy, 1);
        m_bounds = m_bounds.Offset(ox, oy);
    }
}

void RKContour::AssignNewIds()
{
    m_ids.SetSize(m_count);
    for (int32_t i = 0; i < m_count; ++i)
        m_ids[i] = NextPointId();
}

int32_t RKContour::AddPoint(const RKPoint* point, uint8_t type)
{
    return AddPoint(static_cast<float>(point->x), static_cast<float>(point->y), type);
}

int32_t RKContour::AddPoint(const RKFloatPoint* point, uint8_t type)
{
    return AddPoint(point->x, point->y, type);
}

int32_t RKContour::AddPoint(float x, float y, uint8_t type)
{
    int32_t i = m_count;
    m_x[i] = x;
    m_y[i] = y;
    m_types[i] = type;
    uint32_t id = NextPointId();
    m_ids[i] = id;
    m_count = i + 1;
    m_boundsValid = 0;
    return static_cast<int32_t>(id);
}

int32_t RKContour::AddPoints(const float* x, const float* y, const uint8_t* types, int32_t count,
                             const uint32_t* ids)
{
    for (int32_t k = 0; k < count; ++k) {
        int32_t i = m_count;
        m_x[i] = x[k];
        m_y[i] = y[k];
        m_types[i] = types[k];
        m_ids[i] = ids ? ids[k] : NextPointId();
        m_count = i + 1;
    }
    if (count > 0)
        m_boundsValid = 0;
    return m_count > 0 ? GetPointId(m_count - 1) : -1;
}

bool RKContour::RemovePoint(int32_t id)
{
    int32_t index = IndexOfId(id);
    if (index < 0)
        return false;
    return RemovePointAt(index);
}

bool RKContour::RemovePointAt(int32_t index)
{
    if (index < 0 || index >= m_count)
        return false;
    m_x.RemoveAt(index);
    m_y.RemoveAt(index);
    m_types.RemoveAt(index);
    m_ids.RemoveAt(index);
    --m_count;
    m_boundsValid = 0;
    return true;
}

bool RKContour::RemovePoints(int32_t index, int32_t count)
{
    if (index < 0 || index >= m_count || count <= 0)
        return false;
    int32_t end = count > m_count - index ? m_count : index + count;
    m_x.SetSize(m_count);
    m_y.SetSize(m_count);
    m_types.SetSize(m_count);
    m_x.RemoveAt(index, end);
    m_y.RemoveAt(index, end);
    m_types.RemoveAt(index, end);
    if (index < m_ids.GetSize())
        m_ids.RemoveAt(index, end > m_ids.GetSize() ? m_ids.GetSize() : end);
    m_count = m_x.GetSize();
    m_boundsValid = 0;
    return true;
}

void RKContour::RemoveAllPoints()
{
    m_count = 0;
    m_boundsValid = 0;
}

bool RKContour::InsertPoint(int32_t beforeId, const float& x, const float& y, uint8_t type)
{
    if (beforeId == -1) {
        AddPoint(x, y, type);
        return true;
    }
    int32_t index = IndexOfId(beforeId);
    if (index < 0)
        return false;
    InsertPointArrays(index, &x, &y, &type, 1);
    return true;
}

int32_t RKContour::InsertPoints(int32_t beforeId, const float* x, const float* y, const uint8_t* types,
                                int32_t count)
{
    int32_t index = IndexOfId(beforeId);
    if (index < 0)
        return -1;
    if (count > 0)
        InsertPointArrays(index, x, y, types, count);
    return GetPointId(m_count - 1);
}

int32_t RKContour::GetPoint(int32_t id, RKFloatPoint& out, uint8_t* type)
{
    return GetPoint(id, out.x, out.y, type);
}

int32_t RKContour::GetPoint(int32_t id, float& x, float& y, uint8_t* type)
{
    int32_t index = IndexOfId(id);
    if (index < 0)
        return -1;
    x = m_x[index];
    y = m_y[index];
    if (type)
        *type = m_types[index];
    return index;
}

int32_t RKContour::GetPointIndex(int32_t id)
{
    return IndexOfId(id);
}

int32_t RKContour::GetPointId(int32_t index)
{
    if (index < 0 || index >= m_count || index >= m_ids.GetSize())
        return -1;
    return static_cast<int32_t>(m_ids.GetData()[index]);
}

int32_t RKContour::GetNextPointId(int32_t id)
{
    int32_t index = IndexOfId(id);
    if (index < 0 || index + 1 >= m_count)
        return -1;
    return GetPointId(index + 1);
}

int32_t RKContour::GetPreviousPointId(int32_t id)
{
    int32_t index = IndexOfId(id);
    if (index <= 0)
        return -1;
    return GetPointId(index - 1);
}

int32_t RKContour::GetLastPoint(float* x, float* y, uint8_t* type)
{
    if (m_count == 0)
        return -1;
    int32_t i = m_count - 1;
    if (x) {
        *x = m_x.GetData()[i];
        if (y)
            *y = m_y.GetData()[i];
        if (type)
            *type = m_types.GetData()[i];
    }
    return GetPointId(i);
}

int32_t RKContour::GetFirstPoint(float* x, float* y, uint8_t* type)
{
    if (m_count == 0)
        return -1;
    if (x) {
        *x = m_x.GetData()[0];
        if (y)
            *y = m_y.GetData()[0];
        if (type)
            *type = m_types.GetData()[0];
    }
    return GetPointId(0);
}

int32_t RKContour::FindPointNear(const RKFloatPoint& position, const float& tolerance)
{
    const float* xs = m_x.GetData();
    const float* ys = m_y.GetData();
    for (int32_t i = 0; i < m_count; ++i) {
        if (position.x - tolerance < xs[i] && xs[i] < position.x + tolerance && position.y - tolerance < ys[i] &&
            ys[i] < position.y + tolerance)
            return GetPointId(i);
    }
    return -1;
}

int32_t RKContour::SetPoint(int32_t id, const RKFloatPoint* point, const uint8_t* type)
{
    return SetPoint(id, &point->x, &point->y, type);
}

int32_t RKContour::SetPoint(int32_t id, const float* x, const float* y, const uint8_t* type)
{
    int32_t index = IndexOfId(id);
    if (index < 0)
        return -1;
    m_x[index] = *x;
    m_y[index] = *y;
    if (type)
        m_types[index] = *type;
    m_boundsValid = 0;
    return index;
}

void RKContour::OffsetPoint(int32_t id, const RKFloatPoint& vector)
{
    int32_t index = IndexOfId(id);
    if (index < 0)
        return;
    m_x[index] += vector.x;
    m_y[index] += vector.y;
    m_boundsValid = 0;
}

void RKContour::GetBounds(RKFloatRect& out)
{
    CalculateBounds(out);
}

void RKContour::CalculateBounds(RKFloatRect& out)
{
    if (m_boundsValid) {
        out = m_bounds;
        return;
    }
    if (m_count == 0)
        return;
    const float* xs = m_x.GetData();
    const float* ys = m_y.GetData();
    const uint8_t* types = m_types.GetData();
    RKFloatRect r(xs[0], ys[0], xs[0], ys[0]);
    float fx[RKCurveFlattener::kMaxPoints];
    float fy[RKCurveFlattener::kMaxPoints];
    int32_t i = 1;
    while (i < m_count) {
        uint8_t t = types[i];
        if (StartsCurve(types, i, m_count)) {
            int32_t end = (i + 2 == m_count) ? 0 : i + 2;
            float px[4] = {xs[i - 1], xs[i], xs[i + 1], xs[end]};
            float py[4] = {ys[i - 1], ys[i], ys[i + 1], ys[end]};
            int32_t n = RKCurveFlattener::Flatten(px, py, fx, fy);
            for (int32_t k = 0; k < n; ++k)
                RKContourDetail::Extend(r, fx[k], fy[k]);
            i += 3;
            continue;
        }
        if (t == RK_POINT_CLOSED_START || t == RK_POINT_OPEN_START || t == RK_POINT_LINE || t == RK_POINT_CONTROL)
            RKContourDetail::Extend(r, xs[i], ys[i]);
        ++i;
    }
    m_bounds = r;
    m_boundsValid = 1;
    out = r;
}

void RKContour::CopyFrom(RKInterfacePtr<IRKContour>& source)
{
    IRKContour* src = source.Get();
    if (!src || src == static_cast<IRKContour*>(this))
        return;
    SetPointCount(0, true);
    float* x = nullptr;
    float* y = nullptr;
    uint8_t* types = nullptr;
    int32_t count = 0;
    src->GetArrays(&x, &y, &types, &count);
    if (count > 0) {
        m_x.InsertAt(0, x, count);
        m_y.InsertAt(0, y, count);
        m_types.InsertAt(0, types, count);
        int32_t idCount = count;
        if (auto* plain = dynamic_cast<RKContour*>(src))
            idCount = plain->m_ids.GetSize() < count ? plain->m_ids.GetSize() : count;
        const uint32_t* ids = src->GetIdArray();
        m_ids.SetSize(0);
        if (ids && idCount > 0)
            m_ids.InsertAt(0, ids, idCount);
    }
    m_count = count;
    m_contourId = src->GetContourId();
    m_tag = src->GetTag();
    src->GetBounds(m_bounds);
    m_boundsValid = 1;
}

void RKContour::Clone(RKInterfacePtr<IRKContour>& out)
{
    RKContour* copy = new RKContour();
    RKInterfacePtr<IRKContour> self(static_cast<IRKContour*>(this));
    copy->CopyFrom(self);
    out.Attach(static_cast<IRKContour*>(copy));
}

void RKContour::Offset(RKFloatPoint vector)
{
    if (m_count > 0) {
        RKFloatArrayAdd(m_x.GetData(), vector.x, static_cast<uint32_t>(m_count));
        RKFloatArrayAdd(m_y.GetData(), vector.y, static_cast<uint32_t>(m_count));
    }
    if (m_boundsValid)
        m_bounds = m_bounds.Offset(vector.x, vector.y);
}

void RKContour::SetClosed(bool closed)
{
    if (m_count > 2)
        m_types[0] = closed ? RK_POINT_CLOSED_START : RK_POINT_OPEN_START;
}

bool RKContour::IsClosed()
{
    return m_count > 0 && m_types.GetData()[0] == RK_POINT_CLOSED_START;
}

void RKContour::Reverse()
{
    int32_t n = m_count;
    if (n < 2)
        return;
    bool open = m_types.GetData()[0] == RK_POINT_OPEN_START;
    int32_t first = open ? 0 : 1;
    float* xs = m_x.GetData();
    float* ys = m_y.GetData();
    uint8_t* types = m_types.GetData();
    uint32_t* ids = m_ids.GetSize() >= n ? m_ids.GetData() : nullptr;
    for (int32_t a = first, b = n - 1; a < b; ++a, --b) {
        std::swap(xs[a], xs[b]);
        std::swap(ys[a], ys[b]);
        std::swap(types[a], types[b]);
        if (ids)
            std::swap(ids[a], ids[b]);
    }
    if (open)
        std::swap(types[0], types[n - 1]);
}

void RKContour::Interpolate(RKInterfacePtr<IRKContour>& ia, RKInterfacePtr<IRKContour>& ib, double t)
{
    using RKContourDetail::Blend;
    using RKContourDetail::Wrap;
    // Copies: a or b may be this contour.
    std::vector<float> ax, ay, bx, by;
    std::vector<uint8_t> at, bt;
    std::vector<uint32_t> aids;
    int32_t na = 0;
    int32_t nb = 0;
    int32_t contourId = m_contourId;
    int32_t tag = m_tag;
    if (ia) {
        float *x, *y;
        uint8_t* ty;
        ia->GetArrays(&x, &y, &ty, &na);
        ax.assign(x, x + na);
        ay.assign(y, y + na);
        at.assign(ty, ty + na);
        for (int32_t i = 0; i < na; ++i)
            aids.push_back(static_cast<uint32_t>(ia->GetPointId(i)));
        contourId = ia->GetContourId();
        tag = ia->GetTag();
    }
    if (ib) {
        float *x, *y;
        uint8_t* ty;
        ib->GetArrays(&x, &y, &ty, &nb);
        bx.assign(x, x + nb);
        by.assign(y, y + nb);
        bt.assign(ty, ty + nb);
    }
    SetPointCount(0, true);
    m_contourId = contourId;
    m_tag = tag;
    m_boundsValid = 0;
    if (na == 0 || nb == 0)
        return; // nothing to blend against

    int32_t k = 0;
    auto put = [&](uint8_t type, int32_t i, int32_t j) {
        i = Wrap(i, na);
        j = Wrap(j, nb);
        m_x[k] = Blend(ax[i], bx[j], t);
        m_y[k] = Blend(ay[i], by[j], t);
        m_types[k] = type;
        ++k;
    };
    int32_t i = 0;
    int32_t j = 0;
    while (i < na && j < nb) {
        uint8_t ta = at[i];
        uint8_t tb = bt[j];
        if (ta == tb) {
            put(ta, i, j);
            ++i;
            ++j;
        } else if (ta == RK_POINT_CONTROL && tb == RK_POINT_LINE) {
            put(RK_POINT_CONTROL, i, j - 1);
            put(RK_POINT_CONTROL, i + 1, j);
            put(RK_POINT_LINE, i + 2, j);
            i += 3;
            j += 1;
        } else if (ta == RK_POINT_LINE && tb == RK_POINT_CONTROL) {
            put(RK_POINT_CONTROL, i - 1, j);
            put(RK_POINT_CONTROL, i, j + 1);
            put(RK_POINT_LINE, i, j + 2);
            j += 3;
            i += 1;
        } else {
            put(ta, i, j);
            ++i;
            ++j;
        }
    }
    if (j < nb) {
        put(RK_POINT_CONTROL, i - 1, j);
        put(RK_POINT_CONTROL, i - 1, j + 1);
    } else if (i < na) {
        put(RK_POINT_CONTROL, i, j - 1);
        put(RK_POINT_CONTROL, i + 1, j - 1);
    }
    m_count = k;
    m_ids.SetSize(k);
    for (int32_t p = 0; p < k; ++p)
        m_ids[p] = p < na ? aids[p] : NextPointId();
    m_boundsValid = 0;
}

bool RKContour::IsEqual(RKInterfacePtr<IRKContour>& other)
{
    auto* o = dynamic_cast<RKContour*>(other.Get());
    if (!o)
        return false;
    if (o->m_count != m_count)
        return false;
    size_t n = static_cast<size_t>(m_count);
    if (n == 0)
        return true;
    return std::memcmp(m_x.GetData(), o->m_x.GetData(), n * 4) == 0 &&
           std::memcmp(m_y.GetData(), o->m_y.GetData(), n * 4) == 0 &&
           std::memcmp(m_types.GetData(), o->m_types.GetData(), n) == 0;
}

IRKUnknown* RKCreateContour(void*)
{
    return static_cast<IRKContour*>(new RKContour());
}
