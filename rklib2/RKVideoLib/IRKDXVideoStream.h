#pragma once
// The display-mode interface lives with the graphics library, below the
// drawable that asks streams for it; this name is kept for the video modules.
#include "rklib2/RKGfxLib2/IRKDXVideoStream.h"
