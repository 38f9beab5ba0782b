// Converted letters played by a compiled movie: each letter's background box
// and underline reach the screen, where cairo puts the same cells and lines.
#include <gtest/gtest.h>

#include <cairo.h>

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
#include "rklib2/RKText/IRKTextToMovieConverter.h"
#include "rklib2/RKText/RKTextModule.h"
#include "rklib2/RKText/tests/TextItemTestSupport.h"
#include "rklib2/RKVector/IRKVectorProperties.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "testsupport/RKTestGraphicsLibraries.h"
#include "vanim/RKTextToMovieConverter.h"
#include "vanim/RKVALibrary.h"
#include "vanim/RKVAMoviePlayer.h"
#include "vanim/RKVATimeMovie.h"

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

std::vector<uint32_t> VCFPixels(RKDIBSurface* s)
{
    std::vector<uint32_t> out(size_t(kVCW) * kVCH);
    RKGfxPixelBuffer* b = s->LockDib(s->GetRect(), 1);
    for (int y = 0; y < kVCH; ++y)
        for (int x = 0; x < kVCW; ++x)
            std::memcpy(&out[size_t(y) * kVCW + size_t(x)], b->GetPixelAddress(x, y), 4);
    s->UnlockDib();
    return out;
}

int VCFDifference(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8)
        d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return d;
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
    const std::vector<uint32_t> ours = VCFPixels(surface.Get());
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
            if (VCFDifference(p, theirs[y * stride + x] & 0xFFFFFF) > 48)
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
