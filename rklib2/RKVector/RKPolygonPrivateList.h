#pragma once
// The contour list behind a polygon; the list holds one reference to each
// contour. Derived polygons replace the four list operations.
#include "rklib2/RKUtil2/RKList.h"
#include "rklib2/RKVector/IRKPolygon.h"

class RKPolygonPrivateList : public virtual IRKPolygonPrivateList {
public:
    RKPolygonPrivateList() = default;
    virtual ~RKPolygonPrivateList();

    RKPolygonPosition GetHeadPosition() override;
    void GetNext(RKInterfacePtr<IRKContour>& out, RKPolygonPosition* position) override;

    virtual int32_t GetCount();
    virtual RKPolygonPosition AddTail(IRKContour* contour);
    virtual void RemoveAt(RKPolygonPosition position);
    virtual IRKContour* RemoveHead();

protected:
    using Node = RKList<IRKContour*>::Node;
    static Node* ToNode(RKPolygonPosition p) { return static_cast<Node*>(p); }

    RKList<IRKContour*> m_contours;
};
