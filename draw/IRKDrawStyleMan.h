#pragma once
// The store of a drawing object's styles: the draw-object manager's
// operations plus the making of styles.
#include <cstdint>

#include "draw/IRKDrawStyle.h"
#include "rklib2/RKUtil2/IRKDrawObjectMan.h"

inline constexpr RKGUID IID_IRKDrawStyleMan = RKMakeGUID("{BBD49CC2-7EC5-49A9-90E5-C79BC0B654C5}");

class IRKDrawStyleMan : public virtual IRKDrawObjectMan {
public:
    // A new style with the values (reference added), null when the engine
    // refused its record.
    virtual IRKDrawStyle* CreateStyle(int16_t kind, const int16_t* value, const uint32_t* colour,
                                      const int16_t* extra) = 0;

protected:
    ~IRKDrawStyleMan() = default;
};
