// Converted letters played by a compiled movie: each letter's background box
// and underline reach the screen, where cairo puts the same cells and lines,
// and real glyphs land where cairo fills FreeType's outlines.
#include <gtest/gtest.h>

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxUtil/RKGfxDisplayData.h"
#include "rklib2/RKText/IRKTextToMovieConverter.h"
#include "rklib2/RKText/RKTextModule.h"
#include "rklib2/RKText/tests/TextItemTestSupport.h"
#include "rklib2/RKVector/IRKVectorProperties.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "testsupport/RKTestGraphicsLibraries.h"
#include "testsupport/RKTestPixels.h"
#include "vanim/RKTextToMovieConverter.h"
#include "vanim/RKVALibrary.h"
#include "vanim/RKVAMoviePlayer.h"
#include "vanim/RKVATimeMovie.h"
#include "vanim/tests/VATestObjects.h"

namespace {

constexpr int kVCW = 96, kVCH = 40;

// A run placed by hand on baseline 12 of its mask; without a font the
// letters themselves paint nothing, so only boxes and underlines show.
class VCFRun : public RKTextItem2 {
public:
    void Place(const std::u16string& text, const std::vector<float>& xs, RKPoint origin, float textWidth)
    {
        StoreCharacters(text.data(), text.size());
        m_glyphPositions.clear();
        for (float x : xs)
            m_glyphPositions.push_back(RKFloatPoint(x, 12.0f));
        m_maskOrigin = origin;
        m_textWidth = textWidth;
    }
    void Underline(int32_t style, IRKVectorPenProperties* pen)
    {
        m_underlineStyle = style;
        m_underlinePen = pen;
    }
};

template <class T>
RKInterfacePtr<T> VCFOwn(T* p)
{
    RKInterfacePtr<T> out;
    out.Attach(p);
    return out;
}

} // namespace

TEST(VAConverterFrames, BackgroundBoxesAndUnderlinesOfConvertedLettersAreDrawn)
{
    RKTestApp app;
    RKTestRegisterGraphicsLibraries(app);
    for (IRKLibraryEntryPoint* e : {RKTextModule::GetEntryPoint(), RKGetVectorLibraryEntryPoint(),
                                    RKGetVALibraryEntryPoint(), RKGetDrawLibraryEntryPoint()}) {
        app.RegisterLibrary(e);
        e->Release();
    }
    RKInterfacePtr<IRKTextToMovieConverter> converter;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKTextToMovieConverter, IID_IRKTextToMovieConverter, converter));

    // Text red (0x00BBGGRR), background blue; a line of ascent 8 and
    // descent 3 with a 2-pixel underline at offset 2.3.
    auto fill = VCFOwn(new RKGfxFillColour);
    fill->SetColour(0x000000FF);
    auto background = VCFOwn(new RKGfxFillColour);
    background->SetColour(0x00FF0000);
    auto line = VCFOwn(new FakeTextLine);
    line->ascent = 8.0f;
    line->descent = 3.0f;
    line->underlineOffset = 2.3f;
    line->underlineThickness = 2.0f;
    auto run = VCFOwn(new VCFRun);
    run->Place(u"ab", {0.0f, 14.0f}, RKPoint(20, 8), 28.0f);
    RKInterfacePtr<IRKVectorPenProperties> pen;
    app.CreateInstance(CLSID_RKVectorPenProperties2, IID_IRKVectorPenProperties, pen);
    ASSERT_TRUE(pen);
    run->Underline(1, pen.Get());
    run->SetTextFill(fill.Get());
    run->SetBackgroundFill(background.Get());
    line->SetItems(run.Get());

    RKList<IRKVADrawObject*> list;
    RKFloatRect bounds;
    IRKTextItem2* item = run.Get();
    converter->Convert(&item, nullptr, list, bounds, RKInterfacePtr<IRKPolygon>(), 1, 0);
    ASSERT_EQ(list.GetCount(), 2);

    // The letters shown for the whole movie, in a movie of the builder's
    // three layers.
    auto movie = VCFOwn(new RKVATimeMovie);
    movie->SetFrameRate(20);
    movie->SetLayerCount(3);
    std::vector<RKFloatPoint> centres;
    for (auto pos = list.GetHeadPosition(); pos;) {
        IRKVADrawObject* o = list.GetNext(pos);
        centres.push_back(*o->GetPosition());
        movie->AddStaticObject(o);
    }
    movie->ComputeTimes();
    const float scale = 1.0f;
    movie->Compile(&scale);

    auto player = VCFOwn(new RKVAMoviePlayer);
    player->SetMovie(RKInterfacePtr<IRKVAMovie>(static_cast<IRKVAMovie*>(movie.Get())));
    player->Play();
    uint32_t due = 0;
    player->Update(1000, &due);
    RKGfxPixelFormat format;
    format.SetDepth(32, false);
    auto surface = VCFOwn(new RKDIBSurface(nullptr, nullptr));
    ASSERT_TRUE(surface->CreateWithPixelFormat(RKRect(0, 0, kVCW, kVCH), format));
    surface->FillRect(RKRect(0, 0, kVCW, kVCH), 0x00FFFFFF);
    const RKGfxTransformChain view;
    player->DrawTo(surface.Get(), &view, RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, kVCW, kVCH)), 255));
    const std::vector<uint32_t> ours = VATestPixels(surface.Get(), kVCW, kVCH);
    surface->Close();

    // The model: each letter's cell spans from its glyph's x (floored) to
    // the next glyph's (ceiled) plus a pixel, rows 1 - ascent .. descent + 1
    // about the baseline; the underline runs across it at
    // ceil(offset) + thickness / 2 below the baseline.
    const float xs[] = {0.0f, 14.0f, 28.0f};
    cairo_surface_t* cs = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kVCW, kVCH);
    cairo_t* cr = cairo_create(cs);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (int i = 0; i < 2; ++i) {
        const double baseline = 8.0 + 12.0;
        const double left = 20.0 + xs[i], right = left + std::ceil(xs[i + 1]) - std::floor(xs[i]) + 1.0;
        EXPECT_FLOAT_EQ(centres[size_t(i)].x, float(left));
        const double top = baseline + std::floor(1.0 - 8.0), bottom = baseline + std::ceil(3.0 + 1.0);
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_fill(cr);
        const double y = baseline + std::ceil(2.3) + 1.0;
        cairo_move_to(cr, left, y);
        cairo_line_to(cr, right, y);
        cairo_set_line_width(cr, 2.0);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_stroke(cr);
    }
    cairo_surface_flush(cs);
    const int stride = cairo_image_surface_get_stride(cs) / 4;
    const auto* theirs = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(cs));
    int far = 0, blue = 0, red = 0;
    for (int y = 0; y < kVCH; ++y)
        for (int x = 0; x < kVCW; ++x) {
            const uint32_t p = ours[size_t(y) * kVCW + size_t(x)] & 0xFFFFFF;
            if (RKTestChannelDifference(p, theirs[y * stride + x] & 0xFFFFFF) > 48)
                ++far;
            blue += p == 0x0000FF;
            red += p == 0xFF0000;
        }
    cairo_destroy(cr);
    cairo_surface_destroy(cs);
    // Two cells of 15 by 12 less the underline's two rows; the underline 2 by 30.
    EXPECT_GT(blue, 250);
    EXPECT_GT(red, 50);
    EXPECT_LE(far, kVCW * kVCH / 200);
    player->Close();
    movie->Dispose();
    RKReleaseDrawObjectList(list);
}

