#pragma once
// Image files to packed bitmaps, by extension: BMP by the loader's own
// reader, PNG by the image library's, PCX, TGA, JPEG and CGM through the
// image-filter library's importers.
#include <cstdint>

#include "imaging/RKImageProgress.h"

class RKLoadedImage;
struct FilterProgress;

using RKImageLoadStartHook = void (*)(const char* path);
using RKImageLoadEndHook = void (*)();

// Error codes the BMP reader records.
inline constexpr int32_t RK_IMAGE_CANNOT_OPEN = 201;
inline constexpr int32_t RK_IMAGE_NOT_BMP = 300;

// 1 when the record holds a bitmap afterwards, else 0.
int32_t RKLoadImageFile(RKLoadedImage* record, const char* path);
void RKSetImageLoadHooks(RKImageLoadStartHook start, RKImageProgressProc progress, RKImageLoadEndHook end);
// Sets the cancel flag of a running load; false (and nothing set) outside one.
bool RKCancelImageLoad();
// The text after the last '.' that follows the last '\' and is not the
// first character; null otherwise ('/' is no separator).
const char* RKGetFileExtension(const char* path);
// The filter importers' progress callback: 1 asks them to stop.
int RKImageFilterProgressRelay(FilterProgress* record);

// The BMP reader alone (the loader's row for "BMP").
int32_t RKReadBmpFile(const char* path, RKLoadedImage* record, int32_t* error);
// Run-length bits (RLE8 when bitCount is 8, RLE4 when 4) into the rows of a
// bottom-up bitmap; false when the data ran out before the end escape.
bool RKDecodeBmpRunLength(const uint8_t* data, size_t size, int32_t bitCount, uint8_t* bits, int32_t width,
                          int32_t height, uint32_t stride);
