#pragma once
// Printed documents as PDF: one page per raster, each page at the paper's
// size (the raster's pixels at its resolution), the raster kept losslessly
// as the page's only image.
#include <cstdint>
#include <string>
#include <vector>

class RKSysPdfWriter {
public:
    // Pages of 0x00RRGGBB pixels, top row first, width x height each.
    static bool Write(std::string& pdf, const std::vector<const uint32_t*>& pages, int32_t width, int32_t height,
                      int32_t dpi, const std::string& title, std::string& error);
};
