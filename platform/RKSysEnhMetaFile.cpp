#include "platform/RKSysEnhMetaFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysCodePage.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysFont.h"
#include "platform/RKSysMetaHandleTable.h"
#include "platform/RKSysPalette.h"
#include "platform/RKSysPen.h"
#include "platform/RKSysRegion.h"

namespace RKSysEnhMetaFileImpl {

uint32_t U32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }
int16_t I16(const uint8_t* p) { int16_t v; std::memcpy(&v, p, 2); return v; }
float F32(const uint8_t* p) { float v; std::memcpy(&v, p, 4); return v; }

// An XFORM record field (six floats); false when one is not finite.
bool ReadTransform(const uint8_t* p, double* out)
{
    for (int i = 0; i < 6; ++i) {
        out[i] = F32(p + 4 * i);
        if (!std::isfinite(out[i]) || std::fabs(out[i]) > 1e9)
            return false;
    }
    return true;
}

// a then b, both as applied to row vectors.
void Compose(const double* a, const double* b, double* out)
{
    const double r[6] = {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
                         a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3],
                         a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
    std::memcpy(out, r, sizeof r);
}

bool Fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

// Record types played here.
enum : uint32_t {
    POLYBEZIER = 2, POLYGON = 3, POLYLINE = 4, POLYBEZIERTO = 5, POLYLINETO = 6, POLYPOLYLINE = 7, POLYPOLYGON = 8,
    SETWINDOWEXTEX = 9, SETWINDOWORGEX = 10, SETVIEWPORTEXTEX = 11, SETVIEWPORTORGEX = 12, SETBRUSHORGEX = 13,
    SETPIXELV = 15, SETMAPMODE = 17, SETBKMODE = 18, SETPOLYFILLMODE = 19, SETROP2 = 20, SETSTRETCHBLTMODE = 21,
    SETTEXTALIGN = 22, SETTEXTCOLOR = 24, SETBKCOLOR = 25, MOVETOEX = 27, EXCLUDECLIPRECT = 29,
    INTERSECTCLIPRECT = 30, SAVEDC = 33, RESTOREDC = 34, SELECTOBJECT = 37, CREATEPEN = 38, CREATEBRUSHINDIRECT = 39,
    DELETEOBJECT = 40, ELLIPSE = 42, RECTANGLE = 43, ROUNDRECT = 44, ARC = 45, CHORD = 46, PIE = 47, LINETO = 54,
    ARCTO = 55, POLYDRAW = 56, BEGINPATH = 59, ENDPATH = 60, CLOSEFIGURE = 61, FILLPATH = 62, STROKEANDFILLPATH = 63,
    STROKEPATH = 64, FLATTENPATH = 65, WIDENPATH = 66, SELECTCLIPPATH = 67, ABORTPATH = 68, EXTSELECTCLIPRGN = 75, BITBLT = 76, STRETCHBLT = 77, SETDIBITSTODEVICE = 80, STRETCHDIBITS = 81,
    EXTCREATEFONTINDIRECTW = 82, EXTTEXTOUTA = 83, EXTTEXTOUTW = 84, POLYBEZIER16 = 85, POLYGON16 = 86, POLYLINE16 = 87,
    POLYBEZIERTO16 = 88, POLYLINETO16 = 89, POLYPOLYLINE16 = 90, POLYPOLYGON16 = 91, POLYDRAW16 = 92, EXTCREATEPEN = 95,
    SCALEVIEWPORTEXTEX = 31, SCALEWINDOWEXTEX = 32, SETWORLDTRANSFORM = 35, MODIFYWORLDTRANSFORM = 36, FILLRGN = 71,
    FRAMERGN = 72, INVERTRGN = 73, PAINTRGN = 74, OFFSETCLIPRGN = 26, POLYTEXTOUTA = 96, POLYTEXTOUTW = 97,
    SMALLTEXTOUT = 108, CREATEMONOBRUSH = 93, CREATEDIBPATTERNBRUSHPT = 94, ANGLEARC = 41, EXTFLOODFILL = 53,
    SETARCDIRECTION = 57, SELECTPALETTE = 48, CREATEPALETTE = 49, SETPALETTEENTRIES = 50, RESIZEPALETTE = 51,
    REALIZEPALETTE = 52, SETMITERLIMIT = 58, SETLAYOUT = 115, SETTEXTJUSTIFICATION = 120, MASKBLT = 78, PLGBLT = 79, ALPHABLEND = 114, TRANSPARENTBLT = 116, GRADIENTFILL = 118
};

// Points of a poly record (32 or 16 bits each), mapped; false when the
// count does not fit the record.
bool ReadPoints(const uint8_t* rec, size_t size, size_t at, uint32_t count, bool small,
                const RKSysMetaHandleTable& t, std::vector<RKSysPoint>* out)
{
    size_t each = small ? 4 : 8;
    if (count > (size - std::min(size, at)) / each)
        return false;
    out->clear();
    out->reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = rec + at + i * each;
        int32_t x = small ? I16(p) : I32(p), y = small ? I16(p + 2) : I32(p + 4);
        out->push_back(t.Map(x, y));
    }
    return true;
}

// A DIB stored in a record: header and bits checked against the record.
bool DibOf(const uint8_t* rec, size_t size, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
           std::vector<uint8_t>* info, const uint8_t** bits)
{
    if (cbBmi < 40 || offBmi > size || cbBmi > size - offBmi || offBits > size || cbBits > size - offBits)
        return false;
    RKSysDibFormat f;
    if (!RKSysBitmap::ParseBitmapInfo(rec + offBmi, cbBmi, RKSYS_DIB_RGB_COLORS, &f))
        return false;
    info->assign(rec + offBmi, rec + offBmi + cbBmi);
    info->resize(cbBmi + 4, 0); // aligned copy
    *bits = rec + offBits;
    return true;
}

