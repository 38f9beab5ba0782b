#pragma once
// The curves of the animation actions: each turns the time elapsed into a
// pass (of period milliseconds) into the part of the change covered. With
// the speed flag set the kinds that move at a speed get the flag results.
#include <cstdint>

#include "PLXCommon/Animation/PLXAnimationBase.h"

class PLXEasingCurves {
public:
    // The curve of an id; an unknown id gives the linear curve (1).
    static PLXEasingFunction Find(int32_t id);

    static int64_t Linear(uint32_t t, uint32_t d, int64_t v, uint32_t flag);
    static int64_t Square(uint32_t t, uint32_t d, int64_t v, uint32_t flag);
    static int64_t SquareOut(uint32_t t, uint32_t d, int64_t v, uint32_t flag);
    static int64_t SineIn(uint32_t t, uint32_t d, int64_t v, uint32_t flag);
    static int64_t SineOut(uint32_t t, uint32_t d, int64_t v, uint32_t flag);
    static int64_t SineInOut(uint32_t t, uint32_t d, int64_t v, uint32_t flag);
    static int64_t Bounce(uint32_t t, uint32_t d, int64_t v, uint32_t flag);
    static int64_t BounceIn(uint32_t t, uint32_t d, int64_t v, uint32_t flag);
    static int64_t ElasticIn(uint32_t t, uint32_t d, int64_t v, uint32_t flag);
    static int64_t ElasticOut(uint32_t t, uint32_t d, int64_t v, uint32_t flag);
    static int64_t Cube(uint32_t t, uint32_t d, int64_t v, uint32_t flag);
    static int64_t CubeOut(uint32_t t, uint32_t d, int64_t v, uint32_t flag);
    static int64_t SpringOut(uint32_t t, uint32_t d, int64_t v, uint32_t flag);
    static int64_t WobbleOut(uint32_t t, uint32_t d, int64_t v, uint32_t flag);

    // The ball's bounce on [0, 1]: four arcs of falling height.
    static double BounceShape(double x);
};
