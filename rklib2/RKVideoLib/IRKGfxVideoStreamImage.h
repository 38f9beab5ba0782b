#pragma once
// The video-stream image's interface lives with the graphics library, below
// the drawable that implements it; this name is kept for the video modules.
#include "rklib2/RKGfxLib2/IRKGfxVideoStreamImage.h"
