#include "rklib2/RKGfxLib2/RKGDIOffscreenSurface.h"

RKGDIOffscreenSurface::~RKGDIOffscreenSurface() = default;
