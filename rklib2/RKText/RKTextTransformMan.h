#pragma once
// The transforms of one font: a draw-object manager that makes them.
#include "rklib2/RKText/IRKTextTransformMan.h"
#include "rklib2/RKUtil2/RKDrawObjectMan.h"

class RKTextFont;

class RKTextTransformMan : public RKDrawObjectMan, public virtual IRKTextTransformMan {
public:
    // The font holds the manager; the back pointer is not counted.
    explicit RKTextTransformMan(RKTextFont* font) : m_font(font) {}

    bool QueryInterface(RKREFIID iid, void** out) override;
    IRKTextTransform* CreateTransform(const float* points, const int16_t* weight, const int16_t* dpi) override;

private:
    RKTextFont* m_font;
};
