#pragma once
// The JPEG export filter: 24-bit packed bitmaps into colour JFIF files, 8-bit
// ones into greyscale files of their pixel values.
#include <cstdint>

#include "imagefilters/FilterParams.h"

uint16_t JpegWriteFile(FilterParams* params);
