#pragma once
// One entry of an export list: a shape, the fill it is painted with and a
// name (the text engine names a glyph by its character).
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKString.h"
#include "rklib2/RKVector/IRKPolygon.h"

class RKNamedPolygon {
public:
    RKNamedPolygon() = default;
    RKNamedPolygon(const RKNamedPolygon& other) = default;
    RKNamedPolygon& operator=(const RKNamedPolygon& other);
    RKNamedPolygon(RKNamedPolygon&& other) noexcept = default;
    RKNamedPolygon& operator=(RKNamedPolygon&& other) noexcept = default;
    // Members go in reverse order: name, fill, polygon.
    ~RKNamedPolygon() = default;

    RKInterfacePtr<IRKPolygon> polygon;
    RKInterfacePtr<IRKGfxFill> fill;
    RKString name;
};
