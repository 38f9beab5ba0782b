// The draw-context group through the fills: its alpha fill cuts the buffer's
// plane to its area, and the transformed modes copy the buffer through the
// texture fill.
#include <gtest/gtest.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "rklib2/RKGfxLib2/tests/TreeFixture.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxUtil/RKGfxTransform.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVector/RKVectorLibrary.h"

namespace {

class GroupFillsTest : public TreeTest {
protected:
    GroupFillsTest()
    {
        for (IRKLibraryEntryPoint* e : {RKGetDrawLibraryEntryPoint(), RKGetVectorLibraryEntryPoint()}) {
            app.RegisterLibrary(e);
            e->Release();
        }
    }
};

TEST_F(GroupFillsTest, AlphaFillCutsThePlaneToTheRotatedArea)
{
    auto top = MakeRoot(RKGfxGroupDirect);
    RKInterfacePtr<RKGfxDrawContextGroup> root = MakeGroup(top.Get(), RKGfxGroupDirect);
    RKInterfacePtr<TestSizeSource> source;
    source.Attach(new TestSizeSource(RKRect(0, 0, 20, 20)));
    root->SetSizeSource(source.Get());
    RKGfxTransform turn;
    turn.Rotate(0.0f, 0.0f, 0.78539816f, false);
    root->SetTransform(turn);
    root->SetMode(RKGfxGroupBuffered);
    // A child that makes the buffer's plane opaque wherever it is asked to
    // draw; turned with the group, its bounds start at (0, -15), around the
    // turned square's box.
    auto leaf = MakeLeaf(root.Get(), 10.6066f, -10.6066f, 30, 30);
    leaf.client->flags = 0; // not direct: the group fills its alpha
    RKGfxDrawContextGroup* group = root.Get();
    PictureClient* client = leaf.client.Get();
    leaf.client->onDraw = [client, group] {
        RKInterfacePtr<IRKAlphaSurface> p;
        group->GetSurfacePointer()->GetAlphaPlane(p);
        int32_t n = 0;
        const RKRect* rects = client->requests.back().updateRegion.GetRects(&n);
        for (int32_t i = 0; i < n; ++i)
            p->FillRect(rects[i], 255);
    };
    leaf.host->SetChangedFlags(0xFF);
    root->Update(0xFF);
    root->RenderBuffer();
    ASSERT_GT(leaf.client->draws, 0);
    RKInterfacePtr<IRKAlphaSurface> plane;
    ASSERT_NE(root->GetSurfacePointer(), nullptr);
    root->GetSurfacePointer()->GetAlphaPlane(plane);
    ASSERT_TRUE(plane.IsValid());
    const RKRect box = root->GetSurfacePointer()->GetRect();
    ASSERT_GE(box.Width(), 28); // the square turned by 45 degrees
    // Kept inside the turned square, cleared in the corners of its box, and
    // the partly covered pixels along its edges in between.
    const RKPoint centre = box.GetCentre();
    EXPECT_EQ(plane->GetAlphaAt(centre), 255);
    EXPECT_EQ(plane->GetAlphaAt(RKPoint(box.left + 1, box.top + 1)), 0);
    EXPECT_EQ(plane->GetAlphaAt(RKPoint(box.right - 2, box.bottom - 2)), 0);
    int partial = 0, kept = 0;
    for (int32_t y = box.top; y < box.bottom; ++y)
        for (int32_t x = box.left; x < box.right; ++x) {
            uint8_t a = plane->GetAlphaAt(RKPoint(x, y));
            partial += a > 0 && a < 255;
            kept += a == 255;
        }
    EXPECT_GT(partial, 40);
    // The turned square keeps its area of 400 pixels, give or take its edges.
    EXPECT_NEAR(kept + partial / 2, 400, 40);
    // Switched off, the child's opaque plane stays whole.
    root->SetNoAlphaFill(true);
    root->RenderBuffer();
    EXPECT_EQ(plane->GetAlphaAt(centre), 255);
    EXPECT_EQ(plane->GetAlphaAt(RKPoint(box.left + 1, box.top + 1)), 255);
}

TEST_F(GroupFillsTest, TransformedGroupCopiesItsBufferThroughTheTextureFill)
{
    const int w = 20, h = 16, dw = 64, dh = 64;
    for (int32_t mode : {RKGfxGroupTransformed, RKGfxGroupTransformedClipped}) {
        RKRect size(0, 0, w, h);
        auto root = MakeRoot(RKGfxGroupDirect, &size);
        RKGfxTransform t;
        t.Scale(1.5f, 1.5f, 1.0f);
        t.Rotate(0.0f, 0.0f, 0.4f, false);
        t.Offset(30.0f, 6.0f, 0.0f);
        root->SetTransform(t);
        root->SetMode(mode);
        // A picture whose pixels name their own coordinates.
        auto leaf = MakeLeaf(root.Get(), 0, 0, w, h, true, true, 5);
        {
            RKDibLockScope lock(leaf.client->picture.Get(), leaf.client->picture->GetRect(), 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint32_t p = uint32_t(x) | uint32_t(y) << 8 | 0x800000u;
                    std::memcpy(lock.GetBuffer()->GetPixelAddress(x, y), &p, 4);
                }
        }
        leaf.host->SetChangedFlags(0xFF);
        root->Update(0xFF);
        RKInterfacePtr<RKDIBSurface> target;
        target.Attach(new RKDIBSurface(nullptr, session.Get()));
        ASSERT_TRUE(target->CreateWithDepth(RKRect(0, 0, dw, dh), 32));
        RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, dw, dh)), 255);
        root->Draw(static_cast<IRKGfxDrawTarget*>(target.Get()), request);
        ASSERT_NE(root->GetSurfacePointer(), nullptr);
        EXPECT_EQ(root->GetSurfacePointer()->GetRect(), size);

        // pixman's nearest picture of the same pixels through the group's chain.
        float xy[6] = {0, 0, 1, 0, 0, 1};
        root->GetTransformChain()->TransformPoints(xy, 3);
        const double m[6] = {xy[2] - xy[0], xy[4] - xy[0], xy[0], xy[3] - xy[1], xy[5] - xy[1], xy[1]};
        std::vector<uint32_t> src(size_t(w * h)), dst(size_t(dw * dh), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                src[size_t(y * w + x)] = uint32_t(x) | uint32_t(y) << 8 | 0xFF800000u;
        pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, src.data(), w * 4);
        pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, dh, dst.data(), dw * 4);
        double det = m[0] * m[4] - m[1] * m[3];
        double i00 = m[4] / det, i01 = -m[1] / det, i10 = -m[3] / det, i11 = m[0] / det;
        pixman_transform_t pt;
        pixman_transform_init_identity(&pt);
        pt.matrix[0][0] = pixman_double_to_fixed(i00);
        pt.matrix[0][1] = pixman_double_to_fixed(i01);
        pt.matrix[0][2] = pixman_double_to_fixed(-(i00 * m[2] + i01 * m[5]));
        pt.matrix[1][0] = pixman_double_to_fixed(i10);
        pt.matrix[1][1] = pixman_double_to_fixed(i11);
        pt.matrix[1][2] = pixman_double_to_fixed(-(i10 * m[2] + i11 * m[5]));
        pixman_image_set_transform(s, &pt);
        pixman_image_set_filter(s, PIXMAN_FILTER_NEAREST, nullptr, 0);
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, dw, dh);
        pixman_image_unref(s);
        pixman_image_unref(d);

        RKDibLockScope lock(target.Get(), target->GetRect(), 1);
        size_t drawn = 0, same = 0, theirs = 0;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                uint32_t want = dst[size_t(y * dw + x)];
                theirs += (want & 0x800000u) != 0;
                uint32_t got;
                std::memcpy(&got, lock.GetBuffer()->GetPixelAddress(x, y), 4);
                if (!(got & 0x800000u))
                    continue;
                ++drawn;
                int du = int(got & 0xFF) - int(want & 0xFF), dv = int(got >> 8 & 0xFF) - int(want >> 8 & 0xFF);
                ASSERT_TRUE(want & 0x800000u) << x << "," << y;
                ASSERT_LE(std::abs(du), 1) << x << "," << y;
                ASSERT_LE(std::abs(dv), 1) << x << "," << y;
                same += du == 0 && dv == 0;
            }
        EXPECT_GT(drawn, 250u);
        EXPECT_GT(drawn, theirs * 9 / 10);
        EXPECT_GT(same, drawn * 6 / 10);
        target->Close();
    }
}

} // namespace