namespace {

// FreeType's outline of a glyph as a cairo path, in the letter's own
// coordinates: font units scaled to pixels, y down, the glyph origin at
// `origin`.
struct VCFPath {
    cairo_t* cr;
    double s, ox, oy;
    double lastX = 0, lastY = 0;
    void To(const FT_Vector* v, double& x, double& y) const
    {
        x = ox + double(v->x) * s;
        y = oy - double(v->y) * s;
    }
};

int VCFMoveTo(const FT_Vector* to, void* user)
{
    auto* p = static_cast<VCFPath*>(user);
    if (cairo_has_current_point(p->cr))
        cairo_close_path(p->cr);
    p->To(to, p->lastX, p->lastY);
    cairo_move_to(p->cr, p->lastX, p->lastY);
    return 0;
}

int VCFLineTo(const FT_Vector* to, void* user)
{
    auto* p = static_cast<VCFPath*>(user);
    p->To(to, p->lastX, p->lastY);
    cairo_line_to(p->cr, p->lastX, p->lastY);
    return 0;
}

int VCFConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* p = static_cast<VCFPath*>(user);
    double cx, cy, x, y;
    p->To(control, cx, cy);
    p->To(to, x, y);
    // The quadratic as a cubic: control points two thirds of the way.
    cairo_curve_to(p->cr, p->lastX + 2.0 / 3.0 * (cx - p->lastX), p->lastY + 2.0 / 3.0 * (cy - p->lastY),
                   x + 2.0 / 3.0 * (cx - x), y + 2.0 / 3.0 * (cy - y), x, y);
    p->lastX = x;
    p->lastY = y;
    return 0;
}

int VCFCubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* p = static_cast<VCFPath*>(user);
    double x1, y1, x2, y2;
    p->To(c1, x1, y1);
    p->To(c2, x2, y2);
    p->To(to, p->lastX, p->lastY);
    cairo_curve_to(p->cr, x1, y1, x2, y2, p->lastX, p->lastY);
    return 0;
}

} // namespace

