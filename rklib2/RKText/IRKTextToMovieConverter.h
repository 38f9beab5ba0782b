#pragma once
// Turns laid-out text into drawing objects of a vector-animation movie, one
// word at a time: a letter object per character, with its background box and
// underline as sub-objects, and the paragraph's bullet with its first word.
#include <cstdint>

#include "rklib2/RKText/RKTextModule.h" // the class id
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKList.h"

class IRKPolygon;
class IRKTextItem2;
class IRKVADrawObject;

inline constexpr RKGUID IID_IRKTextToMovieConverter = RKMakeGUID("{79DF3FF6-FD06-45B2-B735-C06AF8D7A5D7}");

class IRKTextToMovieConverter : public virtual IRKUnknown {
public:
    // item: the word's first run in, the last run converted out (null when
    // the line ended). bullet: converted and set to null. Every object made
    // goes at the list's tail with a reference for the list, and the bounds
    // grow by the letters' cells. A template, when given, is copied onto
    // each letter, moved to the letter's centre. extra is the caller's.
    virtual void Convert(IRKTextItem2** item, IRKTextItem2** bullet, RKList<IRKVADrawObject*>& list,
                         RKFloatRect& bounds, const RKInterfacePtr<IRKPolygon>& templatePolygon, int32_t extra,
                         uint8_t noBackgrounds) = 0;

protected:
    ~IRKTextToMovieConverter() = default;
};
