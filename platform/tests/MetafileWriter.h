#pragma once
// Small metafiles written by libuemf for the tests: a file in the working
// folder, read back as bytes.
#include <uwmf.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace RKTestMetafile {

inline std::vector<uint8_t> ReadBack(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

// A 100 x 100 pixel EMF (at 96 dots an inch) holding what body appends
// between its header and its end.
inline std::vector<uint8_t> Emf(const std::string& path, const std::function<void(EMFTRACK*, EMFHANDLES*)>& body)
{
    EMFTRACK* et = nullptr;
    EMFHANDLES* eht = nullptr;
    emf_start(path.c_str(), 100000, 25000, &et);
    emf_htable_create(128, 128, &eht);
    U_RECTL bounds{0, 0, 99, 99};
    U_RECTL frame{0, 0, 2646, 2646}; // 100 pixels at 96 dpi, in hundredths of a millimetre
    U_SIZEL device{1024, 768}, mm{271, 203};
    emf_append((PU_ENHMETARECORD)U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, device, mm, 0), et, 1);
    body(et, eht);
    emf_append((PU_ENHMETARECORD)U_EMREOF_set(0, nullptr, et), et, 1);
    emf_finish(et, eht);
    emf_free(&et);
    emf_htable_free(&eht);
    return ReadBack(path);
}

// A 100 x 100 pixel EMF: a rectangle (10, 10)-(50, 50) in a brush of
// `fill`, with a black pen; then an ellipse (60, 60)-(90, 90) in `other`.
inline std::vector<uint8_t> TwoShapesEmf(const std::string& path, uint32_t fill, uint32_t other)
{
    return Emf(path, [&](EMFTRACK* et, EMFHANDLES* eht) {
        uint32_t brush = 0, pen = 0, brush2 = 0;
        auto colour = [](uint32_t c) { return U_RGB(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
        emf_append((PU_ENHMETARECORD)createpen_set(&pen, eht, logpen_set(U_PS_SOLID, U_POINT{1, 1}, colour(0))), et,
                   1);
        emf_append((PU_ENHMETARECORD)selectobject_set(pen, eht), et, 1);
        emf_append((PU_ENHMETARECORD)createbrushindirect_set(&brush, eht, logbrush_set(U_BS_SOLID, colour(fill), 0)),
                   et, 1);
        emf_append((PU_ENHMETARECORD)selectobject_set(brush, eht), et, 1);
        emf_append((PU_ENHMETARECORD)U_EMRRECTANGLE_set(U_RECTL{10, 10, 50, 50}), et, 1);
        emf_append((PU_ENHMETARECORD)createbrushindirect_set(&brush2, eht, logbrush_set(U_BS_SOLID, colour(other), 0)),
                   et, 1);
        emf_append((PU_ENHMETARECORD)selectobject_set(brush2, eht), et, 1);
        emf_append((PU_ENHMETARECORD)U_EMRELLIPSE_set(U_RECTL{60, 60, 90, 90}), et, 1);
    });
}

// The same two shapes as a WMF in logical units 0..1000 (window extent 1000).
inline std::vector<uint8_t> TwoShapesWmf(const std::string& path, uint32_t fill, uint32_t other)
{
    WMFTRACK* wt = nullptr;
    WMFHANDLES* wht = nullptr;
    wmf_start(path.c_str(), 100000, 25000, &wt);
    wmf_htable_create(128, 128, &wht);
    wmf_header_append((U_METARECORD*)U_WMRHEADER_set(nullptr, 0), wt, 1);
    auto colour = [](uint32_t c) { return U_RGB(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    wmf_append((U_METARECORD*)U_WMRSETWINDOWORG_set(U_POINT16{0, 0}), wt, 1);
    wmf_append((U_METARECORD*)U_WMRSETWINDOWEXT_set(U_POINT16{1000, 1000}), wt, 1);
    uint32_t pen = 0, brush = 0, brush2 = 0;
    U_PEN p{U_PS_SOLID, {1, 0}, colour(0)};
    wmf_append((U_METARECORD*)wcreatepenindirect_set(&pen, wht, p), wt, 1);
    wmf_append((U_METARECORD*)wselectobject_set(pen, wht), wt, 1);
    wmf_append((U_METARECORD*)wcreatebrushindirect_set(&brush, wht, U_WLOGBRUSH{U_BS_SOLID, colour(fill), 0}), wt, 1);
    wmf_append((U_METARECORD*)wselectobject_set(brush, wht), wt, 1);
    wmf_append((U_METARECORD*)U_WMRRECTANGLE_set(U_RECT16{100, 100, 500, 500}), wt, 1);
    wmf_append((U_METARECORD*)wcreatebrushindirect_set(&brush2, wht, U_WLOGBRUSH{U_BS_SOLID, colour(other), 0}), wt, 1);
    wmf_append((U_METARECORD*)wselectobject_set(brush2, wht), wt, 1);
    wmf_append((U_METARECORD*)U_WMRELLIPSE_set(U_RECT16{600, 600, 900, 900}), wt, 1);
    wmf_append((U_METARECORD*)U_WMREOF_set(), wt, 1);
    wmf_finish(wt);
    wmf_free(&wt);
    wmf_htable_free(&wht);
    return ReadBack(path);
}

} // namespace RKTestMetafile
