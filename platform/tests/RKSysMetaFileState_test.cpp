// The enhanced metafile records that change what later records draw: the
// palette records (colours given by palette index), the miter limit (against
// cairo's stroke of the same line), text justification and the
// right-to-left layout.
// Files are written by libuemf, with the records it has no writer for (or
// writes from a by-value palette) laid by hand; pictures are checked against
// what each record means, worked out here.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/RKSysDC.h"
#include "platform/RKSysEnhMetaFile.h"
#include "platform/tests/MetafilePictures.h"
#include "platform/tests/MetafileWriter.h"
#include "testsupport/RKTestTempDir.h"

namespace RKSysMetaFileStateTest {

constexpr int kSize = 100;
constexpr uint32_t kGround = 0xFFFFFF;

using RKTestMetafile::Picture;

// A record laid by hand from its type and the 32-bit fields after the size.
PU_ENHMETARECORD Record(uint32_t type, const std::vector<uint32_t>& fields)
{
    const size_t bytes = 8 + 4 * fields.size();
    auto* r = static_cast<uint32_t*>(std::malloc(bytes));
    r[0] = type;
    r[1] = uint32_t(bytes);
    if (!fields.empty())
        std::memcpy(r + 2, fields.data(), 4 * fields.size());
    return reinterpret_cast<PU_ENHMETARECORD>(r);
}

uint32_t Entry(uint32_t rgb) { return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16); }

// CREATEPALETTE of the 0x00RRGGBB colours.
PU_ENHMETARECORD CreatePalette(uint32_t handle, const std::vector<uint32_t>& colours)
{
    std::vector<uint32_t> f{handle, 0x300u | (uint32_t(colours.size()) << 16)};
    for (uint32_t c : colours)
        f.push_back(Entry(c));
    return Record(U_EMR_CREATEPALETTE, f);
}

using RKTestMetafile::Emf;

// Plays the file over a white page.
Picture Play(const std::vector<uint8_t>& bytes)
{
    Picture page;
    page.px.assign(page.px.size(), kGround);
    return RKTestMetafile::PlayOver(bytes, page);
}

U_COLORREF PaletteIndex(uint32_t i) { return U_COLORREF{uint8_t(i & 0xFF), uint8_t(i >> 8), 0, 1}; }

