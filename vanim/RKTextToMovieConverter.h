#pragma once
// The converter of laid-out text into movie objects; it keeps no state. Its
// class is the text module's, made here beside the objects it creates: the
// movie module hands the text module its maker.
#include "rklib2/RKText/IRKTextToMovieConverter.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKTextToMovieConverter : public RKUnknown, public virtual IRKTextToMovieConverter {
public:
    static IRKUnknown* Create(void* argument);
    bool QueryInterface(RKREFIID iid, void** out) override;
    void Convert(IRKTextItem2** item, IRKTextItem2** bullet, RKList<IRKVADrawObject*>& list, RKFloatRect& bounds,
                 const RKInterfacePtr<IRKPolygon>& templatePolygon, int32_t extra, uint8_t noBackgrounds) override;
};

// Releases the list's references and empties it.
void RKReleaseDrawObjectList(RKList<IRKVADrawObject*>& list);
