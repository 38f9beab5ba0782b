#pragma once
// A packed device-independent bitmap (the clipboard's CF_DIB: header, then
// the rows) as a PNG file in memory, for programs that take pictures as
// image/png.
#include <cstddef>
#include <cstdint>
#include <string>

// 24- and 32-bit uncompressed bitmaps, bottom-up or top-down; false for
// any other form, or when the size does not hold the rows the header names.
bool RKSysDibToPng(const uint8_t* dib, size_t size, std::string& png);
