#include "platform/RKSysMetaFile.h"

#include <cstring>
#include <fstream>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysFont.h"
#include "platform/RKSysMetaHandleTable.h"
#include "platform/RKSysPalette.h"
#include "platform/RKSysPen.h"

namespace RKSysMetaFileImpl {

uint32_t U32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
uint16_t U16(const uint8_t* p) { uint16_t v; std::memcpy(&v, p, 2); return v; }
int16_t I16(const uint8_t* p) { int16_t v; std::memcpy(&v, p, 2); return v; }

bool Fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

enum : uint16_t {
    SAVEDC = 0x001E, SETBKMODE = 0x0102, SETMAPMODE = 0x0103, SETROP2 = 0x0104, SETPOLYFILLMODE = 0x0106,
    SETSTRETCHBLTMODE = 0x0107, RESTOREDC = 0x0127, SELECTOBJECT = 0x012D, SETTEXTALIGN = 0x012E,
    DIBCREATEPATTERNBRUSH = 0x0142, DELETEOBJECT = 0x01F0, CREATEPATTERNBRUSH = 0x01F9, CREATEPALETTE = 0x00F7,
    REALIZEPALETTE = 0x0035, SELECTPALETTE = 0x0234, SETTEXTCHAREXTRA = 0x0108,
    SETBKCOLOR = 0x0201, SETTEXTCOLOR = 0x0209, SETWINDOWORG = 0x020B, SETWINDOWEXT = 0x020C,
    SETVIEWPORTORG = 0x020D, SETVIEWPORTEXT = 0x020E, OFFSETWINDOWORG = 0x020F, OFFSETVIEWPORTORG = 0x0211,
    LINETO = 0x0213, MOVETO = 0x0214, CREATEPENINDIRECT = 0x02FA, CREATEFONTINDIRECT = 0x02FB,
    CREATEBRUSHINDIRECT = 0x02FC, POLYGON = 0x0324, POLYLINE = 0x0325, EXCLUDECLIPRECT = 0x0415,
    INTERSECTCLIPRECT = 0x0416, ELLIPSE = 0x0418, RECTANGLE = 0x041B, SETPIXEL = 0x041F, TEXTOUT = 0x0521,
    POLYPOLYGON = 0x0538, ROUNDRECT = 0x061C, PATBLT = 0x061D, CREATEREGION = 0x06FF, ARC = 0x0817, PIE = 0x081A,
    CHORD = 0x0830, DIBBITBLT = 0x0940, EXTTEXTOUT = 0x0A32, DIBSTRETCHBLT = 0x0B41, STRETCHDIB = 0x0F43
};

// A packed DIB at the given offset of the record.
bool PackedDib(const uint8_t* rec, size_t size, size_t at, std::vector<uint8_t>* info, const uint8_t** bits,
               size_t* bitsBytes)
{
    if (at >= size)
        return false;
    RKSysDibFormat f;
    if (!RKSysBitmap::ParseBitmapInfo(rec + at, size - at, RKSYS_DIB_RGB_COLORS, &f))
        return false;
    if (f.headerBytes > size - at)
        return false;
    info->assign(rec + at, rec + at + f.headerBytes);
    info->resize(f.headerBytes + 4, 0);
    *bits = rec + at + f.headerBytes;
    *bitsBytes = size - at - f.headerBytes;
    return true;
}

} // namespace RKSysMetaFileImpl

