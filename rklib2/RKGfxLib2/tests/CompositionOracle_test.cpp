// Frames composed through damage tracking against a full recomposition of
// the same scene by pixman, over random trees and random edits.
#include <gtest/gtest.h>
#include <pixman.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "TreeFixture.h"

namespace {

constexpr int kPageW = 96;
constexpr int kPageH = 72;
// Rounding of the blend routines, compounded over a few nested layers.
constexpr int kOracleTolerance = 8;

struct Image {
    std::vector<uint32_t> pixels;
    pixman_image_t* image = nullptr;
    Image() : pixels(size_t(kPageW) * kPageH, 0)
    {
        image = pixman_image_create_bits(PIXMAN_a8r8g8b8, kPageW, kPageH, pixels.data(), kPageW * 4);
    }
    ~Image() { pixman_image_unref(image); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
};

class CompositionOracleTest : public TreeTest {
protected:
    struct Node {
        RKInterfacePtr<RKGfxDrawContextGroup> group; // or
        Leaf leaf;
    };

    // A premultiplied copy of a client's picture.
    static pixman_image_t* PremultipliedPicture(PictureClient* c, std::vector<uint32_t>& store)
    {
        int32_t w = c->width, h = c->height;
        store.assign(size_t(w) * h, 0);
        RKInterfacePtr<IRKAlphaSurface> plane;
        c->picture->GetAlphaPlane(plane);
        RKDibLockScope lock(c->picture.Get(), c->picture->GetRect(), 1);
        RKGfxSurfaceLock alpha(plane.Get(), c->picture->GetRect(), 1, 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint32_t v;
                std::memcpy(&v, lock.GetBuffer()->GetPixelAddress(x, y), 4);
                uint32_t a = *alpha.GetBits()->GetPixelAddress(x, y);
                auto pm = [a](uint32_t ch) { return (ch * a + 127) / 255; };
                store[size_t(y) * w + x] =
                    (a << 24) | (pm((v >> 16) & 255) << 16) | (pm((v >> 8) & 255) << 8) | pm(v & 255);
            }
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, store.data(), w * 4);
    }

    // Back to front, as the tree defines the picture: direct groups draw
    // their children as if opaque, buffered groups through a layer of their own.
    void Compose(RKGfxDrawContextGroup* group, pixman_image_t* into)
    {
        void* p = group->GetFirstChildPosition();
        while (p) {
            IRKGfxDrawContext* child = group->GetNextChild(p);
            if (!child->IsVisible())
                continue;
            if (auto* host = dynamic_cast<RKGfxDrawContextHost*>(child)) {
                auto* c = dynamic_cast<PictureClient*>(host->GetClient());
                int32_t x, y;
                if (!c || !c->picture || !c->Position(x, y))
                    continue;
                std::vector<uint32_t> store;
                pixman_image_t* pic = PremultipliedPicture(c, store);
                pixman_image_composite32(PIXMAN_OP_OVER, pic, nullptr, into, 0, 0, 0, 0, x, y, c->width, c->height);
                pixman_image_unref(pic);
                continue;
            }
            auto* sub = dynamic_cast<RKGfxDrawContextGroup*>(child);
            ASSERT_NE(sub, nullptr);
            if (sub->GetMode() == RKGfxGroupDirect) {
                if (sub->GetOpacity() > 0)
                    Compose(sub, into);
                continue;
            }
            Image layer;
            Compose(sub, layer.image);
            pixman_color_t colour = {0, 0, 0, uint16_t(sub->GetOpacity() * 257)};
            pixman_image_t* mask = pixman_image_create_solid_fill(&colour);
            pixman_image_composite32(PIXMAN_OP_OVER, layer.image, mask, into, 0, 0, 0, 0, 0, 0, kPageW, kPageH);
            pixman_image_unref(mask);
        }
    }

    void Dump(RKGfxDrawContextGroup* g, int indent)
    {
        RKRect b;
        g->GetBounds(b);
        RKRect sr = g->GetSurfacePointer() ? g->GetSurfacePointer()->GetRect() : RKRect();
        printf("%*sgroup mode %d op %d vis %d bounds %d,%d,%d,%d surf %d,%d,%d,%d cov %d\n", indent, "", g->GetMode(),
               g->GetOpacity(), g->IsVisible(), b.left, b.top, b.right, b.bottom, sr.left, sr.top, sr.right, sr.bottom,
               int(g->State().coverage.IsEmpty()));
        void* p = g->GetFirstChildPosition();
        while (p) {
            IRKGfxDrawContext* c = g->GetNextChild(p);
            if (auto* sub = dynamic_cast<RKGfxDrawContextGroup*>(c)) {
                Dump(sub, indent + 2);
                continue;
            }
            c->GetBounds(b);
            printf("%*sleaf depth %d vis %d bounds %d,%d,%d,%d opaque %d\n", indent + 2, "", c->GetDepth(),
                   c->IsVisible(), b.left, b.top, b.right, b.bottom,
                   int(dynamic_cast<PictureClient*>(dynamic_cast<RKGfxDrawContextHost*>(c)->GetClient())->opaque));
        }
    }