// A record's DIB as a bitmap of its own, upright, selected into a memory
// context: the source (or mask) of a blit that reads pixels by position.
class RecordBitmap {
public:
    RecordBitmap() = default;
    RecordBitmap(const RecordBitmap&) = delete;
    RecordBitmap& operator=(const RecordBitmap&) = delete;
    ~RecordBitmap()
    {
        if (m_dc)
            RKSysDC::DeleteDC(m_dc);
        if (m_bitmap)
            RKSysGdiObject::DeleteObject(m_bitmap);
    }
    bool Make(const uint8_t* rec, size_t size, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits,
              uint32_t usage)
    {
        std::vector<uint8_t> info;
        const uint8_t* bits = nullptr;
        RKSysDibFormat f;
        if (!DibOf(rec, size, offBmi, cbBmi, offBits, cbBits, &info, &bits) ||
            !RKSysBitmap::ParseBitmapInfo(info.data(), cbBmi, usage & 1, &f))
            return false;
        void* store = nullptr;
        m_bitmap = RKSysBitmap::CreateDIBSection(reinterpret_cast<const RKSysBitmapInfo*>(info.data()), usage & 1, &store);
        if (!m_bitmap || !store)
            return false;
        std::memcpy(store, bits, std::min<size_t>(cbBits, f.imageBytes));
        m_dc = RKSysDC::CreateCompatibleDC(nullptr);
        return m_dc && m_dc->SelectObject(m_bitmap);
    }
    RKSysDC* DC() const { return m_dc; }
    RKSysBitmap* Bitmap() const { return m_bitmap; }

private:
    RKSysDC* m_dc = nullptr;
    RKSysBitmap* m_bitmap = nullptr;
};

RKSysRect MapRect(const RKSysMetaHandleTable& t, int32_t l, int32_t tp, int32_t r, int32_t b)
{
    RKSysPoint a = t.Map(l, tp), c = t.Map(r, b);
    return {a.x, a.y, c.x, c.y};
}

// A destination of x, y, width and height mapped, its corners in order.
RKSysRect MapBox(const RKSysMetaHandleTable& t, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const RKSysRect r = MapRect(t, x, y, int32_t(int64_t(x) + w), int32_t(int64_t(y) + h));
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// One EMRTEXT item at offset at of a text record (its string and spacing
// offsets count from the record's start), drawn with ExtTextOut.
bool EmrText(RKSysDC* dc, const RKSysMetaHandleTable& t, const uint8_t* rec, size_t size, size_t at, bool wide)
{
    if (at > size || size - at < 40)
        return false;
    const uint8_t* e = rec + at;
    uint32_t chars = U32(e + 8), offString = U32(e + 12), options = U32(e + 16), offDx = U32(e + 36);
    const uint32_t unit = wide ? 2 : 1;
    if (chars > (1u << 16) || offString > size || uint64_t(chars) * unit > size - offString)
        return false;
    if (offDx && (offDx > size || chars * 4ull > size - offDx))
        return false;
    std::string ansi;
    if (!wide) {
        ansi.assign(reinterpret_cast<const char*>(rec + offString), chars);
    } else {
        std::u16string text;
        for (uint32_t i = 0; i < chars; ++i)
            text.push_back(static_cast<char16_t>(rec[offString + 2 * i] | (rec[offString + 2 * i + 1] << 8)));
        ansi = RKSysUtf16ToAnsi(text);
    }
    std::vector<int32_t> dx;
    if (offDx && ansi.size() == chars)
        for (uint32_t i = 0; i < chars; ++i)
            dx.push_back(t.MapWidth(I32(rec + offDx + 4 * i)));
    RKSysPoint p = t.Map(I32(e), I32(e + 4));
    RKSysRect r = MapRect(t, I32(e + 20), I32(e + 24), I32(e + 28), I32(e + 32));
    return dc->ExtTextOut(p.x, p.y, options, &r, ansi.data(), static_cast<uint32_t>(ansi.size()),
                          dx.empty() ? nullptr : dx.data());
}

} // namespace RKSysEnhMetaFileImpl

std::unique_ptr<RKSysEnhMetaFile> RKSysEnhMetaFile::Load(const void* data, size_t size, std::string* error)
{
    using namespace RKSysEnhMetaFileImpl;
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p || size < 88)
        return Fail(error, "not an enhanced metafile: too short"), nullptr;
    if (size > kMaxBytes)
        return Fail(error, "enhanced metafile too large"), nullptr;
    if (U32(p) != EMR_HEADER || U32(p + 40) != 0x464D4520)
        return Fail(error, "not an enhanced metafile: no header"), nullptr;
    uint32_t headerSize = U32(p + 4);
    uint32_t total = U32(p + 48);
    if (headerSize < 88 || headerSize > size || headerSize % 4 || total < headerSize || total > size)
        return Fail(error, "enhanced metafile header sizes are wrong"), nullptr;
    std::unique_ptr<RKSysEnhMetaFile> m(new RKSysEnhMetaFile());
    m->m_bytes.assign(p, p + total);
    m->m_bounds = {I32(p + 8), I32(p + 12), I32(p + 16), I32(p + 20)};
    m->m_handles = U32(p + 56) & 0xFFFF;
    size_t at = 0;
    bool ended = false;
    while (at + 8 <= total) {
        uint32_t type = U32(p + at), n = U32(p + at + 4);
        if (n < 8 || n % 4 || n > total - at)
            return Fail(error, "enhanced metafile record size is wrong"), nullptr;
        m->m_records.push_back({at, n});
        at += n;
        if (type == EMR_EOF) {
            ended = true;
            break;
        }
    }
    if (!ended)
        return Fail(error, "enhanced metafile has no end record"), nullptr;
    return m;
}

