#pragma once
// Turns the visible lines of a text object into a vector-animation movie:
// paragraphs, lines and text items become sub-movies at the levels the
// animation describes, their letters the objects of the last level, and
// the whole is stretched to the animation's length and compiled.
#include <cstdint>

#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "vanim/IRKVAMovie.h"

class IRKVAVectorAnimationInstance;
class PLXObject;

class PLXTextAnimationBuilder {
public:
    // The movie, or empty: no instance, not a text, no whole line in view,
    // or any failure on the way.
    static RKInterfacePtr<IRKVAMovie> BuildTextAnimationMovie(PLXObject* object, IRKVAVectorAnimationInstance* instance,
                                                              int32_t frameRate, uint8_t converterFlag);
};
