#include "rklib2/RKVector/RKPolygon.h"

#include "rklib2/RKVector/RKContour.h"
#include "rklib2/RKVector/RKEditContour.h"

RKPolygon::~RKPolygon() = default;

bool RKPolygon::QueryInterface(RKREFIID iid, void** out)
{
    if (iid == IID_IRKPolygon)
        return Answer(static_cast<IRKPolygon*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKPolygon::Clone(RKInterfacePtr<IRKPolygon>& out, bool editable)
{
    RKInterfacePtr<IRKPolygon> copy;
    copy.Attach(new RKPolygon());
    RKInterfacePtr<IRKPolygon> self(this);
    copy->CopyFrom(self, editable);
    out = copy;
}

void RKPolygon::CopyFrom(RKInterfacePtr<IRKPolygon>& source, bool editable)
{
    if (source.Get() == static_cast<IRKPolygon*>(this))
        return;
    RemoveAllContours();
    AppendContours(source, editable);
}

void RKPolygon::AppendContours(RKInterfacePtr<IRKPolygon>& source, bool editable)
{
    if (!source)
        return;
    // Snapshot first: appending a polygon to itself must not walk its own
    // new contours.
    RKList<IRKContour*> items;
    RKPolygonPosition p = source->GetHeadPosition();
    while (p) {
        RKInterfacePtr<IRKContour> c;
        source->GetNext(c, &p);
        if (c)
            items.AddTail(c.Detach());
    }
    while (!items.IsEmpty()) {
        RKInterfacePtr<IRKContour> src;
        src.Attach(items.RemoveHead());
        RKInterfacePtr<IRKContour> added;
        AddNewContour(added, editable);
        added->CopyFrom(src);
    }
}

void RKPolygon::AddRectangle(const RKFloatRect* rect, bool editable)
{
    RKInterfacePtr<IRKContour> c;
    AddNewContour(c, editable);
    c->AddPoint(rect->left, rect->top, RK_POINT_CLOSED_START);
    c->AddPoint(rect->right, rect->top, RK_POINT_LINE);
    c->AddPoint(rect->right, rect->bottom, RK_POINT_LINE);
    c->AddPoint(rect->left, rect->bottom, RK_POINT_LINE);
}

void RKPolygon::Transform(const RKGfxTransformChain* chain)
{
    RKPolygonPosition p = GetHeadPosition();
    while (p) {
        RKInterfacePtr<IRKContour> c;
        GetNext(c, &p);
        c->Transform(chain);
    }
}

void RKPolygon::Offset(const float* dx, const float* dy)
{
    RKFloatPoint v(*dx, *dy);
    RKPolygonPosition p = GetHeadPosition();
    while (p) {
        RKInterfacePtr<IRKContour> c;
        GetNext(c, &p);
        c->Offset(v);
    }
}

int32_t RKPolygon::CountCells(int32_t cellSize)
{
    if (cellSize <= 0)
        return 0;
    int64_t total = 0;
    RKPolygonPosition p = GetHeadPosition();
    while (p) {
        RKInterfacePtr<IRKContour> c;
        GetNext(c, &p);
        RKFloatRect r;
        c->GetBounds(r);
        // Saturating conversions: the sizes of damaged shapes can be anything.
        auto cells = [cellSize](float extent) -> int64_t {
            if (!(extent > 0.0f))
                return 0;
            if (extent >= 2147483647.0f)
                return INT32_MAX / cellSize;
            return static_cast<int64_t>(static_cast<int32_t>(extent) / cellSize);
        };
        total += cells(r.Width()) * cells(r.Height());
        if (total > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<int32_t>(total);
}

bool RKPolygon::GetUserByte(uint8_t& out)
{
    out = m_userByte;
    return m_userByteSet;
}

void RKPolygon::SetUserByte(uint8_t value)
{
    m_userByte = value;
    m_userByteSet = true;
}

void RKPolygon::Interpolate(RKInterfacePtr<IRKPolygon>& a, RKInterfacePtr<IRKPolygon>& b, double t)
{
    if (!a || !b)
        return;
    RKPolygonPosition pa = a->GetHeadPosition();
    RKPolygonPosition pb = b->GetHeadPosition();
    RKList<IRKContour*> made;
    while (pa && pb) {
        RKInterfacePtr<IRKContour> ca;
        RKInterfacePtr<IRKContour> cb;
        a->GetNext(ca, &pa);
        b->GetNext(cb, &pb);
        RKInterfacePtr<IRKContour> blend;
        blend.Attach(new RKContour());
        blend->Interpolate(ca, cb, t);
        made.AddTail(blend.Detach());
    }
    // Appended after the walk: a or b may be this polygon.
    while (!made.IsEmpty()) {
        RKInterfacePtr<IRKContour> c;
        c.Attach(made.RemoveHead());
        AddContour(c);
    }
}

bool RKPolygon::IsEqual(RKInterfacePtr<IRKPolygon> other)
{
    auto* o = dynamic_cast<RKPolygon*>(other.Get());
    if (!o || o->GetCount() != GetCount())
        return false;
    RKPolygonPosition pa = GetHeadPosition();
    RKPolygonPosition pb = o->GetHeadPosition();
    while (pa && pb) {
        RKInterfacePtr<IRKContour> ca;
        RKInterfacePtr<IRKContour> cb;
        GetNext(ca, &pa);
        o->GetNext(cb, &pb);
        if (!ca->IsEqual(cb))
            return false;
    }
    return true;
}

void RKPolygon::CreateContour(RKInterfacePtr<IRKContour>& out)
{
    out.Attach(new RKContour());
}

void RKPolygon::RemoveContour(RKInterfacePtr<IRKContour>& out, int32_t contourId)
{
    out.Release();
    RKPolygonPosition p = GetHeadPosition();
    while (p) {
        RKPolygonPosition here = p;
        RKInterfacePtr<IRKContour> c;
        GetNext(c, &p);
        if (c->GetContourId() == contourId) {
            RemoveAt(here);
            IRKContour* raw = c.Detach(); // the walk's reference goes to out
            static_cast<IRKReferenceClass2*>(raw)->Release(); // the list's
            out.Attach(raw);
            return;
        }
    }
}

void RKPolygon::AddNewContour(RKInterfacePtr<IRKContour>& out, bool editable)
{
    RKInterfacePtr<IRKContour> c;
    if (editable)
        c.Attach(new RKEditContour());
    else
        c.Attach(new RKContour());
    AddContour(c);
    out = c;
}

IRKContour* RKPolygon::AddSizedContour(float** x, float** y, uint8_t** types, int32_t count, bool assignIds,
                                       bool editable)
{
    IRKContour* c;
    if (editable) {
        auto* e = new RKEditContour();
        e->SetPointCount(count, true);
        c = e;
    } else {
        c = new RKContour(count, assignIds);
    }
    AddTail(c); // the list takes the initial reference
    c->AccessArrays(x, y, types, nullptr, true);
    return c;
}

void RKPolygon::RemoveAllContours()
{
    while (GetCount() > 0) {
        IRKContour* c = RemoveHead();
        if (c)
            static_cast<IRKReferenceClass2*>(c)->Release();
    }
}

void RKPolygon::AddContour(RKInterfacePtr<IRKContour>& contour)
{
    if (!contour)
        return;
    contour->AddRef();
    AddTail(contour.Get());
}

void RKPolygon::AddContourCopy(RKInterfacePtr<IRKContour>& contour, const RKFloatPoint* offset)
{
    if (!contour)
        return;
    RKInterfacePtr<IRKContour> copy;
    contour->Clone(copy);
    if (offset)
        copy->Offset(*offset);
    AddTail(copy.Detach());
}

int32_t RKPolygon::GetTotalPointCount()
{
    int32_t total = 0;
    RKPolygonPosition p = GetHeadPosition();
    while (p) {
        RKInterfacePtr<IRKContour> c;
        GetNext(c, &p);
        total += c->GetPointCount();
    }
    return total;
}

void RKPolygon::FindContour(RKInterfacePtr<IRKContour>& out, const int32_t* contourId)
{
    out.Release();
    RKPolygonPosition p = GetHeadPosition();
    while (p) {
        RKInterfacePtr<IRKContour> c;
        GetNext(c, &p);
        if (c->GetContourId() == *contourId) {
            out = c;
            return;
        }
    }
}

void RKPolygon::GetBounds(RKFloatRect& out)
{
    RKPolygonPosition p = GetHeadPosition();
    bool first = true, any = false;
    while (p) {
        RKInterfacePtr<IRKContour> c;
        GetNext(c, &p);
        // An empty contour has no place: its zero box would pull the
        // bounds to the origin.
        const bool empty = c->GetPointCount() == 0;
        if (first) {
            c->GetBounds(out);
            first = false;
            any = !empty;
            continue;
        }
        if (empty)
            continue;
        RKFloatRect r(0.0f, 0.0f, 0.0f, 0.0f);
        c->GetBounds(r);
        out = any ? RKFloatRect::Union(out, r) : r;
        any = true;
    }
}

void RKPolygon::CentreOnOrigin(RKFloatPoint& out)
{
    RKFloatRect r(0.0f, 0.0f, 0.0f, 0.0f);
    GetBounds(r);
    float cx = (r.right + r.left) * 0.5f;
    float cy = (r.top + r.bottom) * 0.5f;
    out.Set(cx, cy);
    if (cx != 0.0f || cy != 0.0f) {
        float dx = -cx;
        float dy = -cy;
        Offset(&dx, &dy);
    }
}

void RKPolygon::AssignNewIds()
{
    RKPolygonPosition p = GetHeadPosition();
    while (p) {
        RKInterfacePtr<IRKContour> c;
        GetNext(c, &p);
        c->AssignNewIds();
    }
}

IRKUnknown* RKCreatePolygon(void*)
{
    return static_cast<IRKPolygon*>(new RKPolygon());
}
