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
#include "PLXCommon/tests/PLXTestShapes.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "testsupport/RKTestViewHost.h"
#include "testsupport/RKTestGraphicsLibraries.h"

namespace DrawnCollisionsTest {

const PLXClassRegistration regActive(1, PLXTestActive::kClassId, &PLXTestMakeActive);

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


} // namespace DrawnCollisionsTest

TEST(DrawnCollisions, OpaqueLooksCollideWhereGeosSaysTheShapesOverlapAndClearOnesNever)
{
    using namespace DrawnCollisionsTest;
    PLXTestPlayer player;
    RKTestRegisterGraphicsLibraries(player);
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
                PLXTestTransform(o, angle(rng), scale(rng), scale(rng), skew(rng), skew(rng), pos(rng) - 30, pos(rng) - 100);
            PLXTestTransform(clear, 0, 1, 1, 0, 0, b->GetDisplayData()->GetX(), b->GetDisplayData()->GetY());
            host.Run(1); // drawn where they now are
            GEOSGeometry* qa = PLXTestQuad(h, a);
            GEOSGeometry* qb = PLXTestQuad(h, b);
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
