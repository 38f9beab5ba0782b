#pragma once
// The image the class registry creates.
#include "PLXCommon/Objects/PLXImage.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"

using PLXPlayerImage = PLXPlayerKind<PLXImage, PLXImage::PLXImageProperties>;