TEST(RKSysMetaFileState, ColoursByPaletteIndexDrawTheSelectedPalettesEntry)
{
    RKTestTempDir dir;
    const std::vector<uint32_t> colours{0x102030, 0xC00000, 0x00A040, 0x2040E0};
    // What happens to the palette before a brush of index `index` fills
    // (20, 20)-(80, 80) under a pen of index 1; the colours expected inside
    // and on the outline.
    struct Case {
        const char* name;
        uint32_t index;
        std::function<void(EMFTRACK*, uint32_t)> before;
        uint32_t fill, outline;
    };
    auto select = [](EMFTRACK* et, uint32_t pal) {
        emf_append(Record(U_EMR_SELECTPALETTE, {pal}), et, 1);
        emf_append(Record(U_EMR_REALIZEPALETTE, {}), et, 1);
    };
    const std::vector<Case> cases = {
        {"selected", 2, select, 0x00A040, 0xC00000},
        {"entries set after creation", 2,
         [&](EMFTRACK* et, uint32_t pal) {
             emf_append(Record(U_EMR_SETPALETTEENTRIES, {pal, 1, 2, Entry(0x404040), Entry(0xE0C000)}), et, 1);
             select(et, pal);
         },
         0xE0C000, 0x404040},
        {"resized, then its new entry set", 5,
         [&](EMFTRACK* et, uint32_t pal) {
             emf_append(Record(U_EMR_RESIZEPALETTE, {pal, 6}), et, 1);
             emf_append(Record(U_EMR_SETPALETTEENTRIES, {pal, 5, 1, Entry(0x8000FF)}), et, 1);
             select(et, pal);
         },
         0x8000FF, 0xC00000},
        {"an index past the end takes entry 0", 9, select, 0x102030, 0xC00000},
        // Without a palette of its own the context has the stock one.
        {"stock palette", 13, [](EMFTRACK*, uint32_t) {}, 0xFF0000, 0x800000},
        {"stock palette selected back", 16,
         [&](EMFTRACK* et, uint32_t pal) {
             select(et, pal);
             emf_append(Record(U_EMR_SELECTPALETTE, {0x80000000u | 15}), et, 1);
         },
         0x0000FF, 0x800000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = Emf(dir / "palette.emf", [&](EMFTRACK* et, EMFHANDLES* eht) {
            uint32_t pal = 0, pen = 0, brush = 0;
            emf_htable_insert(&pal, eht);
            emf_append(CreatePalette(pal, colours), et, 1);
            c.before(et, pal);
            emf_append((PU_ENHMETARECORD)createpen_set(&pen, eht, logpen_set(U_PS_SOLID, U_POINT{1, 1}, PaletteIndex(1))),
                       et, 1);
            emf_append((PU_ENHMETARECORD)selectobject_set(pen, eht), et, 1);
            emf_append((PU_ENHMETARECORD)createbrushindirect_set(&brush, eht,
                                                                 logbrush_set(U_BS_SOLID, PaletteIndex(c.index), 0)),
                       et, 1);
            emf_append((PU_ENHMETARECORD)selectobject_set(brush, eht), et, 1);
            emf_append((PU_ENHMETARECORD)U_EMRRECTANGLE_set(U_RECTL{20, 20, 80, 80}), et, 1);
        });
        const Picture p = Play(bytes);
        int wrongFill = 0, wrongOutline = 0, wrongGround = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const bool inside = x >= 22 && x < 78 && y >= 22 && y < 78;
                const bool outline = (x == 20 || x == 79) && y > 22 && y < 78;
                const bool outside = x < 18 || x > 82 || y < 18 || y > 82;
                wrongFill += inside && p.at(x, y) != c.fill;
                wrongOutline += outline && p.at(x, y) != c.outline;
                wrongGround += outside && p.at(x, y) != kGround;
            }
        EXPECT_EQ(wrongFill, 0) << std::hex << p.at(50, 50);
        EXPECT_EQ(wrongOutline, 0) << std::hex << p.at(20, 50);
        EXPECT_EQ(wrongGround, 0);
    }
}

// The open line (20, 85)-(50, 25)-(80, 85), 12 wide, as cairo strokes it:
// black on white, round ends, the join and miter limit given.
const U_POINTL kVee[3] = {{20, 85}, {50, 25}, {80, 85}};

Picture CairoVee(cairo_line_join_t join, double limit)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // GDI paints the pixel whose top-left corner lies inside, cairo the one
    // whose centre does.
    cairo_translate(cr, 0.5, 0.5);
    cairo_set_line_width(cr, 12);
    cairo_set_line_join(cr, join);
    cairo_set_miter_limit(cr, limit);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, kVee[0].x, kVee[0].y);
    for (const U_POINTL& p : kVee)
        cairo_line_to(cr, p.x, p.y);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return RKTestMetafile::TakeCairoPicture(surface);
}

// Inked pixels of one picture with no inked pixel within a pixel in the other.
int StrayInk(const Picture& a, const Picture& b)
{
    return RKTestMetafile::StrayInk(a, b, [](uint32_t p) { return p != kGround; });
}