std::unique_ptr<RKSysEnhMetaFile> RKSysEnhMetaFile::LoadFile(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return RKSysEnhMetaFileImpl::Fail(error, "cannot open the metafile"), nullptr;
    in.seekg(0, std::ios::end);
    auto length = static_cast<size_t>(in.tellg());
    if (length > kMaxBytes)
        return RKSysEnhMetaFileImpl::Fail(error, "enhanced metafile too large"), nullptr;
    in.seekg(0);
    std::vector<uint8_t> bytes(length);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length));
    return Load(bytes.data(), bytes.size(), error);
}

bool RKSysEnhMetaFile::Enumerate(RKSysDC* dc, const RKSysRect* rect, const RecordProc& proc) const
{
    using namespace RKSysEnhMetaFileImpl;
    if (!dc)
        return false;
    RKSysMetaHandleTable table(m_handles);
    if (rect) {
        // The recorded frame (hundredths of a millimetre on the reference
        // device) onto the rectangle.
        const uint8_t* p = m_bytes.data();
        double devW = I32(p + 72), devH = I32(p + 76), mmW = I32(p + 80), mmH = I32(p + 84);
        double fl = I32(p + 24), ft = I32(p + 28), fr = I32(p + 32), fb = I32(p + 36);
        double x0, y0, x1, y1;
        if (devW > 0 && devH > 0 && mmW > 0 && mmH > 0 && fr > fl && fb > ft) {
            x0 = fl * devW / (mmW * 100);
            x1 = fr * devW / (mmW * 100);
            y0 = ft * devH / (mmH * 100);
            y1 = fb * devH / (mmH * 100);
        } else {
            x0 = m_bounds.left;
            y0 = m_bounds.top;
            x1 = m_bounds.right + 1.0;
            y1 = m_bounds.bottom + 1.0;
        }
        if (x1 > x0 && y1 > y0) {
            table.outer = true;
            table.outerFromX = x0;
            table.outerFromY = y0;
            table.outerScaleX = (rect->right - rect->left) / (x1 - x0);
            table.outerScaleY = (rect->bottom - rect->top) / (y1 - y0);
            table.outerX = rect->left;
            table.outerY = rect->top;
        }
    }
    int level = dc->SaveDC();
    for (const auto& r : m_records) {
        if (!proc(dc, &table, m_bytes.data() + r.first, r.second))
            break;
    }
    dc->RestoreDC(level);
    return true;
}

bool RKSysEnhMetaFile::Play(RKSysDC* dc, const RKSysRect* rect) const
{
    return Enumerate(dc, rect, [](RKSysDC* d, RKSysMetaHandleTable* t, const uint8_t* rec, size_t n) {
        PlayRecord(d, t, rec, n);
        return true;
    });
}

