// Collisions of objects hit on their drawn pixels, with real object
// graphics sessions on a headless run view: random rotated, scaled and
// skewed writer-made objects collide when GEOS says their transformed
// corner quadrilaterals overlap by more than the pixel edge, never when
// they lie apart, and never with an object whose look is fully clear.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <memory>
#include <random>
#include <string>

#include "PLXCommon/Actions/PLXEvent.h"
#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Appearance/PLXBackgroundAppearance.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/View/PLXRunView.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "testsupport/RKTestViewHost.h"

namespace DrawnCollisionsTest {

PLXCodedObject* MakeActive(uint32_t w0, uint32_t w1)
{
    return new PLXTestActive(PLXObjectCode::FromWords(w0, w1));
}
const PLXClassRegistration regActive(1, PLXTestActive::kClassId, &MakeActive);

// Two opaque objects and a clear one, hit on drawn pixels.
const char* const kObjects = R"(  active 1/99/1
    properties
      hotspot
        graphical
          rect 0 0 60 40
      hitpixels 1
      appearance id 1 parent 0
        background type 1 colours 0x000000FF 0
  active 1/99/2
    properties
      hotspot
        graphical
          rect 0 0 50 70
      hitpixels 1
      appearance id 1 parent 0
        background type 1 colours 0x00FF0000 0
  active 1/99/3
    properties
      hotspot
        graphical
          rect 0 0 50 70
      hitpixels 1
      appearance id 1 parent 0
        background type 1 transparency 100 colours 0x0000FF00 0
)";

void Transform(PLXActiveGraphicalObject* o, float angle, float sx, float sy, int32_t skewX, int32_t skewY, float x,
               float y)
{
    PLXDisplayData d;
    d.SetAngle(angle);
    d.SetScaleX(sx);
    d.SetScaleY(sy);
    d.SetSkewX(skewX);
    d.SetSkewY(skewY);
    d.SetX(x);
    d.SetY(y);
    o->SetDisplayData(d);
}

// The quadrilateral of an object's transformed corner points.
GEOSGeometry* Quad(GEOSContextHandle_t h, PLXActiveGraphicalObject* o)
{
    const RKRect& r = o->Rect();
    RKPoint c[4] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, 5, 2);
    for (int32_t i = 0; i < 5; ++i) {
        RKPoint p = c[i % 4];
        o->LocalToPagePoint(p, true, false);
        GEOSCoordSeq_setXY_r(h, seq, i, double(p.x), double(p.y));
    }
    return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
}

} // namespace DrawnCollisionsTest

TEST(DrawnCollisions, OpaqueLooksCollideWhereGeosSaysTheShapesOverlapAndClearOnesNever)
{
    using namespace DrawnCollisionsTest;
    PLXTestPlayer player;
    for (IRKLibraryEntryPoint* e : {RKGetGfxLibraryEntryPoint(), RKGetGfxObjectLibraryEntryPoint()}) {
        player.RegisterLibrary(e);
        e->Release();
    }
    PLXAppearanceClasses::Register();
    PLXTestRunViews views;
    player.SetRunViewManager(&views);
    PLXTestPage page{1};
    {
        RKTestViewHost host(400, 300);
        ASSERT_TRUE(host.IsReady());
        views.views.push_back(&host.GetView());
        page.Props()->rect = RKRect(0, 0, 400, 300);
        page.Props()->background = std::make_unique<PLXBackgroundAppearance>();
        PLXWrittenFolder folder(0x05000110, kObjects);
        PLXTestActive* objects[3] = {};
        for (uint32_t u : {1u, 2u, 3u}) {
            objects[u - 1] = new PLXTestActive(u);
            page.AddChild(objects[u - 1], nullptr);
            ASSERT_NO_THROW(objects[u - 1]->Read(folder.File())) << u;
        }
        host.ShowPage(&page);
        PLXTestActive *a = objects[0], *b = objects[1], *clear = objects[2];
        ASSERT_NE(a->GetGraphicsSession(), nullptr);
        ASSERT_NE(b->GetGraphicsSession(), nullptr);

        GEOSContextHandle_t h = GEOS_init_r();
        std::mt19937 rng(2718);
        std::uniform_real_distribution<float> angle(-6.3f, 6.3f), scale(0.6f, 1.6f), pos(120.0f, 220.0f);
        std::uniform_int_distribution<int32_t> skew(-400, 400);
        int32_t hits = 0, misses = 0, unclear = 0;
        for (int32_t i = 0; i < 400; ++i) {
            for (PLXTestActive* o : {a, b, clear})
                Transform(o, angle(rng), scale(rng), scale(rng), skew(rng), skew(rng), pos(rng) - 30, pos(rng) - 100);
            Transform(clear, 0, 1, 1, 0, 0, b->GetDisplayData()->GetX(), b->GetDisplayData()->GetY());
            host.Run(1); // drawn where they now are
            GEOSGeometry* qa = Quad(h, a);
            GEOSGeometry* qb = Quad(h, b);
            // Pixels decide within about a pixel of the outlines: there
            // the case is left open.
            GEOSGeometry* inner = GEOSBuffer_r(h, qa, -1.5, 8);
            GEOSGeometry* outer = GEOSBuffer_r(h, qa, 1.5, 8);
            const char surely = GEOSIntersects_r(h, inner, qb);
            const char maybe = GEOSIntersects_r(h, outer, qb);
            ASSERT_NE(surely, 2);
            ASSERT_NE(maybe, 2);
            const bool ab = a->CollidesWith(b);
            EXPECT_EQ(b->CollidesWith(a), ab) << "pair " << i;
            if (surely) {
                EXPECT_TRUE(ab) << "pair " << i;
                ++hits;
            } else if (!maybe) {
                EXPECT_FALSE(ab) << "pair " << i;
                ++misses;
            } else {
                ++unclear;
            }
            // The clear look covers nothing, wherever its outline lies.
            EXPECT_FALSE(a->CollidesWith(clear)) << "pair " << i;
            EXPECT_FALSE(clear->CollidesWith(a)) << "pair " << i;
            for (GEOSGeometry* g : {qa, qb, inner, outer})
                GEOSGeom_destroy_r(h, g);
        }
        GEOS_finish_r(h);
        EXPECT_GT(hits, 60);
        EXPECT_GT(misses, 60);
        EXPECT_LT(unclear, 40);
        host.HidePage(&page);
    }
    page.DeleteChildren();
    player.SetRunViewManager(nullptr);
}