TEST(RKSysMetaFileState, MiterLimitBevelsJoinsWhoseMiterWouldBeLonger)
{
    RKTestTempDir dir;
    // The vee's miter is 1 / sin(half its inner angle) = 2.24 widths long.
    struct Case {
        const char* name;
        uint32_t join;
        std::function<void(EMFTRACK*)> before;
        cairo_line_join_t cairoJoin;
        double cairoLimit;
        bool tip; // the miter's point, above the apex, is inked
    };
    auto limit = [](uint32_t v) { return [v](EMFTRACK* et) { emf_append((PU_ENHMETARECORD)U_EMRSETMITERLIMIT_set(v), et, 1); }; };
    const std::vector<Case> cases = {
        {"default limit", U_PS_JOIN_MITER, [](EMFTRACK*) {}, CAIRO_LINE_JOIN_MITER, 10, true},
        {"limit 3", U_PS_JOIN_MITER, limit(3), CAIRO_LINE_JOIN_MITER, 3, true},
        {"limit 2", U_PS_JOIN_MITER, limit(2), CAIRO_LINE_JOIN_MITER, 2, false},
        {"bevel join", U_PS_JOIN_BEVEL, limit(10), CAIRO_LINE_JOIN_BEVEL, 10, false},
        {"limit restored with the state", U_PS_JOIN_MITER,
         [](EMFTRACK* et) {
             emf_append((PU_ENHMETARECORD)U_EMRSAVEDC_set(), et, 1);
             emf_append((PU_ENHMETARECORD)U_EMRSETMITERLIMIT_set(2), et, 1);
             emf_append((PU_ENHMETARECORD)U_EMRRESTOREDC_set(-1), et, 1);
         },
         CAIRO_LINE_JOIN_MITER, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture p = Play(Emf(dir / "miter.emf", [&](EMFTRACK* et, EMFHANDLES* eht) {
            c.before(et);
            uint32_t pen = 0;
            // The record copies the pen; the pen itself is ours to free.
            PU_EXTLOGPEN style = extlogpen_set(U_PS_GEOMETRIC | U_PS_SOLID | U_PS_ENDCAP_ROUND | c.join, 12,
                                               U_BS_SOLID, U_RGB(0, 0, 0), 0, 0, nullptr);
            emf_append((PU_ENHMETARECORD)extcreatepen_set(&pen, eht, nullptr, 0, nullptr, style), et, 1);
            std::free(style);
            emf_append((PU_ENHMETARECORD)selectobject_set(pen, eht), et, 1);
            emf_append((PU_ENHMETARECORD)U_EMRPOLYLINE_set(U_RECTL{0, 0, 99, 99}, 3, kVee), et, 1);
        }));
        const Picture want = CairoVee(c.cairoJoin, c.cairoLimit);
        EXPECT_EQ(StrayInk(p, want), 0);
        // The miter's point ends in a sliver narrower than a pixel, which
        // the two rasterizers may end a pixel apart.
        EXPECT_LE(StrayInk(want, p), 1);
        EXPECT_EQ(want.at(50, 16) != kGround, c.tip) << "the independent picture disagrees with the case";
        EXPECT_EQ(p.at(50, 16) != kGround, c.tip);
    }
}

// EXTTEXTOUTW of the text at (5, 40), laid by hand: no spacing array, so
// the context's own advances (and justification) place the characters.
PU_ENHMETARECORD TextAt(uint32_t x, const std::u16string& text)
{
    std::vector<uint32_t> f{0, 0, 0, 0, U_GM_COMPATIBLE, 0, 0};
    const uint32_t words = uint32_t(text.size() + 1) / 2;
    const std::vector<uint32_t> emrtext{x, 40, uint32_t(text.size()), 76, 0, 0, 0, 0, 0, 0};
    f.insert(f.end(), emrtext.begin(), emrtext.end());
    std::vector<uint32_t> chars(words, 0);
    std::memcpy(chars.data(), text.data(), 2 * text.size());
    f.insert(f.end(), chars.begin(), chars.end());
    return Record(U_EMR_EXTTEXTOUTW, f);
}

PU_ENHMETARECORD TextOut(const std::u16string& text) { return TextAt(5, text); }

// The first inked column at or after x (kSize if none).
int InkFrom(const Picture& p, int x)
{
    for (; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y)
            if (p.at(x, y) != kGround)
                return x;
    return kSize;
}

// The first inked column after a gap of blank columns that starts at or after x.
int NextWord(const Picture& p, int x)
{
    int blank = 0;
    for (; x < kSize; ++x) {
        bool ink = false;
        for (int y = 0; y < kSize; ++y)
            ink = ink || p.at(x, y) != kGround;
        if (!ink)
            ++blank;
        else if (blank >= 3)
            return x;
        else
            blank = 0;
    }
    return kSize;
}

TEST(RKSysMetaFileState, TextJustificationSpreadsTheExtraOverTheBreaks)
{
    RKTestTempDir dir;
    // The extra and break count recorded before "I I I" (two breaks; an odd extra gives the first break the more); how far the second
    // and third words move from where they stand without it.
    struct Case {
        int32_t extra, count;
        int second, third;
    };
    const Case cases[] = {{0, 0, 0, 0}, {8, 2, 4, 8}, {7, 2, 4, 7}, {13, 2, 7, 13}};
    auto play = [&](const Case* c) {
        return Play(Emf(dir / "justify.emf", [&](EMFTRACK* et, EMFHANDLES*) {
            emf_append((PU_ENHMETARECORD)U_EMRSETBKMODE_set(U_TRANSPARENT), et, 1);
            if (c)
                emf_append(Record(U_EMR_SETTEXTJUSTIFICATION, {uint32_t(c->extra), uint32_t(c->count)}), et, 1);
            emf_append(TextOut(u"I I I"), et, 1);
        }));
    };
    const Picture plain = play(nullptr);
    const int first = InkFrom(plain, 0), second = NextWord(plain, first), third = NextWord(plain, second);
    ASSERT_LT(third, kSize - 20) << "the plain text is not three words";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        const Picture p = play(&c);
        const int f = InkFrom(p, 0), s = NextWord(p, f), t = NextWord(p, s);
        EXPECT_EQ(f, first);
        EXPECT_EQ(s - second, c.second);
        EXPECT_EQ(t - third, c.third);
    }
}