bool RKSysEnhMetaFile::PlayRecord(RKSysDC* dc, RKSysMetaHandleTable* table, const uint8_t* rec, size_t size)
{
    using namespace RKSysEnhMetaFileImpl;
    if (!dc || !table || !rec || size < 8 || U32(rec + 4) > size)
        return false;
    size = U32(rec + 4);
    RKSysMetaHandleTable& t = *table;
    uint32_t type = U32(rec);
    auto need = [&](size_t n) { return size >= n; };
    std::vector<RKSysPoint> pts;
    switch (type) {
    case POLYBEZIER: case POLYGON: case POLYLINE: case POLYBEZIERTO: case POLYLINETO:
    case POLYBEZIER16: case POLYGON16: case POLYLINE16: case POLYBEZIERTO16: case POLYLINETO16: {
        if (!need(28))
            return false;
        bool small = type >= POLYBEZIER16;
        if (!ReadPoints(rec, size, 28, U32(rec + 24), small, t, &pts))
            return false;
        int n = static_cast<int>(pts.size());
        switch (small ? type - POLYBEZIER16 + POLYBEZIER : type) {
        case POLYBEZIER: return dc->PolyBezier(pts.data(), n);
        case POLYGON: return dc->Polygon(pts.data(), n);
        case POLYLINE: return dc->Polyline(pts.data(), n);
        case POLYBEZIERTO: return dc->PolyBezierTo(pts.data(), n);
        default: return dc->PolylineTo(pts.data(), n);
        }
    }
    case POLYPOLYLINE: case POLYPOLYGON: case POLYPOLYLINE16: case POLYPOLYGON16: {
        if (!need(32))
            return false;
        uint32_t polys = U32(rec + 24), total = U32(rec + 28);
        if (polys == 0 || polys > (size - 32) / 4)
            return false;
        std::vector<int> counts(polys);
        uint64_t sum = 0;
        for (uint32_t i = 0; i < polys; ++i) {
            counts[i] = static_cast<int>(U32(rec + 32 + 4 * i) & 0x7FFFFFFF);
            sum += static_cast<uint32_t>(counts[i]);
        }
        if (sum != total)
            return false;
        bool small = type >= POLYPOLYLINE16;
        if (!ReadPoints(rec, size, 32 + 4 * static_cast<size_t>(polys), total, small, t, &pts))
            return false;
        if (type == POLYPOLYGON || type == POLYPOLYGON16)
            return dc->PolyPolygon(pts.data(), counts.data(), static_cast<int>(polys));
        std::vector<uint32_t> ucounts(counts.begin(), counts.end());
        return dc->PolyPolyline(pts.data(), ucounts.data(), static_cast<int>(polys));
    }
    case SETWINDOWEXTEX: case SETWINDOWORGEX: case SETVIEWPORTEXTEX: case SETVIEWPORTORGEX: {
        if (!need(16))
            return false;
        int32_t x = I32(rec + 8), y = I32(rec + 12);
        auto& m = t.mapping;
        if (type == SETWINDOWEXTEX && x && y && m.mapMode != RKSYS_MM_TEXT)
            m.windowExt = {x, y};
        else if (type == SETVIEWPORTEXTEX && x && y && m.mapMode != RKSYS_MM_TEXT)
            m.viewportExt = {x, y};
        else if (type == SETWINDOWORGEX)
            m.windowOrg = {x, y};
        else if (type == SETVIEWPORTORGEX)
            m.viewportOrg = {x, y};
        return true;
    }
    case SETMAPMODE:
        if (!need(12))
            return false;
        t.mapping.mapMode = I32(rec + 8) == RKSYS_MM_TEXT ? RKSYS_MM_TEXT : RKSYS_MM_ANISOTROPIC;
        if (t.mapping.mapMode == RKSYS_MM_TEXT) {
            t.mapping.windowExt = {1, 1};
            t.mapping.viewportExt = {1, 1};
        }
        return true;
    case SETBRUSHORGEX:
        return need(16) && dc->SetBrushOrgEx(I32(rec + 8), I32(rec + 12), nullptr);
    case SETPIXELV: {
        if (!need(20))
            return false;
        RKSysPoint p = t.Map(I32(rec + 8), I32(rec + 12));
        return dc->SetPixelV(p.x, p.y, U32(rec + 16));
    }
    case SETBKMODE: return need(12) && dc->SetBkMode(I32(rec + 8)) != 0;
    case SETPOLYFILLMODE: return need(12) && dc->SetPolyFillMode(I32(rec + 8)) != 0;
    case SETROP2: return need(12) && dc->SetROP2(I32(rec + 8)) != 0;
    case SETSTRETCHBLTMODE: return need(12) && dc->SetStretchBltMode(I32(rec + 8)) != 0;
    case SETTEXTALIGN: return need(12) && (dc->SetTextAlign(U32(rec + 8)), true);
    case SETTEXTCOLOR: return need(12) && (dc->SetTextColor(U32(rec + 8)), true);
    case SETBKCOLOR: return need(12) && (dc->SetBkColor(U32(rec + 8)), true);
    case MOVETOEX: case LINETO: {
        if (!need(16))
            return false;
        RKSysPoint p = t.Map(I32(rec + 8), I32(rec + 12));
        return type == MOVETOEX ? dc->MoveToEx(p.x, p.y, nullptr) : dc->LineTo(p.x, p.y);
    }
    case EXCLUDECLIPRECT: case INTERSECTCLIPRECT: {
        if (!need(24))
            return false;
        RKSysRect r = MapRect(t, I32(rec + 8), I32(rec + 12), I32(rec + 16), I32(rec + 20));
        return (type == EXCLUDECLIPRECT ? dc->ExcludeClipRect(r.left, r.top, r.right, r.bottom)
                                        : dc->IntersectClipRect(r.left, r.top, r.right, r.bottom)) != 0;
    }
    case SAVEDC:
        if (t.savedMappings.size() >= 1024)
            return false;
        t.savedMappings.push_back(t.mapping);
        return dc->SaveDC() != 0;
    case RESTOREDC: {
        if (!need(12))
            return false;
        int32_t rel = I32(rec + 8);
        if (rel >= 0 || static_cast<size_t>(-static_cast<int64_t>(rel)) > t.savedMappings.size())
            return false;
        size_t keep = t.savedMappings.size() - static_cast<size_t>(-static_cast<int64_t>(rel));
        t.mapping = t.savedMappings[keep];
        t.savedMappings.resize(keep);
        return dc->RestoreDC(rel);
    }
    case SELECTOBJECT: {
        if (!need(12))
            return false;
        uint32_t index = U32(rec + 8);
        RKSysGdiObject* o = (index & 0x80000000u) ? RKSysGdiObject::GetStockObject(static_cast<int>(index & 0x7FFFFFFF))
                                                  : t.Get(index);
        return o && dc->SelectObject(o) != nullptr;
    }
    case CREATEPEN: {
        if (!need(28))
            return false;
        RKSysPen* pen = RKSysPen::CreatePen(U32(rec + 12), t.MapWidth(I32(rec + 16)), U32(rec + 24));
        return pen && t.Set(U32(rec + 8), pen);
    }
    case EXTCREATEPEN: {
        if (!need(52))
            return false;
        uint32_t style = U32(rec + 28);
        RKSysPen* pen = U32(rec + 36) == RKSYS_BS_NULL ? RKSysPen::CreatePen(RKSYS_PS_NULL, 1, 0)
                                                       : RKSysPen::CreatePen(style & (RKSYS_PS_STYLE_MASK |
                                                                                      RKSYS_PS_JOIN_MASK |
                                                                                      RKSYS_PS_GEOMETRIC),
                                                                             t.MapWidth(I32(rec + 32)), U32(rec + 40));
        return pen && t.Set(U32(rec + 8), pen);
    }
    case CREATEBRUSHINDIRECT: {
        if (!need(24))
            return false;
        RKSysBrush* brush = RKSysBrush::CreateBrushIndirect({U32(rec + 12), U32(rec + 16), U32(rec + 20)});
        return brush && t.Set(U32(rec + 8), brush);
    }
    case EXTCREATEFONTINDIRECTW: {
        if (!need(104))
            return false;
        RKSysLogFontA lf{};
        const uint8_t* f = rec + 12;
        int32_t h = I32(f);
        int32_t mh = t.MapHeight(h < 0 ? -h : h);
        lf.lfHeight = h < 0 ? -mh : mh;
        lf.lfWidth = t.MapWidth(I32(f + 4));
        lf.lfEscapement = I32(f + 8);
        lf.lfOrientation = I32(f + 12);
        lf.lfWeight = I32(f + 16);
        std::memcpy(&lf.lfItalic, f + 20, 8);
        std::u16string face;
        for (int i = 0; i < 32; ++i) {
            char16_t c = static_cast<char16_t>(f[28 + 2 * i] | (f[29 + 2 * i] << 8));
            if (!c)
                break;
            face.push_back(c);
        }
        std::string ansi = RKSysUtf16ToAnsi(face);
        std::strncpy(lf.lfFaceName, ansi.c_str(), RKSYS_LF_FACESIZE - 1);
        RKSysFont* font = RKSysFont::CreateFontIndirect(lf);
        return font && t.Set(U32(rec + 8), font);
    }
    case DELETEOBJECT:
        if (!need(12))
            return false;
        t.Delete(U32(rec + 8));
        return true;
    case ELLIPSE: case RECTANGLE: {
        if (!need(24))
            return false;
        RKSysRect r = MapRect(t, I32(rec + 8), I32(rec + 12), I32(rec + 16), I32(rec + 20));
        return type == ELLIPSE ? dc->Ellipse(r.left, r.top, r.right, r.bottom) : dc->Rectangle(r.left, r.top, r.right, r.bottom);
    }
    case ROUNDRECT: {
        if (!need(32))
            return false;
        RKSysRect r = MapRect(t, I32(rec + 8), I32(rec + 12), I32(rec + 16), I32(rec + 20));
        return dc->RoundRect(r.left, r.top, r.right, r.bottom, t.MapWidth(I32(rec + 24)), t.MapHeight(I32(rec + 28)));
    }
    case ARC: case CHORD: case PIE: case ARCTO: {
        if (!need(40))
            return false;
        RKSysRect r = MapRect(t, I32(rec + 8), I32(rec + 12), I32(rec + 16), I32(rec + 20));
        RKSysPoint s = t.Map(I32(rec + 24), I32(rec + 28)), e = t.Map(I32(rec + 32), I32(rec + 36));
        switch (type) {
        case ARC: return dc->Arc(r.left, r.top, r.right, r.bottom, s.x, s.y, e.x, e.y);
        case CHORD: return dc->Chord(r.left, r.top, r.right, r.bottom, s.x, s.y, e.x, e.y);
        case PIE: return dc->Pie(r.left, r.top, r.right, r.bottom, s.x, s.y, e.x, e.y);
        default: return dc->ArcTo(r.left, r.top, r.right, r.bottom, s.x, s.y, e.x, e.y);
        }
    }
    // Paths: the drawing records between the two add figures instead.
    case BEGINPATH: return dc->BeginPath();
    case ENDPATH: return dc->EndPath();
    case CLOSEFIGURE: return dc->CloseFigure();
    case ABORTPATH: return dc->AbortPath();
    case FILLPATH: return dc->FillPath();
    case STROKEPATH: return dc->StrokePath();
    case STROKEANDFILLPATH: return dc->StrokeAndFillPath();
    case FLATTENPATH: return dc->FlattenPath();
    case WIDENPATH: return dc->WidenPath();
    case SELECTCLIPPATH: return need(12) && dc->SelectClipPath(I32(rec + 8));
    case POLYDRAW: case POLYDRAW16: {
        // Points, then a type byte for each: move, line, Bezier (in threes),
        // with a flag that closes the figure.
        if (!need(28))
            return false;
        const bool small = type == POLYDRAW16;
        const uint32_t count = U32(rec + 24);
        if (!ReadPoints(rec, size, 28, count, small, t, &pts))
            return false;
        const size_t typesAt = 28 + size_t(count) * (small ? 4 : 8);
        if (count > size - std::min(size, typesAt))
            return false;
        const uint8_t* kinds = rec + typesAt;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t kind = uint8_t(kinds[i] & 0xFE);
            bool close = (kinds[i] & 1) != 0;
            if (kind == 6) {
                dc->MoveToEx(pts[i].x, pts[i].y, nullptr);
            } else if (kind == 2) {
                dc->LineTo(pts[i].x, pts[i].y);
            } else if (kind == 4 && i + 2 < count && (kinds[i + 1] & 0xFE) == 4 && (kinds[i + 2] & 0xFE) == 4) {
                dc->PolyBezierTo(&pts[i], 3);
                close = (kinds[i + 2] & 1) != 0;
                i += 2;
            } else {
                return false;
            }
            if (close)
                dc->CloseFigure();
        }
        return true;
    }
    case SCALEVIEWPORTEXTEX: case SCALEWINDOWEXTEX: {
        if (!need(24))
            return false;
        const int32_t xNum = I32(rec + 8), xDen = I32(rec + 12), yNum = I32(rec + 16), yDen = I32(rec + 20);
        auto& m = t.mapping;
        if (m.mapMode == RKSYS_MM_TEXT || !xDen || !yDen)
            return true;
        RKSysSize& ext = type == SCALEVIEWPORTEXTEX ? m.viewportExt : m.windowExt;
        const int64_t x = int64_t(ext.cx) * xNum / xDen, y = int64_t(ext.cy) * yNum / yDen;
        if (x && y && x == int32_t(x) && y == int32_t(y))
            ext = {int32_t(x), int32_t(y)};
        return true;
    }
    case CREATEMONOBRUSH: case CREATEDIBPATTERNBRUSHPT: {
        if (!need(32))
            return false;
        const uint32_t offBmi = U32(rec + 16), cbBmi = U32(rec + 20), offBits = U32(rec + 24), cbBits = U32(rec + 28);
        if (offBmi > size || cbBmi > size - offBmi || offBits > size || cbBits > size - offBits)
            return false;
        // The header and the bits, packed one after the other.
        std::vector<uint8_t> packed(rec + offBmi, rec + offBmi + cbBmi);
        packed.insert(packed.end(), rec + offBits, rec + offBits + cbBits);
        RKSysBrush* brush = RKSysBrush::CreateDIBPatternBrushPt(packed.data(), packed.size(), U32(rec + 12) & 1,
                                                                type == CREATEMONOBRUSH);
        return brush && t.Set(U32(rec + 8), brush);
    }
    case SETWORLDTRANSFORM: case MODIFYWORLDTRANSFORM: {
        if (!need(type == SETWORLDTRANSFORM ? 32 : 36))
            return false;
        double x[6];
        if (!ReadTransform(rec + 8, x))
            return false;
        double* world = t.mapping.world;
        const uint32_t mode = type == SETWORLDTRANSFORM ? 4 : U32(rec + 32);
        switch (mode) {
        case 1: { // identity
            const double identity[6] = {1, 0, 0, 1, 0, 0};
            std::memcpy(world, identity, sizeof identity);
            return true;
        }
        case 2: Compose(x, world, world); return true;  // the new one first
        case 3: Compose(world, x, world); return true;  // the new one after
        case 4: std::memcpy(world, x, sizeof x); return true;
        default: return false;
        }
    }
    case FILLRGN: case PAINTRGN: case INVERTRGN: case FRAMERGN: {
        // The region data follows the bounds, its size, and for filling and
        // framing a brush index (and for framing the frame's width and height).
        const size_t at = type == FRAMERGN ? 40 : type == FILLRGN ? 32 : 28;
        if (!need(at))
            return false;
        const uint32_t bytes = U32(rec + 24);
        if (bytes > size - at)
            return false;
        std::vector<uint8_t> copy(rec + at, rec + at + bytes);
        auto region = RKSysRegion::ExtCreateRegion(copy.data(), copy.size());
        if (!region)
            return false;
        std::vector<RKSysRect> mapped;
        for (const RKSysRect& r : region->GetRects()) {
            const RKSysRect d = MapRect(t, r.left, r.top, r.right, r.bottom);
            mapped.push_back({std::min(d.left, d.right), std::min(d.top, d.bottom), std::max(d.left, d.right),
                              std::max(d.top, d.bottom)});
        }
        auto m = RKSysRegion::CreateFromRects(mapped);
        if (!m)
            return false;
        if (type == PAINTRGN)
            return dc->PaintRgn(m.get());
        if (type == INVERTRGN) {
            for (const RKSysRect& r : m->GetRects())
                dc->PatBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, 0x00550009); // DSTINVERT
            return true;
        }
        const uint32_t index = U32(rec + 28);
        RKSysGdiObject* o = (index & 0x80000000u) ? RKSysGdiObject::GetStockObject(static_cast<int>(index & 0x7FFFFFFF))
                                                  : t.Get(index);
        auto* brush = dynamic_cast<RKSysBrush*>(o);
        if (!brush)
            return false;
        if (type == FILLRGN)
            return dc->FillRgn(m.get(), brush);
        // The frame: the region less what stays inside it when moved by the
        // frame's width and height either way.
        const int32_t w = std::max(t.MapWidth(I32(rec + 32)), 1), h = std::max(t.MapHeight(I32(rec + 36)), 1);
        RKSysRegion inner, moved;
        inner.CopyFrom(*m);
        for (const auto& [dx, dy] : {std::pair{w, 0}, std::pair{-w, 0}, std::pair{0, h}, std::pair{0, -h}}) {
            moved.CopyFrom(*m);
            moved.Offset(dx, dy);
            inner.Combine(inner, moved, RKSysRegion::RGN_AND);
        }
        RKSysRegion frame;
        frame.Combine(*m, inner, RKSysRegion::RGN_DIFF);
        return dc->FillRgn(&frame, brush);
    }
    case OFFSETCLIPRGN: {
        if (!need(16))
            return false;
        const RKSysPoint o = t.Map(0, 0), p = t.Map(I32(rec + 8), I32(rec + 12));
        return dc->OffsetClipRgn(p.x - o.x, p.y - o.y) != RKSysRegion::ERROR_REGION;
    }
    case EXTSELECTCLIPRGN: {
        if (!need(16))
            return false;
        uint32_t bytes = U32(rec + 8);
        int mode = I32(rec + 12);
        if (bytes > size - 16)
            return false;
        if (bytes == 0)
            return mode == RKSysRegion::RGN_COPY && dc->SelectClipRgn(nullptr) != 0;
        std::vector<uint8_t> copy(rec + 16, rec + 16 + bytes);
        auto region = RKSysRegion::ExtCreateRegion(copy.data(), copy.size());
        if (!region)
            return false;
        // A clip region is in device units: the world transform is not its.
        RKSysMetaHandleTable::Mapping kept = t.mapping;
        const double identity[6] = {1, 0, 0, 1, 0, 0};
        std::memcpy(t.mapping.world, identity, sizeof identity);
        std::vector<RKSysRect> mapped;
        for (const RKSysRect& r : region->GetRects())
            mapped.push_back(MapRect(t, r.left, r.top, r.right, r.bottom));
        t.mapping = kept;
        auto m = RKSysRegion::CreateFromRects(mapped);
        return dc->ExtSelectClipRgn(m.get(), mode) != 0;
    }
    case BITBLT: case STRETCHBLT: {
        if (!need(type == BITBLT ? 100 : 108))
            return false;
        RKSysRect d = MapRect(t, I32(rec + 24), I32(rec + 28), I32(rec + 24) + I32(rec + 32), I32(rec + 28) + I32(rec + 36));
        uint32_t rop = U32(rec + 40);
        uint32_t cbBmi = U32(rec + 88);
        if (cbBmi == 0)
            return dc->PatBlt(d.left, d.top, d.right - d.left, d.bottom - d.top, rop);
        std::vector<uint8_t> info;
        const uint8_t* bits = nullptr;
        if (!DibOf(rec, size, U32(rec + 84), cbBmi, U32(rec + 92), U32(rec + 96), &info, &bits))
            return false;
        int32_t sw = type == BITBLT ? I32(rec + 32) : I32(rec + 100);
        int32_t sh = type == BITBLT ? I32(rec + 36) : I32(rec + 104);
        // Source coordinates within a DIB that is upright in the record.
        const auto* h = reinterpret_cast<const RKSysBitmapInfoHeader*>(info.data());
        int32_t ys = I32(rec + 48);
        int32_t rows = h->biHeight < 0 ? -h->biHeight : h->biHeight;
        if (h->biHeight > 0)
            ys = rows - ys - sh;
        return dc->StretchDIBits(d.left, d.top, d.right - d.left, d.bottom - d.top, I32(rec + 44), ys, sw, sh, bits,
                                 reinterpret_cast<const RKSysBitmapInfo*>(info.data()), U32(rec + 80) & 1, rop,
                                 U32(rec + 96)) != 0;
    }
    case STRETCHDIBITS: {
        if (!need(80))
            return false;
        std::vector<uint8_t> info;
        const uint8_t* bits = nullptr;
        if (!DibOf(rec, size, U32(rec + 48), U32(rec + 52), U32(rec + 56), U32(rec + 60), &info, &bits))
            return false;
        RKSysRect d = MapRect(t, I32(rec + 24), I32(rec + 28), I32(rec + 24) + I32(rec + 72), I32(rec + 28) + I32(rec + 76));
        return dc->StretchDIBits(d.left, d.top, d.right - d.left, d.bottom - d.top, I32(rec + 32), I32(rec + 36),
                                 I32(rec + 40), I32(rec + 44), bits, reinterpret_cast<const RKSysBitmapInfo*>(info.data()),
                                 U32(rec + 64) & 1, U32(rec + 68), U32(rec + 60)) != 0;
    }
    case SETDIBITSTODEVICE: {
        if (!need(76))
            return false;
        std::vector<uint8_t> info;
        const uint8_t* bits = nullptr;
        if (!DibOf(rec, size, U32(rec + 48), U32(rec + 52), U32(rec + 56), U32(rec + 60), &info, &bits))
            return false;
        RKSysPoint p = t.Map(I32(rec + 24), I32(rec + 28));
        return dc->SetDIBitsToDevice(p.x, p.y, U32(rec + 40), U32(rec + 44), I32(rec + 32), I32(rec + 36), U32(rec + 68),
                                     U32(rec + 72), bits, reinterpret_cast<const RKSysBitmapInfo*>(info.data()),
                                     U32(rec + 64) & 1, U32(rec + 60)) != 0;
    }
    case CREATEPALETTE: {
        // The handle, then a logical palette: version, count, entries.
        if (!need(16))
            return false;
        const uint32_t count = uint32_t(uint16_t(I16(rec + 14)));
        if (count == 0 || count > (size - 16) / 4)
            return false;
        // An aligned copy, the entries following the version and count.
        std::vector<uint32_t> copy(1 + count);
        std::memcpy(copy.data(), rec + 12, 4 + 4 * size_t(count));
        RKSysPalette* palette = RKSysPalette::CreatePalette(reinterpret_cast<const RKSysLogPalette*>(copy.data()));
        return palette && t.Set(U32(rec + 8), palette);
    }
    case SELECTPALETTE: {
        if (!need(12))
            return false;
        const uint32_t index = U32(rec + 8);
        auto* palette = dynamic_cast<RKSysPalette*>(
            (index & 0x80000000u) ? RKSysGdiObject::GetStockObject(static_cast<int>(index & 0x7FFFFFFF)) : t.Get(index));
        return palette && dc->SelectPalette(palette, false) != nullptr;
    }
    case REALIZEPALETTE: return dc->RealizePalette() >= 0;
    case SETPALETTEENTRIES: case RESIZEPALETTE: {
        if (!need(type == RESIZEPALETTE ? 16 : 20))
            return false;
        auto* palette = dynamic_cast<RKSysPalette*>(t.Get(U32(rec + 8)));
        if (!palette)
            return false;
        if (type == RESIZEPALETTE)
            return palette->Resize(U32(rec + 12));
        const uint32_t first = U32(rec + 12), count = U32(rec + 16);
        if (count > (size - 20) / 4)
            return false;
        std::vector<RKSysPaletteEntry> entries(count);
        if (count)
            std::memcpy(entries.data(), rec + 20, 4 * size_t(count));
        return palette->SetEntries(first, count, entries.data()) == count;
    }
    case SETMITERLIMIT: {
        if (!need(12))
            return false;
        // Written as a whole number; some writers store a float's bits.
        const uint32_t v = U32(rec + 8);
        const float limit = v <= 0xFFFF ? float(v) : F32(rec + 8);
        return dc->SetMiterLimit(limit, nullptr);
    }
    case SETTEXTJUSTIFICATION:
        return need(16) && dc->SetTextJustification(t.MapWidth(I32(rec + 8)), I32(rec + 12));
    case SETLAYOUT:
        if (!need(12))
            return false;
        dc->SetLayout(U32(rec + 8));
        return true;
    case SETARCDIRECTION: return need(12) && dc->SetArcDirection(I32(rec + 8)) != 0;
    case ANGLEARC: {
        if (!need(28))
            return false;
        // The centre and radius mapped: the circle of the metafile's units.
        const RKSysPoint c = t.Map(I32(rec + 8), I32(rec + 12));
        const uint32_t radius = U32(rec + 16);
        if (radius > uint32_t(INT32_MAX / 4))
            return false;
        const int32_t r = std::abs(t.MapWidth(int32_t(radius)));
        return dc->AngleArc(c.x, c.y, uint32_t(r), F32(rec + 20), F32(rec + 24));
    }
    case EXTFLOODFILL: {
        if (!need(24))
            return false;
        const RKSysPoint p = t.Map(I32(rec + 8), I32(rec + 12));
        return dc->ExtFloodFill(p.x, p.y, U32(rec + 16), U32(rec + 20));
    }
    case ALPHABLEND: case TRANSPARENTBLT: {
        if (!need(108))
            return false;
        const RKSysRect d = MapBox(t, I32(rec + 24), I32(rec + 28), I32(rec + 32), I32(rec + 36));
        RecordBitmap source;
        if (!source.Make(rec, size, U32(rec + 84), U32(rec + 88), U32(rec + 92), U32(rec + 96), U32(rec + 80)))
            return false;
        const int32_t xs = I32(rec + 44), ys = I32(rec + 48), ws = I32(rec + 100), hs = I32(rec + 104);
        if (type == TRANSPARENTBLT)
            return dc->TransparentBlt(d.left, d.top, d.right - d.left, d.bottom - d.top, source.DC(), xs, ys, ws, hs,
                                      U32(rec + 40));
        RKSysBlendFunction blend;
        std::memcpy(&blend, rec + 40, 4);
        return dc->AlphaBlend(d.left, d.top, d.right - d.left, d.bottom - d.top, source.DC(), xs, ys, ws, hs, blend);
    }
    case MASKBLT: {
        if (!need(128))
            return false;
        const RKSysRect d = MapBox(t, I32(rec + 24), I32(rec + 28), I32(rec + 32), I32(rec + 36));
        RecordBitmap source, mask;
        const bool hasSource = U32(rec + 88) != 0, hasMask = U32(rec + 116) != 0;
        if (hasSource && !source.Make(rec, size, U32(rec + 84), U32(rec + 88), U32(rec + 92), U32(rec + 96), U32(rec + 80)))
            return false;
        if (hasMask && !mask.Make(rec, size, U32(rec + 112), U32(rec + 116), U32(rec + 120), U32(rec + 124), U32(rec + 108)))
            return false;
        // The mask and source are the destination's size, in their own pixels.
        return dc->MaskBlt(d.left, d.top, d.right - d.left, d.bottom - d.top, hasSource ? source.DC() : nullptr,
                           I32(rec + 44), I32(rec + 48), hasMask ? mask.Bitmap() : nullptr, I32(rec + 100),
                           I32(rec + 104), U32(rec + 40));
    }
    case PLGBLT: {
        if (!need(140))
            return false;
        RKSysPoint corners[3];
        for (int i = 0; i < 3; ++i)
            corners[i] = t.Map(I32(rec + 24 + 8 * i), I32(rec + 28 + 8 * i));
        RecordBitmap source, mask;
        if (!source.Make(rec, size, U32(rec + 96), U32(rec + 100), U32(rec + 104), U32(rec + 108), U32(rec + 92)))
            return false;
        const bool hasMask = U32(rec + 128) != 0;
        if (hasMask && !mask.Make(rec, size, U32(rec + 124), U32(rec + 128), U32(rec + 132), U32(rec + 136), U32(rec + 120)))
            return false;
        return dc->PlgBlt(corners, source.DC(), I32(rec + 48), I32(rec + 52), I32(rec + 56), I32(rec + 60),
                          hasMask ? mask.Bitmap() : nullptr, I32(rec + 112), I32(rec + 116));
    }
    case GRADIENTFILL: {
        // Vertices of 16 bytes, then pairs (rectangles) or triples (triangles)
        // of 32-bit indexes.
        if (!need(36))
            return false;
        const uint32_t vertices = U32(rec + 24), objects = U32(rec + 28), mode = U32(rec + 32);
        const uint32_t corners = mode == RKSYS_GRADIENT_FILL_TRIANGLE ? 3 : 2;
        if (mode > RKSYS_GRADIENT_FILL_TRIANGLE || vertices > (size - 36) / 16 ||
            objects > (size - 36 - size_t(vertices) * 16) / (4 * corners))
            return false;
        std::vector<RKSysTriVertex> v(vertices);
        for (uint32_t i = 0; i < vertices; ++i) {
            const uint8_t* q = rec + 36 + 16 * size_t(i);
            const RKSysPoint p = t.Map(I32(q), I32(q + 4));
            v[i] = {p.x, p.y, uint16_t(I16(q + 8)), uint16_t(I16(q + 10)), uint16_t(I16(q + 12)), uint16_t(I16(q + 14))};
        }
        std::vector<uint32_t> mesh(size_t(objects) * corners);
        for (size_t i = 0; i < mesh.size(); ++i)
            mesh[i] = U32(rec + 36 + 16 * size_t(vertices) + 4 * i);
        return dc->GradientFill(v.data(), vertices, mesh.data(), objects, mode);
    }
    case EXTTEXTOUTW: case EXTTEXTOUTA:
        return need(76) && EmrText(dc, t, rec, size, 36, type == EXTTEXTOUTW);
    case POLYTEXTOUTW: case POLYTEXTOUTA: {
        // Bounds, graphics mode, scales, then that many text items.
        if (!need(40))
            return false;
        const uint32_t count = U32(rec + 36);
        if (count > (size - 40) / 40)
            return false;
        bool ok = true;
        for (uint32_t i = 0; i < count; ++i)
            ok = EmrText(dc, t, rec, size, 40 + 40 * size_t(i), type == POLYTEXTOUTW) && ok;
        return ok;
    }
    case SMALLTEXTOUT: {
        // The reference point, the count, the options, the graphics mode and
        // scales, a clip unless told there is none, then 8-bit characters
        // (ETO_SMALL_CHARS) or 16-bit ones.
        if (!need(36))
            return false;
        const uint32_t chars = U32(rec + 16), options = U32(rec + 20);
        const bool noRect = (options & 0x100) != 0, small = (options & 0x200) != 0;
        const size_t at = noRect ? 36 : 52;
        if (!need(at) || chars > (1u << 16) || uint64_t(chars) * (small ? 1 : 2) > size - at)
            return false;
        std::string ansi;
        if (small) {
            ansi.assign(reinterpret_cast<const char*>(rec + at), chars);
        } else {
            std::u16string text;
            for (uint32_t i = 0; i < chars; ++i)
                text.push_back(static_cast<char16_t>(rec[at + 2 * i] | (rec[at + 2 * i + 1] << 8)));
            ansi = RKSysUtf16ToAnsi(text);
        }
        const RKSysPoint p = t.Map(I32(rec + 8), I32(rec + 12));
        RKSysRect r{};
        if (!noRect)
            r = MapRect(t, I32(rec + 36), I32(rec + 40), I32(rec + 44), I32(rec + 48));
        return dc->ExtTextOut(p.x, p.y, options & ~0x300u, noRect ? nullptr : &r, ansi.data(),
                              static_cast<uint32_t>(ansi.size()), nullptr);
    }
    default:
        return true; // records without drawing here are skipped
    }
}