    // The largest difference of premultiplied channels between the root's
    // buffer and a full recomposition.
    int Compare(RKGfxDrawContextGroup* root, std::string& where)
    {
        Image expected;
        Compose(root, expected.image);
        RKInterfacePtr<IRKGfxSurface> surface;
        root->GetSurface(surface);
        auto* dib = dynamic_cast<RKDIBSurface*>(surface.Get());
        EXPECT_NE(dib, nullptr);
        if (!dib)
            return 999;
        RKInterfacePtr<IRKAlphaSurface> plane;
        dib->GetAlphaPlane(plane);
        RKDibLockScope lock(dib, dib->GetRect(), 1);
        RKGfxSurfaceLock alpha(plane.Get(), dib->GetRect(), 1, 0);
        int worst = 0;
        for (int y = 0; y < kPageH; ++y)
            for (int x = 0; x < kPageW; ++x) {
                uint32_t v;
                std::memcpy(&v, lock.GetBuffer()->GetPixelAddress(x, y), 4);
                uint32_t a = *alpha.GetBits()->GetPixelAddress(x, y);
                uint32_t e = expected.pixels[size_t(y) * kPageW + x];
                int d = std::abs(int(a) - int(e >> 24));
                for (int shift : {0, 8, 16}) {
                    int mine = int((((v >> shift) & 255) * a + 127) / 255);
                    d = std::max(d, std::abs(mine - int((e >> shift) & 255)));
                }
                if (d > worst) {
                    worst = d;
                    where = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        return worst;
    }
};

TEST_F(CompositionOracleTest, DamageTrackedFramesEqualFullRecomposition)
{
    const float kOdd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 1e9f, -3e30f};
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return int(rng() % uint32_t(hi - lo + 1)) + lo; };
        RKRect size(0, 0, kPageW, kPageH);
        auto root = MakeRoot(RKGfxGroupBuffered, &size);
        std::vector<RKInterfacePtr<RKGfxDrawContextGroup>> groups{root};
        int groupCount = pick(1, 3);
        for (int i = 0; i < groupCount; ++i) {
            auto parent = groups[size_t(pick(0, int(groups.size()) - 1))];
            groups.push_back(MakeGroup(parent.Get(), pick(0, 1) ? RKGfxGroupBuffered : RKGfxGroupDirect));
        }
        std::vector<Leaf> leaves;
        int leafCount = pick(4, 9);
        for (int i = 0; i < leafCount; ++i) {
            auto parent = groups[size_t(pick(0, int(groups.size()) - 1))];
            leaves.push_back(MakeLeaf(parent.Get(), float(pick(-10, kPageW)), float(pick(-10, kPageH)), pick(4, 40),
                                      pick(4, 30), true, pick(0, 2) == 0, seed * 100 + uint32_t(i)));
        }
        root->RenderBuffer();
        std::string where;
        ASSERT_LE(Compare(root.Get(), where), kOracleTolerance) << "first frame at " << where;
        for (int frame = 0; frame < 30; ++frame) {
            int edits = pick(1, 3);
            std::string what;
            for (int e = 0; e < edits; ++e) {
                int kind = pick(0, 8);
                Leaf& leaf = leaves[size_t(pick(0, int(leaves.size()) - 1))];
                auto& group = groups[size_t(pick(1, int(groups.size()) - 1))];
                switch (kind) {
                case 0:
                case 1:
                    leaf.host->SetPosition(RKFloatPoint(float(pick(-20, kPageW)), float(pick(-20, kPageH))));
                    what += " move";
                    break;
                case 2:
                    leaf.host->SetDepth(int16_t(pick(90, 110)), true);
                    what += " depth";
                    break;
                case 3:
                    if (leaf.host->IsVisible())
                        leaf.host->Hide(true);
                    else
                        leaf.host->Show(true);
                    what += " show/hide";
                    break;
                case 4:
                    group->SetOpacity(uint8_t(pick(0, 3) == 0 ? 255 : pick(0, 255)));
                    what += " opacity";
                    break;
                case 5:
                    if (pick(0, 5) == 0)
                        group->SetPosition(RKFloatPoint(kOdd[pick(0, 4)], float(pick(-8, 8))));
                    else
                        group->SetPosition(RKFloatPoint(float(pick(-8, 8)), float(pick(-8, 8))));
                    what += " group move";
                    break;
                case 6:
                    leaf.host->SetPosition(RKFloatPoint(kOdd[pick(0, 4)], float(pick(0, kPageH))));
                    what += " odd position";
                    break;
                case 8: {
                    // The transform each already has, set again (nothing to
                    // mark, while the other edits of the frame still show),
                    // or the group's moved as a whole transform.
                    RKGfxTransform t(*group->GetTransform());
                    const bool moved = pick(0, 1) == 1;
                    if (moved)
                        t.Offset(float(pick(-6, 6)), float(pick(-6, 6)), 0.0f);
                    group->SetTransform(t);
                    RKGfxTransform own(*leaf.host->GetTransform());
                    leaf.host->SetTransform(own);
                    what += moved ? " group transform" : " same transform";
                    break;
                }
                default:
                    leaf.host->InvalidateDeviceRect(RKRect(pick(0, kPageW), pick(0, kPageH), pick(0, kPageW), pick(0, kPageH)));
                    what += " invalidate";
                    break;
                }
            }
            root->RenderBuffer();
            int worst = Compare(root.Get(), where);
            if (worst > kOracleTolerance) {
                // Tells a stale pixel from a wrong one: a full redraw of the tree.
                root->InvalidateDeviceRect(RKRect(0, 0, kPageW, kPageH));
                root->RenderBuffer();
                std::string full;
                int again = Compare(root.Get(), full);
                Dump(root.Get(), 0);
                FAIL() << "frame " << frame << " after" << what << ": " << worst << " at " << where
                       << "; after a full redraw " << again << " at " << full;
            }
        }
    }
}

} // namespace
