#pragma once
// The video stream interface lives with the graphics library, below the
// drawables that show streams; this name is kept for the video modules.
#include "rklib2/RKGfxLib2/IRKVideoStream.h"