// The picture mirrored about the vertical line through its middle.
Picture Flipped(const Picture& p)
{
    Picture f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            f.at(x, y) = p.at(kSize - 1 - x, y);
    return f;
}

int Unlike(const Picture& a, const Picture& b, std::string* first)
{
    int n = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (a.at(x, y) != b.at(x, y) && n++ == 0)
                *first = std::to_string(x) + "," + std::to_string(y);
    return n;
}

// STRETCHDIBITS of a 12x6 picture whose columns all differ, at (20, 60),
// doubled to 24x12.
PU_ENHMETARECORD Blit()
{
    constexpr int w = 12, h = 6;
    std::vector<char> bits(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            char* q = bits.data() + (size_t(h - 1 - y) * w + x) * 4;
            q[0] = char(20 * x), q[1] = char(40 * y), q[2] = char(x < 3 ? 255 : 0), q[3] = 0;
        }
    const U_BITMAPINFOHEADER header =
        bitmapinfoheader_set(w, h, 1, 32, U_BI_RGB, uint32_t(bits.size()), 2835, 2835, 0, 0);
    PU_BITMAPINFO info = bitmapinfo_set(header, nullptr);
    char* r = U_EMRSTRETCHDIBITS_set(U_RECTL{20, 60, 43, 71}, U_POINTL{20, 60}, U_POINTL{2 * w, 2 * h}, U_POINTL{0, 0},
                                     U_POINTL{w, h}, U_DIB_RGB_COLORS, U_SRCCOPY, info, uint32_t(bits.size()),
                                     bits.data());
    std::free(info);
    return reinterpret_cast<PU_ENHMETARECORD>(r);
}

