#pragma once
// Bullets: the item a paragraph shows in front of its first line, in its own
// box; numbered bullets write a paragraph number, graphical ones a picture.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

class IRKGfxImage;
class IRKTemplateVector;

inline constexpr RKGUID IID_IRKBulletItem = RKMakeGUID("{CDB8BF1F-298A-44C7-A701-28DEA91FA3CF}");
inline constexpr RKGUID IID_IRKNumberedBulletItem = RKMakeGUID("{D5CF7FA1-A3B9-48FA-9137-C9AF0AC43301}");
inline constexpr RKGUID IID_IRKGraphicalBulletItem = RKMakeGUID("{47B02BE7-5834-473C-B0E5-0ED5DD42C709}");

class IRKBulletItem : public virtual IRKUnknown {
public:
    virtual void SetBulletWidth(float width) = 0;
    virtual void SetBulletOffset(float offset) = 0;

protected:
    ~IRKBulletItem() = default;
};

class IRKNumberedBulletItem : public virtual IRKUnknown {
public:
    // Styles 0-7: decimal, decimal with an ordinal suffix, lower and upper
    // roman, lower and upper letters, cardinal and ordinal words.
    virtual void SetNumberStyle(uint32_t style, const char* prefix, const char* suffix) = 0;
    virtual void SetNumber(int32_t number) = 0;

protected:
    ~IRKNumberedBulletItem() = default;
};

class IRKGraphicalBulletItem : public virtual IRKUnknown {
public:
    virtual void SetPicture(IRKGfxImage* picture) = 0;
    virtual void SetShape(IRKTemplateVector* shape) = 0;
    virtual void SetShapeColour(int32_t colour) = 0;

protected:
    ~IRKGraphicalBulletItem() = default;
};
