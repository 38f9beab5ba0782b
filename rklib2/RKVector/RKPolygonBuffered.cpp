#include "rklib2/RKVector/RKPolygonBuffered.h"

#include <atomic>
#include <vector>

#include "rklib2/RKVector/RKContour.h"

namespace RKPolygonBufferedDetail {
std::atomic<int32_t> g_generation{1};
}

void RKPolygonBuffered::RemoveAllContours()
{
    m_spare = m_contours.GetHeadPosition();
}

int32_t RKPolygonBuffered::GetCount()
{
    if (!m_spare)
        return m_contours.GetCount();
    int32_t n = 0;
    for (Node* p = m_contours.GetHeadPosition(); p && p != m_spare; p = p->next)
        ++n;
    return n;
}

int32_t RKPolygonBuffered::GetSpareCount()
{
    return m_contours.GetCount() - GetCount();
}

RKPolygonPosition RKPolygonBuffered::GetHeadPosition()
{
    Node* head = m_contours.GetHeadPosition();
    return head == m_spare ? nullptr : head;
}

void RKPolygonBuffered::GetNext(RKInterfacePtr<IRKContour>& out, RKPolygonPosition* position)
{
    RKPolygonPrivateList::GetNext(out, position);
    if (*position && *position == m_spare)
        *position = nullptr;
}

IRKContour* RKPolygonBuffered::TakeSpareOrNew()
{
    if (m_spare) {
        Node* n = ToNode(m_spare);
        m_spare = n->next;
        return n->value;
    }
    IRKContour* c = new RKContour();
    RKPolygonPrivateList::AddTail(c);
    return c;
}

IRKContour* RKPolygonBuffered::AddSizedContour(float** x, float** y, uint8_t** types, int32_t count, bool assignIds,
                                               bool)
{
    IRKContour* c;
    if (m_spare) {
        c = TakeSpareOrNew();
        c->SetPointCount(count, assignIds);
    } else {
        c = new RKContour(count, assignIds);
        RKPolygonPrivateList::AddTail(c);
    }
    c->AccessArrays(x, y, types, nullptr, true);
    return c;
}

void RKPolygonBuffered::AppendContours(RKInterfacePtr<IRKPolygon>& source, bool)
{
    if (!source)
        return;
    int32_t generation = RKPolygonBufferedDetail::g_generation.fetch_add(1);
    std::vector<RKInterfacePtr<IRKContour>> items;
    RKPolygonPosition p = source->GetHeadPosition();
    while (p) {
        RKInterfacePtr<IRKContour> c;
        source->GetNext(c, &p);
        if (c)
            items.push_back(c);
    }
    for (auto& src : items) {
        IRKContour* c = TakeSpareOrNew();
        c->CopyFrom(src);
        c->SetTag(generation);
    }
}

void RKPolygonBuffered::AddContourCopy(RKInterfacePtr<IRKContour>& contour, const RKFloatPoint* offset)
{
    if (!contour)
        return;
    IRKContour* c = TakeSpareOrNew();
    c->CopyFrom(contour);
    if (offset)
        c->Offset(*offset);
}

RKPolygonPosition RKPolygonBuffered::AddTail(IRKContour* contour)
{
    if (!m_spare)
        return RKPolygonPrivateList::AddTail(contour);
    // Take the spares off, append, and put them back behind the new entry.
    std::vector<IRKContour*> spares;
    while (m_spare) {
        Node* n = ToNode(m_spare);
        m_spare = n->next;
        spares.push_back(n->value);
        m_contours.RemoveAt(n);
    }
    RKPolygonPosition added = RKPolygonPrivateList::AddTail(contour);
    for (size_t i = 0; i < spares.size(); ++i) {
        RKPolygonPosition q = RKPolygonPrivateList::AddTail(spares[i]);
        if (i == 0)
            m_spare = q;
    }
    return added;
}