// Real text, converted letter by letter and animated in: every frame equals
// cairo filling FreeType's outlines of the same glyphs at each command's
// transform and opacity, and from one frame to the next pixels change only
// inside the region the player reported.
TEST(VAConverterFrames, GlyphsOfConvertedTextMatchFreeTypeOutlinesFilledByCairo)
{
    const char* path = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    constexpr int kGW = 260, kGH = 72;
    RKTestApp app;
    RKTestRegisterGraphicsLibraries(app);
    for (IRKLibraryEntryPoint* e : {RKTextModule::GetEntryPoint(), RKGetVectorLibraryEntryPoint(),
                                    RKGetVALibraryEntryPoint(), RKGetDrawLibraryEntryPoint()}) {
        app.RegisterLibrary(e);
        e->Release();
    }
    RKInterfacePtr<IRKTextToMovieConverter> converter;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKTextToMovieConverter, IID_IRKTextToMovieConverter, converter));
    auto draw = TextTestDraw();
    auto font = LoadTextTestFont(draw.Get(), path);
    ASSERT_TRUE(font);
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, path, 0, &face), 0);

    // Pen positions from FreeType's unhinted advances.
    const std::u16string text = u"Wag&Q?";
    const float points = 27.0f;
    const float s = points * (96.0f / (float(face->units_per_EM) * 72.0f));
    std::vector<float> pens;
    float pen = 0.0f;
    for (char16_t c : text) {
        pens.push_back(pen);
        ASSERT_EQ(FT_Load_Char(face, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
        pen += float(face->glyph->advance.x) * s;
    }
    auto fill = VCFOwn(new RKGfxFillColour);
    fill->SetColour(0x00802010);
    auto line = VCFOwn(new FakeTextLine);
    line->ascent = 25.0f;
    line->descent = 6.0f;
    auto run = VCFOwn(new VCFRun);
    run->SetFont(font.Get());
    run->SetPointSize(&points);
    const int32_t dpi = 96;
    run->SetResolution(&dpi);
    run->Place(text, pens, RKPoint(14, 18), pen);
    run->SetTextFill(fill.Get());
    line->SetItems(run.Get());
    RKList<IRKVADrawObject*> list;
    RKFloatRect bounds;
    IRKTextItem2* item = run.Get();
    converter->Convert(&item, nullptr, list, bounds, RKInterfacePtr<IRKPolygon>(), 1, 0);
    ASSERT_EQ(list.GetCount(), int32_t(text.size()));

    // Each letter in turn drops 14 px into place, grows from half size and
    // fades in over 0.2 s at 25 frames a second; the last is turned too.
    auto movie = VCFOwn(new RKVATimeMovie);
    movie->SetFrameRate(25);
    int index = 0;
    for (auto pos = list.GetHeadPosition(); pos; ++index) {
        IRKVADrawObject* o = list.GetNext(pos);
        auto start = VCFOwn(new RKGfxDisplayData);
        start->AppendProperty(1, 0, -180.0f);
        start->AppendProperty(2, 0, 0.5f);
        start->AppendProperty(3, 0, 0.5f);
        start->AppendProperty(9, 0, -14.0f);
        auto end = VCFOwn(new RKGfxDisplayData);
        end->AppendProperty(1, 0, 0.0f);
        end->AppendProperty(2, 0, 1.0f);
        end->AppendProperty(3, 0, 1.0f);
        end->AppendProperty(9, 0, 0.0f);
        if (index + 1 == int(text.size())) {
            start->AppendProperty(7, 0, -1.2f);
            end->AppendProperty(7, 0, 0.0f);
        }
        RKVAEntryInfo e;
        e.flags = 0x0800;
        e.duration = 0.2f;
        e.startData = RKInterfacePtr<IRKGfxDisplayData>(static_cast<IRKGfxDisplayData*>(start.Get()));
        e.endData = RKInterfacePtr<IRKGfxDisplayData>(static_cast<IRKGfxDisplayData*>(end.Get()));
        movie->AddTimedObject(o, e);
    }
    movie->ComputeTimes();
    const float scale = 1.0f;
    movie->Compile(&scale);

    auto player = VCFOwn(new RKVAMoviePlayer);
    player->SetMovie(RKInterfacePtr<IRKVAMovie>(static_cast<IRKVAMovie*>(movie.Get())));
    player->Play();
    RKGfxPixelFormat format;
    format.SetDepth(32, false);
    std::vector<uint32_t> previous;
    uint32_t now = 1000, due = 0;
    int frames = 0, changedPixels = 0, inkedLast = 0;
    for (; due != kRKVANothingDue && frames < 60; ++frames) {
        player->Update(now, &due);
        auto surface = VCFOwn(new RKDIBSurface(nullptr, nullptr));
        ASSERT_TRUE(surface->CreateWithPixelFormat(RKRect(0, 0, kGW, kGH), format));
        surface->FillRect(RKRect(0, 0, kGW, kGH), 0x00FFFFFF);
        const RKGfxTransformChain view;
        player->DrawTo(surface.Get(), &view, RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, kGW, kGH)), 255));
        std::vector<uint32_t> ours(size_t(kGW) * kGH);
        RKGfxPixelBuffer* b = surface->LockDib(surface->GetRect(), 1);
        for (int y = 0; y < kGH; ++y)
            for (int x = 0; x < kGW; ++x)
                std::memcpy(&ours[size_t(y) * kGW + size_t(x)], b->GetPixelAddress(x, y), 4);
        surface->UnlockDib();
        surface->Close();

        // cairo: each command's letter is the glyph whose box (its ink
        // across, the font's box up and down, two pixels of pen around)
        // is centred on the object's origin.
        cairo_surface_t* cs = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kGW, kGH);
        cairo_t* cr = cairo_create(cs);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        for (const auto& c : player->GetCurrentList()->GetCommands()) {
            // The command's letter: the object the movie gave its index.
            size_t which = 0;
            for (auto pos = list.GetHeadPosition(); pos; ++which)
                if (list.GetNext(pos)->GetIndex() == c->GetObjectIndex())
                    break;
            ASSERT_LT(which, text.size());
            ASSERT_EQ(FT_Load_Char(face, text[which], FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
            FT_BBox units;
            FT_Outline_Get_CBox(&face->glyph->outline, &units);
            const double left = double(float(units.xMin) * s) - 2.0, right = double(float(units.xMax) * s) + 2.0;
            const double top = -double(float(face->bbox.yMax) * s) - 2.0;
            const double bottom = -double(float(face->bbox.yMin) * s) + 2.0;
            RKMatrix4x4 m;
            c->GetTransform()->GetCombinedMatrix(m);
            cairo_matrix_t cm;
            cairo_matrix_init(&cm, m[0], m[4], m[1], m[5], m[3], m[7]);
            cairo_set_matrix(cr, &cm);
            VCFPath p{cr, double(s), -(left + right) * 0.5, -(top + bottom) * 0.5};
            FT_Outline_Funcs funcs{VCFMoveTo, VCFLineTo, VCFConicTo, VCFCubicTo, 0, 0};
            cairo_new_path(cr);
            ASSERT_EQ(FT_Outline_Decompose(&face->glyph->outline, &funcs, &p), 0);
            cairo_close_path(cr);
            cairo_identity_matrix(cr);
            cairo_set_source_rgba(cr, 0x10 / 255.0, 0x20 / 255.0, 0x80 / 255.0, c->GetOpacity() / 255.0);
            cairo_fill(cr);
        }
        cairo_surface_flush(cs);
        const int stride = cairo_image_surface_get_stride(cs) / 4;
        const auto* theirs = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(cs));
        int far = 0, inked = 0;
        for (int y = 0; y < kGH; ++y)
            for (int x = 0; x < kGW; ++x) {
                const uint32_t p = ours[size_t(y) * kGW + size_t(x)] & 0xFFFFFF;
                far += RKTestChannelDifference(p, theirs[y * stride + x] & 0xFFFFFF) > 48;
                inked += p != 0xFFFFFF;
            }
        cairo_destroy(cr);
        cairo_surface_destroy(cs);
        EXPECT_LE(far, kGW * kGH / 400) << "frame " << player->GetCurrentFrame();
        inkedLast = inked;

        if (!previous.empty()) {
            const RKGfxRegion& changed = player->GetChangedRegion();
            for (int y = 0; y < kGH; ++y)
                for (int x = 0; x < kGW; ++x)
                    if (ours[size_t(y) * kGW + size_t(x)] != previous[size_t(y) * kGW + size_t(x)]) {
                        ++changedPixels;
                        RKGfxRegion probe(RKRect(x - 1, y - 1, x + 2, y + 2));
                        probe.Intersect(changed);
                        EXPECT_FALSE(probe.IsEmpty()) << x << "," << y << " frame " << player->GetCurrentFrame();
                    }
        }
        previous = std::move(ours);
        if (due != kRKVANothingDue)
            now = due;
    }
    EXPECT_GT(frames, 20);
    EXPECT_GT(changedPixels, 1000);
    // The whole text stands at the end.
    EXPECT_GT(inkedLast, 1500);
    player->Close();
    movie->Dispose();
    RKReleaseDrawObjectList(list);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