TEST(RKSysMetaFileState, RightToLeftLayoutMirrorsTheWholePicture)
{
    RKTestTempDir dir;
    auto shapes = [](EMFTRACK* et, EMFHANDLES* eht) {
        uint32_t pen = 0, brush = 0;
        emf_append((PU_ENHMETARECORD)createpen_set(&pen, eht, logpen_set(U_PS_SOLID, U_POINT{1, 1}, U_RGB(0, 0, 160))),
                   et, 1);
        emf_append((PU_ENHMETARECORD)selectobject_set(pen, eht), et, 1);
        emf_append((PU_ENHMETARECORD)createbrushindirect_set(&brush, eht,
                                                             logbrush_set(U_BS_SOLID, U_RGB(200, 40, 0), 0)),
                   et, 1);
        emf_append((PU_ENHMETARECORD)selectobject_set(brush, eht), et, 1);
        emf_append((PU_ENHMETARECORD)U_EMRRECTANGLE_set(U_RECTL{4, 6, 31, 25}), et, 1);
        emf_append((PU_ENHMETARECORD)U_EMRELLIPSE_set(U_RECTL{50, 4, 91, 33}), et, 1);
        const U_POINTL line[] = {{6, 40}, {30, 40}, {30, 52}, {45, 37}, {60, 52}, {88, 52}};
        emf_append((PU_ENHMETARECORD)U_EMRPOLYLINE_set(U_RECTL{0, 0, 99, 99}, 6, line), et, 1);
    };
    struct Case {
        const char* name;
        uint32_t layout;
        bool blit;
        bool blitFlipped; // else the blit's copy keeps its orientation
    };
    const Case cases[] = {
        {"shapes", 1, false, true},
        {"shapes and a blit", 1, true, true},
        {"bitmap orientation preserved", 1 | 8, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto draw = [&](uint32_t layout) {
            return Play(Emf(dir / "layout.emf", [&](EMFTRACK* et, EMFHANDLES* eht) {
                if (layout)
                    emf_append(Record(U_EMR_SETLAYOUT, {layout}), et, 1);
                shapes(et, eht);
                if (c.blit)
                    emf_append(Blit(), et, 1);
            }));
        };
        const Picture plain = draw(0), mirrored = draw(c.layout);
        Picture want = Flipped(plain);
        ASSERT_EQ(plain.at(20, 60) != kGround, c.blit);
        if (!c.blitFlipped)
            // The blit's place is mirrored ([20, 44) lands on [56, 80)), its pixels not.
            for (int y = 60; y < 72; ++y)
                for (int x = 0; x < 24; ++x)
                    want.at(56 + x, y) = plain.at(20 + x, y);
        std::string first;
        EXPECT_EQ(Unlike(mirrored, want, &first), 0) << "first at " << first;
        EXPECT_NE(Unlike(mirrored, plain, &first), 0) << "the layout changed nothing";
    }
}

TEST(RKSysMetaFileState, RightToLeftTextStandsMirroredWithItsAlignmentSwapped)
{
    RKTestTempDir dir;
    // Text drawn mirrored at x with an alignment lands, unreversed, where
    // plain text at kSize - x with the opposite alignment does (centred
    // text keeps its alignment).
    struct Case {
        const char* name;
        uint32_t x, align, plainAlign;
    };
    const Case cases[] = {
        {"left", 5, U_TA_LEFT, U_TA_RIGHT},
        {"right", 95, U_TA_RIGHT, U_TA_LEFT},
        {"centre", 30, U_TA_CENTER, U_TA_CENTER},
    };
    auto draw = [&](uint32_t layout, uint32_t x, uint32_t align) {
        return Play(Emf(dir / "rtltext.emf", [&](EMFTRACK* et, EMFHANDLES*) {
            if (layout)
                emf_append(Record(U_EMR_SETLAYOUT, {layout}), et, 1);
            emf_append((PU_ENHMETARECORD)U_EMRSETBKCOLOR_set(U_RGB(255, 255, 0)), et, 1);
            emf_append((PU_ENHMETARECORD)U_EMRSETTEXTALIGN_set(align), et, 1);
            emf_append(TextAt(x, u"Rk 7"), et, 1);
        }));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture mirrored = draw(1, c.x, c.align), want = draw(0, kSize - c.x, c.plainAlign);
        ASSERT_LT(InkFrom(want, 0), kSize);
        std::string first;
        EXPECT_EQ(Unlike(mirrored, want, &first), 0) << "first at " << first;
        EXPECT_NE(Unlike(mirrored, Flipped(want), &first), 0) << "the text was reversed";
    }
}

} // namespace RKSysMetaFileStateTest