std::unique_ptr<RKSysMetaFile> RKSysMetaFile::Load(const void* data, size_t size, std::string* error)
{
    using namespace RKSysMetaFileImpl;
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p || size < 18)
        return Fail(error, "not a Windows metafile: too short"), nullptr;
    if (size > kMaxBytes)
        return Fail(error, "Windows metafile too large"), nullptr;
    std::unique_ptr<RKSysMetaFile> m(new RKSysMetaFile());
    size_t start = 0;
    if (U32(p) == 0x9AC6CDD7u) {
        if (size < 22 + 18)
            return Fail(error, "Windows metafile placeable header is short"), nullptr;
        m->m_placeable = true;
        m->m_placeableBounds = {I16(p + 6), I16(p + 8), I16(p + 10), I16(p + 12)};
        start = 22;
    }
    const uint8_t* h = p + start;
    uint16_t type = U16(h), headerWords = U16(h + 2);
    if ((type != 1 && type != 2) || headerWords != 9)
        return Fail(error, "not a Windows metafile: bad header"), nullptr;
    uint64_t totalBytes = static_cast<uint64_t>(U32(h + 6)) * 2;
    if (totalBytes < 18 || totalBytes > size - start)
        totalBytes = size - start; // the size field is often wrong; the data decides
    m->m_objects = U16(h + 10);
    m->m_bytes.assign(h, h + totalBytes);
    size_t at = 18;
    bool ended = false;
    while (at + 6 <= m->m_bytes.size()) {
        uint64_t words = U32(m->m_bytes.data() + at);
        uint16_t function = U16(m->m_bytes.data() + at + 4);
        if (words < 3 || words * 2 > m->m_bytes.size() - at)
            return Fail(error, "Windows metafile record size is wrong"), nullptr;
        m->m_records.push_back({at, static_cast<size_t>(words * 2)});
        at += static_cast<size_t>(words * 2);
        if (function == META_EOF) {
            ended = true;
            break;
        }
    }
    if (!ended)
        return Fail(error, "Windows metafile has no end record"), nullptr;
    return m;
}

std::unique_ptr<RKSysMetaFile> RKSysMetaFile::LoadFile(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return RKSysMetaFileImpl::Fail(error, "cannot open the metafile"), nullptr;
    in.seekg(0, std::ios::end);
    auto length = static_cast<size_t>(in.tellg());
    if (length > kMaxBytes)
        return RKSysMetaFileImpl::Fail(error, "Windows metafile too large"), nullptr;
    in.seekg(0);
    std::vector<uint8_t> bytes(length);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(length));
    return Load(bytes.data(), bytes.size(), error);
}

bool RKSysMetaFile::Enumerate(RKSysDC* dc, const RecordProc& proc) const
{
    if (!dc)
        return false;
    RKSysMetaHandleTable table(m_objects);
    int level = dc->SaveDC();
    for (const auto& r : m_records)
        if (!proc(dc, &table, m_bytes.data() + r.first, r.second))
            break;
    dc->RestoreDC(level);
    return true;
}

bool RKSysMetaFile::Play(RKSysDC* dc) const
{
    return Enumerate(dc, [](RKSysDC* d, RKSysMetaHandleTable* t, const uint8_t* rec, size_t n) {
        PlayRecord(d, t, rec, n);
        return true;
    });
}

