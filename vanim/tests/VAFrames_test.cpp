// Frames of a compiled movie of letters drawn by the drawing library: each
// equals cairo filling the same outlines at the commands' transforms and
// opacities (within antialiasing), and from one frame to the next pixels
// change only inside the region the player reported.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/IRKGfxBrush.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxUtil/RKGfxDisplayData.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "testsupport/RKTestGraphicsLibraries.h"
#include "testsupport/RKTestPixels.h"
#include "vanim/RKVAMoviePlayer.h"
#include "vanim/RKVATimeMovie.h"
#include "vanim/tests/VATestObjects.h"

namespace {

constexpr int kW = 160, kH = 48;

using Contours = std::vector<std::vector<std::pair<float, float>>>;

// A ring with a counter: an "o" 12 wide and 16 high.
Contours Outline()
{
    Contours c(2);
    for (int i = 0; i < 16; ++i) {
        const float a = float(i) * float(M_PI) / 8.0f;
        c[0].emplace_back(6.0f + 6.0f * std::cos(a), 8.0f + 8.0f * std::sin(a));
    }
    for (int i = 16; i-- > 0;) {
        const float a = float(i) * float(M_PI) / 8.0f;
        c[1].emplace_back(6.0f + 3.0f * std::cos(a), 8.0f + 4.5f * std::sin(a));
    }
    return c;
}

RKInterfacePtr<IRKGfxDisplayData> Data(float x, float alpha)
{
    auto d = VANew<RKGfxDisplayData>();
    d->AppendProperty(1, 0, alpha);
    d->AppendProperty(8, 0, x);
    return RKInterfacePtr<IRKGfxDisplayData>(static_cast<IRKGfxDisplayData*>(d.Get()));
}

} // namespace

TEST(VAFrames, LettersMatchCairoAndChangeOnlyInTheReportedRegion)
{
    RKTestApp app;
    RKTestRegisterGraphicsLibraries(app);
    IRKLibraryEntryPoint* draw = RKGetDrawLibraryEntryPoint();
    app.RegisterLibrary(draw);
    draw->Release();

    auto fill = VANew<RKGfxFillColour>();
    fill->SetColour(0x00402010);
    RKInterfacePtr<IRKGfxBrush> brush;
    fill->CreateBrush(brush);
    ASSERT_TRUE(brush);
    const Contours contours = Outline();
    auto outline = VANew<RKPolygon>();
    for (const auto& pts : contours) {
        RKInterfacePtr<IRKContour> c;
        outline->AddNewContour(c, false);
        for (size_t i = 0; i < pts.size(); ++i)
            c->AddPoint(pts[i].first, pts[i].second, i == 0 ? 16 : 20);
    }

    // Three letters one after another, each sliding 30 px right and fading
    // in over 0.25 s at 20 frames a second, held before and after.
    auto movie = VANew<RKVATimeMovie>();
    movie->SetFrameRate(20);
    std::vector<RKInterfacePtr<VATestFilledLetter>> letters;
    for (int i = 0; i < 3; ++i) {
        letters.push_back(VANew<VATestFilledLetter>(outline.Get(), brush.Get()));
        letters.back()->SetPosition(RKFloatPoint(10.0f + 40.0f * float(i), 16.0f));
        RKVAEntryInfo e;
        e.flags = 0x0800;
        e.duration = 0.25f;
        e.startData = Data(0.0f, -200.0f);
        e.endData = Data(30.0f, 0.0f);
        movie->AddTimedObject(static_cast<IRKVAObject*>(letters.back().Get()), e);
    }
    movie->ComputeTimes();
    const float scale = 1.0f;
    movie->Compile(&scale);
    ASSERT_EQ(movie->GetCellCount(), 16);

    auto player = VANew<RKVAMoviePlayer>();
    player->SetMovie(RKInterfacePtr<IRKVAMovie>(static_cast<IRKVAMovie*>(movie.Get())));
    player->Play();
    RKGfxPixelFormat format;
    format.SetDepth(32, false);
    std::vector<uint32_t> previous;
    uint32_t now = 1000, due = 0;
    int frames = 0, changedPixels = 0;
    for (; due != kRKVANothingDue && frames < 40; ++frames) {
        player->Update(now, &due);
        RKInterfacePtr<RKDIBSurface> s;
        s.Attach(new RKDIBSurface(nullptr, nullptr));
        ASSERT_TRUE(s->CreateWithPixelFormat(RKRect(0, 0, kW, kH), format));
        s->FillRect(RKRect(0, 0, kW, kH), 0x00FFFFFF);
        const RKGfxTransformChain view;
        player->DrawTo(s.Get(), &view, RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, kW, kH)), 255));
        const std::vector<uint32_t> ours = VATestPixels(s.Get(), kW, kH);
        s->Close();

        // cairo: the same outlines at each command's transform and opacity.
        cairo_surface_t* cs = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
        cairo_t* cr = cairo_create(cs);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        for (const auto& c : player->GetCurrentList()->GetCommands()) {
            RKMatrix4x4 m;
            c->GetTransform()->GetCombinedMatrix(m);
            cairo_matrix_t cm;
            cairo_matrix_init(&cm, m[0], m[4], m[1], m[5], m[3], m[7]);
            cairo_set_matrix(cr, &cm);
            for (const auto& pts : contours) {
                cairo_move_to(cr, pts[0].first, pts[0].second);
                for (size_t i = 1; i < pts.size(); ++i)
                    cairo_line_to(cr, pts[i].first, pts[i].second);
                cairo_close_path(cr);
            }
            cairo_set_source_rgba(cr, 0x10 / 255.0, 0x20 / 255.0, 0x40 / 255.0, c->GetOpacity() / 255.0);
            cairo_fill(cr);
        }
        cairo_surface_flush(cs);
        int far = 0;
        const int stride = cairo_image_surface_get_stride(cs) / 4;
        const auto* theirs = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(cs));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (RKTestChannelDifference(ours[size_t(y) * kW + size_t(x)], theirs[y * stride + x] & 0xFFFFFF) > 48)
                    ++far;
        cairo_destroy(cr);
        cairo_surface_destroy(cs);
        EXPECT_LE(far, kW * kH / 200) << "frame " << player->GetCurrentFrame();

        // What changed lies inside the reported region (a pixel's worth of
        // antialiasing around it).
        if (!previous.empty()) {
            const RKGfxRegion& changed = player->GetChangedRegion();
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    if (ours[size_t(y) * kW + size_t(x)] != previous[size_t(y) * kW + size_t(x)]) {
                        ++changedPixels;
                        RKGfxRegion probe(RKRect(x - 1, y - 1, x + 2, y + 2));
                        probe.Intersect(changed);
                        EXPECT_FALSE(probe.IsEmpty()) << x << "," << y << " frame " << player->GetCurrentFrame();
                    }
        }
        previous = ours;
        if (due != kRKVANothingDue)
            now = due;
    }
    EXPECT_GT(changedPixels, 100);
    EXPECT_EQ(player->GetCurrentFrame(), 15);
    player->Close();
    movie->Dispose();
}
