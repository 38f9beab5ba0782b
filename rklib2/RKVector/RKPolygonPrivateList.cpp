#include "rklib2/RKVector/RKPolygonPrivateList.h"

RKPolygonPrivateList::~RKPolygonPrivateList()
{
    // Every contour, spare or not, loses the list's reference.
    while (!m_contours.IsEmpty())
        static_cast<IRKReferenceClass2*>(m_contours.RemoveHead())->Release();
}

RKPolygonPosition RKPolygonPrivateList::GetHeadPosition()
{
    return m_contours.GetHeadPosition();
}

void RKPolygonPrivateList::GetNext(RKInterfacePtr<IRKContour>& out, RKPolygonPosition* position)
{
    Node* n = ToNode(*position);
    if (!n) {
        out.Release();
        return;
    }
    out = n->value;
    *position = n->next;
}

int32_t RKPolygonPrivateList::GetCount()
{
    return m_contours.GetCount();
}

RKPolygonPosition RKPolygonPrivateList::AddTail(IRKContour* contour)
{
    m_contours.AddTail(contour);
    return m_contours.GetTailPosition();
}

void RKPolygonPrivateList::RemoveAt(RKPolygonPosition position)
{
    if (position)
        m_contours.RemoveAt(ToNode(position));
}

IRKContour* RKPolygonPrivateList::RemoveHead()
{
    if (m_contours.IsEmpty())
        return nullptr;
    return m_contours.RemoveHead();
}
