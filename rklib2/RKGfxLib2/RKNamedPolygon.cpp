#include "rklib2/RKGfxLib2/RKNamedPolygon.h"

RKNamedPolygon& RKNamedPolygon::operator=(const RKNamedPolygon& other)
{
    // The smart pointers add the new reference before dropping the old one,
    // so an entry assigned to itself keeps its counts.
    polygon = other.polygon;
    fill = other.fill;
    if (this != &other)
        name = other.name;
    return *this;
}