bool RKSysMetaFile::PlayRecord(RKSysDC* dc, RKSysMetaHandleTable* table, const uint8_t* rec, size_t size)
{
    using namespace RKSysMetaFileImpl;
    if (!dc || !table || !rec || size < 6)
        return false;
    uint64_t words = U32(rec);
    if (words < 3 || words * 2 > size)
        return false;
    size = static_cast<size_t>(words * 2);
    RKSysMetaHandleTable& t = *table;
    uint16_t function = U16(rec + 4);
    const uint8_t* a = rec + 6; // parameters
    size_t n = size - 6;
    auto P = [&](size_t i) { return static_cast<int32_t>(I16(a + 2 * i)); }; // i-th 16-bit parameter
    auto need = [&](size_t params) { return n >= params * 2; };
    // Objects that are not drawn here still take their slot.
    auto placeholder = [&](int stock) { return t.Set(t.FirstFree(), RKSysGdiObject::GetStockObject(stock)); };
    switch (function) {
    case SAVEDC: return dc->SaveDC() != 0;
    case RESTOREDC: return need(1) && dc->RestoreDC(P(0));
    case SETBKMODE: return need(1) && dc->SetBkMode(P(0)) != 0;
    case SETMAPMODE: return need(1) && dc->SetMapMode(P(0)) != 0;
    case SETROP2: return need(1) && dc->SetROP2(P(0)) != 0;
    case SETPOLYFILLMODE: return need(1) && dc->SetPolyFillMode(P(0)) != 0;
    case SETSTRETCHBLTMODE: return need(1) && dc->SetStretchBltMode(P(0)) != 0;
    case SETTEXTALIGN: return need(1) && (dc->SetTextAlign(U16(a)), true);
    case SETTEXTCHAREXTRA: return need(1) && (dc->SetTextCharacterExtra(P(0)), true);
    case SETBKCOLOR: return need(2) && (dc->SetBkColor(U32(a)), true);
    case SETTEXTCOLOR: return need(2) && (dc->SetTextColor(U32(a)), true);
    case SETWINDOWORG: return need(2) && dc->SetWindowOrgEx(P(1), P(0), nullptr);
    case SETWINDOWEXT: return need(2) && dc->SetWindowExtEx(P(1), P(0), nullptr);
    case SETVIEWPORTORG: return need(2) && dc->SetViewportOrgEx(P(1), P(0), nullptr);
    case SETVIEWPORTEXT: return need(2) && dc->SetViewportExtEx(P(1), P(0), nullptr);
    case OFFSETWINDOWORG: return need(2) && dc->OffsetWindowOrgEx(P(1), P(0), nullptr);
    case OFFSETVIEWPORTORG: return need(2) && dc->OffsetViewportOrgEx(P(1), P(0), nullptr);
    case LINETO: return need(2) && dc->LineTo(P(1), P(0));
    case MOVETO: return need(2) && dc->MoveToEx(P(1), P(0), nullptr);
    case EXCLUDECLIPRECT: return need(4) && dc->ExcludeClipRect(P(3), P(2), P(1), P(0)) != 0;
    case INTERSECTCLIPRECT: return need(4) && dc->IntersectClipRect(P(3), P(2), P(1), P(0)) != 0;
    case ELLIPSE: return need(4) && dc->Ellipse(P(3), P(2), P(1), P(0));
    case RECTANGLE: return need(4) && dc->Rectangle(P(3), P(2), P(1), P(0));
    case ROUNDRECT: return need(6) && dc->RoundRect(P(5), P(4), P(3), P(2), P(1), P(0));
    case ARC: case PIE: case CHORD: {
        if (!need(8))
            return false;
        int32_t l = P(7), tp = P(6), r = P(5), b = P(4), xs = P(3), ys = P(2), xe = P(1), ye = P(0);
        if (function == ARC)
            return dc->Arc(l, tp, r, b, xs, ys, xe, ye);
        if (function == PIE)
            return dc->Pie(l, tp, r, b, xs, ys, xe, ye);
        return dc->Chord(l, tp, r, b, xs, ys, xe, ye);
    }
    case SETPIXEL: return need(4) && dc->SetPixelV(P(3), P(2), U32(a));
    case PATBLT: return need(6) && dc->PatBlt(P(5), P(4), P(3), P(2), U32(a));
    case POLYGON: case POLYLINE: {
        if (!need(1))
            return false;
        size_t count = static_cast<uint16_t>(P(0));
        if (!need(1 + 2 * count))
            return false;
        std::vector<RKSysPoint> pts(count);
        for (size_t i = 0; i < count; ++i)
            pts[i] = {P(1 + 2 * i), P(2 + 2 * i)};
        int c = static_cast<int>(count);
        return function == POLYGON ? dc->Polygon(pts.data(), c) : dc->Polyline(pts.data(), c);
    }
    case POLYPOLYGON: {
        if (!need(1))
            return false;
        size_t polys = static_cast<uint16_t>(P(0));
        if (polys == 0 || !need(1 + polys))
            return false;
        std::vector<int> counts(polys);
        size_t total = 0;
        for (size_t i = 0; i < polys; ++i)
            total += counts[i] = static_cast<uint16_t>(P(1 + i));
        if (!need(1 + polys + 2 * total))
            return false;
        std::vector<RKSysPoint> pts(total);
        for (size_t i = 0; i < total; ++i)
            pts[i] = {P(1 + polys + 2 * i), P(2 + polys + 2 * i)};
        return dc->PolyPolygon(pts.data(), counts.data(), static_cast<int>(polys));
    }
    case SELECTOBJECT: {
        if (!need(1))
            return false;
        RKSysGdiObject* o = t.Get(U16(a));
        return o && dc->SelectObject(o) != nullptr;
    }
    case DELETEOBJECT:
        if (!need(1))
            return false;
        t.Delete(U16(a));
        return true;
    case CREATEPENINDIRECT: {
        if (!need(5))
            return false;
        RKSysPen* pen = RKSysPen::CreatePen(U16(a), P(1), U32(a + 6));
        return pen ? t.Set(t.FirstFree(), pen) : placeholder(RKSYS_NULL_PEN);
    }
    case CREATEBRUSHINDIRECT: {
        if (!need(4))
            return false;
        RKSysBrush* brush = RKSysBrush::CreateBrushIndirect({U16(a), U32(a + 2), U16(a + 6)});
        return brush ? t.Set(t.FirstFree(), brush) : placeholder(RKSYS_NULL_BRUSH);
    }
    case CREATEFONTINDIRECT: {
        if (!need(9))
            return false;
        RKSysLogFontA lf{};
        lf.lfHeight = P(0);
        lf.lfWidth = P(1);
        lf.lfEscapement = P(2);
        lf.lfOrientation = P(3);
        lf.lfWeight = P(4);
        std::memcpy(&lf.lfItalic, a + 10, 8);
        size_t faceBytes = std::min<size_t>(n - 18, RKSYS_LF_FACESIZE - 1);
        std::memcpy(lf.lfFaceName, a + 18, faceBytes);
        lf.lfFaceName[RKSYS_LF_FACESIZE - 1] = 0;
        // The height is in logical units; the context maps them.
        RKSysPoint h[2] = {{0, 0}, {0, lf.lfHeight}};
        dc->LPtoDP(h, 2);
        lf.lfHeight = lf.lfHeight < 0 ? -std::abs(h[1].y - h[0].y) : std::abs(h[1].y - h[0].y);
        RKSysFont* font = RKSysFont::CreateFontIndirect(lf);
        return font ? t.Set(t.FirstFree(), font) : placeholder(RKSYS_SYSTEM_FONT);
    }
    case CREATEPALETTE: {
        // A LOGPALETTE: version, entry count, the entries.
        if (n < 4)
            return placeholder(RKSYS_DEFAULT_PALETTE);
        size_t entries = U16(a + 2);
        if (entries == 0 || n < 4 + 4 * entries)
            return placeholder(RKSYS_DEFAULT_PALETTE);
        std::vector<uint8_t> logical(4 + 4 * entries);
        std::memcpy(logical.data(), a, logical.size());
        RKSysPalette* palette = RKSysPalette::CreatePalette(reinterpret_cast<const RKSysLogPalette*>(logical.data()));
        return palette ? t.Set(t.FirstFree(), palette) : placeholder(RKSYS_DEFAULT_PALETTE);
    }
    case SELECTPALETTE: {
        if (!need(1))
            return false;
        RKSysGdiObject* o = t.Get(U16(a));
        if (!o || o->GetKind() != RKSysGdiObject::Kind::Palette)
            return false;
        dc->SelectPalette(static_cast<RKSysPalette*>(o), false);
        return true;
    }
    case REALIZEPALETTE: return dc->RealizePalette() >= 0;
    case DIBCREATEPATTERNBRUSH: {
        // Style and usage, then a packed DIB; the pattern style holds a
        // bitmap of the older kind instead (a null brush here).
        if (!need(2))
            return false;
        RKSysBrush* brush =
            U16(a) != RKSYS_BS_PATTERN ? RKSysBrush::CreateDIBPatternBrushPt(a + 4, n - 4, U16(a + 2) & 1) : nullptr;
        if (!brush)
            return placeholder(RKSYS_NULL_BRUSH);
        return t.Set(t.FirstFree(), brush);
    }
    case CREATEPATTERNBRUSH: case CREATEREGION: return placeholder(RKSYS_NULL_BRUSH);
    case TEXTOUT: {
        if (!need(1))
            return false;
        size_t count = static_cast<uint16_t>(P(0));
        size_t padded = (count + 1) & ~size_t{1};
        if (n < 2 + padded + 4)
            return false;
        const char* text = reinterpret_cast<const char*>(a + 2);
        int32_t y = I16(a + 2 + padded), x = I16(a + 4 + padded);
        return dc->TextOut(x, y, text, static_cast<int>(count));
    }
    case EXTTEXTOUT: {
        if (!need(4))
            return false;
        int32_t y = P(0), x = P(1);
        size_t count = static_cast<uint16_t>(P(2));
        uint16_t options = U16(a + 6);
        size_t at = 8;
        RKSysRect r{};
        bool hasRect = options & (RKSYS_ETO_OPAQUE | RKSYS_ETO_CLIPPED);
        if (hasRect) {
            if (n < at + 8)
                return false;
            r = {I16(a + at), I16(a + at + 2), I16(a + at + 4), I16(a + at + 6)};
            at += 8;
        }
        size_t padded = (count + 1) & ~size_t{1};
        if (n < at + count)
            return false;
        const char* text = reinterpret_cast<const char*>(a + at);
        std::vector<int32_t> dx;
        if (n >= at + padded + 2 * count && count > 0)
            for (size_t i = 0; i < count; ++i)
                dx.push_back(I16(a + at + padded + 2 * i));
        return dc->ExtTextOut(x, y, options, hasRect ? &r : nullptr, text, static_cast<uint32_t>(count),
                              dx.empty() ? nullptr : dx.data());
    }
    case STRETCHDIB: {
        if (!need(11))
            return false;
        std::vector<uint8_t> info;
        const uint8_t* bits = nullptr;
        size_t bitsBytes = 0;
        if (!PackedDib(rec, size, 6 + 22, &info, &bits, &bitsBytes))
            return false;
        return dc->StretchDIBits(P(10), P(9), P(8), P(7), P(6), P(5), P(4), P(3), bits,
                                 reinterpret_cast<const RKSysBitmapInfo*>(info.data()), U16(a + 4) & 1, U32(a),
                                 bitsBytes) != 0;
    }
    case DIBSTRETCHBLT: case DIBBITBLT: {
        bool stretch = function == DIBSTRETCHBLT;
        size_t params = stretch ? 10 : 8; // rop (2), the fields, then the DIB
        if (!need(params))
            return false;
        std::vector<uint8_t> info;
        const uint8_t* bits = nullptr;
        size_t bitsBytes = 0;
        uint32_t rop = U32(a);
        if (!PackedDib(rec, size, 6 + 2 * params, &info, &bits, &bitsBytes)) {
            // Without a bitmap the record is a pattern blit.
            if (stretch)
                return need(10) && dc->PatBlt(P(9), P(8), P(7), P(6), rop);
            return need(8) && dc->PatBlt(P(7), P(6), P(5), P(4), rop);
        }
        if (stretch)
            return dc->StretchDIBits(P(9), P(8), P(7), P(6), P(5), P(4), P(3), P(2), bits,
                                     reinterpret_cast<const RKSysBitmapInfo*>(info.data()), RKSYS_DIB_RGB_COLORS, rop,
                                     bitsBytes) != 0;
        return dc->StretchDIBits(P(7), P(6), P(5), P(4), P(3), P(2), P(5), P(4), bits,
                                 reinterpret_cast<const RKSysBitmapInfo*>(info.data()), RKSYS_DIB_RGB_COLORS, rop,
                                 bitsBytes) != 0;
    }
    default:
        return true;
    }
}
