#pragma once
// Printed documents as PDF: one page per raster, each page at the paper's
// size (the raster's pixels at its resolution), the raster kept losslessly
// as the page's picture. Text a page printed as text lies under its
// picture, so viewers find, select and copy it as they do on scanned pages.
#include <cstdint>
#include <string>
#include <vector>

class RKSysPdfWriter {
public:
    // A line of text on a page: its left end on the baseline and its size,
    // in device pixels; UTF-8.
    struct Text {
        int32_t x = 0, baseline = 0, size = 0;
        std::string utf8;
    };
    // Pages of 0x00RRGGBB pixels, top row first, width x height each; texts,
    // when given, holds each page's lines (a shorter list leaves the rest
    // without).
    static bool Write(std::string& pdf, const std::vector<const uint32_t*>& pages, int32_t width, int32_t height,
                      int32_t dpi, const std::string& title, std::string& error,
                      const std::vector<std::vector<Text>>* texts = nullptr);
};
