#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TreeFixture.h"
#include "rklib2/RKGfxLib2/RKDXSurfaceLostException.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {

std::vector<IRKGfxDrawContext*> Order(RKGfxDrawContextGroup* g)
{
    std::vector<IRKGfxDrawContext*> out;
    void* p = g->GetFirstChildPosition();
    while (p)
        out.push_back(g->GetNextChild(p));
    return out;
}

IRKGfxDrawContext* Ctx(RKGfxDrawContextHost* h)
{
    return static_cast<IRKGfxDrawContext*>(h);
}

class DrawContextTreeTest : public TreeTest {};

TEST_F(DrawContextTreeTest, ChildrenAreOrderedByDepthNewestInFrontOrBehind)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto a = MakeLeaf(root.Get(), 0, 0, 4, 4);
    auto b = MakeLeaf(root.Get(), 0, 0, 4, 4);
    b.host->SetDepth(50, false);
    auto c = MakeLeaf(root.Get(), 0, 0, 4, 4);
    EXPECT_EQ(Order(root.Get()), (std::vector<IRKGfxDrawContext*>{Ctx(a.host.Get()), Ctx(c.host.Get()), Ctx(b.host.Get())}));
    root->AddChildBehind(Ctx(c.host.Get()));
    EXPECT_EQ(Order(root.Get()), (std::vector<IRKGfxDrawContext*>{Ctx(c.host.Get()), Ctx(a.host.Get()), Ctx(b.host.Get())}));
    EXPECT_EQ(root->GetChildAbove(Ctx(c.host.Get())), Ctx(a.host.Get()));
    EXPECT_EQ(root->GetChildBelow(Ctx(c.host.Get())), nullptr);

    // Different depths: no move. Equal depths: right in front of / behind.
    root->MoveChildAbove(Ctx(b.host.Get()), Ctx(c.host.Get()));
    EXPECT_EQ(Order(root.Get()).back(), Ctx(b.host.Get()));
    root->MoveChildAbove(Ctx(c.host.Get()), Ctx(a.host.Get()));
    EXPECT_EQ(Order(root.Get()), (std::vector<IRKGfxDrawContext*>{Ctx(a.host.Get()), Ctx(c.host.Get()), Ctx(b.host.Get())}));
    root->MoveChildBelow(Ctx(c.host.Get()), Ctx(a.host.Get()));
    EXPECT_EQ(Order(root.Get()).front(), Ctx(c.host.Get()));
}

TEST_F(DrawContextTreeTest, ChangeBitsClimbToTheRoot)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto mid = MakeGroup(root.Get(), RKGfxGroupDirect);
    auto leaf = MakeLeaf(mid.Get(), 0, 0, 4, 4);
    root->Update(0xFF);
    mid->Update(0xFF);
    leaf.host->Update(0xFF);
    ASSERT_EQ(root->State().changedMask, 0u);
    leaf.host->SetChangedFlags(RKGfxChangeCoverage);
    EXPECT_EQ(leaf.host->State().changedMask, RKGfxChangeCoverage);
    EXPECT_EQ(mid->State().changedMask & RKGfxChangeCoverage, RKGfxChangeCoverage);
    EXPECT_EQ(root->State().changedMask & RKGfxChangeCoverage, RKGfxChangeCoverage);

    // A state fetched with a mask sharing no pending bit is left alone; one
    // shared bit updates everything pending.
    leaf.host->SetChangedFlags(RKGfxChangeBounds);
    leaf.host->GetDrawState(RKGfxChangeComposition);
    EXPECT_EQ(leaf.host->State().changedMask, RKGfxChangeBounds | RKGfxChangeCoverage);
    leaf.host->GetDrawState(RKGfxChangeBounds);
    EXPECT_EQ(leaf.host->State().changedMask, 0u);
}

TEST_F(DrawContextTreeTest, ContextOperationsThatChangeNothingReportNothing)
{
    RKRect size(0, 0, 64, 64);
    auto root = MakeRoot(RKGfxGroupBuffered, &size);
    auto leaf = MakeLeaf(root.Get(), 5, 5, 8, 8);
    root->RenderBuffer();
    ASSERT_TRUE(root->DirtyIsEmpty());
    leaf.host->SetDepth(100, true);
    leaf.host->SetPosition(RKFloatPoint(5, 5));
    EXPECT_TRUE(root->DirtyIsEmpty());
    // A move keeps the matrix and moves the offset; old and new areas are dirty.
    leaf.host->SetPosition(RKFloatPoint(20, 5));
    EXPECT_EQ(root->DirtySet().GetBounds(), RKRect(5, 5, 28, 13));
    // Show without invalidation reports nothing.
    root->RenderBuffer();
    leaf.host->Hide(false);
    leaf.host->Show(false);
    EXPECT_TRUE(root->DirtyIsEmpty());
    leaf.host->Hide(true);
    EXPECT_EQ(root->DirtySet().GetBounds(), RKRect(20, 5, 28, 13));

    // A root reports invalidations nowhere and keeps the identity chain.
    RKInterfacePtr<RKGfxDrawContextHost> lone;
    lone.Attach(new RKGfxDrawContextHost(session.Get()));
    lone->InvalidateDeviceRect(RKRect(0, 0, 5, 5));
    EXPECT_EQ(lone->GetTransformChain()->GetKindFlags(), 0u);
}

class Listener : public RKUnknown, public virtual IRKGfxTransformChangeNotify {
public:
    void OnTransformChanged(uint32_t c) override { last = c; }
    uint32_t last = 0;
};

TEST_F(DrawContextTreeTest, TransformListenerIsRemovedOnlyByItself)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto leaf = MakeLeaf(root.Get(), 0, 0, 4, 4);
    RKInterfacePtr<Listener> mine, other;
    mine.Attach(new Listener);
    other.Attach(new Listener);
    leaf.host->SetTransformChangeNotify(mine.Get());
    leaf.host->RemoveTransformChangeNotify(other.Get());
    leaf.host->SetPosition(RKFloatPoint(3, 0));
    EXPECT_EQ(mine->last, uint32_t(RKGfxTransform::kOffsetDiffers));
    leaf.host->RemoveTransformChangeNotify(mine.Get());
    mine->last = 0;
    leaf.host->SetPosition(RKFloatPoint(4, 0));
    EXPECT_EQ(mine->last, 0u);
}

TEST_F(DrawContextTreeTest, OpaqueFrontChildHidesTheBackOne)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto back = MakeLeaf(root.Get(), 0, 0, 20, 20);
    auto front = MakeLeaf(root.Get(), 0, 0, 20, 20, false, true);
    front.host->SetDepth(50, false);
    RKInterfacePtr<RKDIBSurface> target;
    target.Attach(new RKDIBSurface(nullptr, session.Get()));
    ASSERT_TRUE(target->CreateWithDepth(RKRect(0, 0, 20, 20), 32));
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 20, 20)), 255);
    root->Draw(target.Get(), request);
    EXPECT_EQ(back.client->draws, 0);
    ASSERT_EQ(front.client->draws, 1);
    EXPECT_EQ(front.client->requests[0].updateRegion, RKGfxRegion(RKRect(0, 0, 20, 20)));
    target->Close();
}

TEST_F(DrawContextTreeTest, TranslucentChildInFrontGetsTheOpaqueAreaAsLayerOne)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto back = MakeLeaf(root.Get(), 0, 0, 20, 20, false, true);
    auto front = MakeLeaf(root.Get(), 10, 0, 20, 20);
    front.host->SetDepth(50, false);
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 40, 20)), 255);
    RKInterfacePtr<RKDIBSurface> target;
    target.Attach(new RKDIBSurface(nullptr, session.Get()));
    ASSERT_TRUE(target->CreateWithDepth(RKRect(0, 0, 40, 20), 32));
    root->Draw(target.Get(), request);
    ASSERT_EQ(back.client->draws, 1);
    ASSERT_EQ(front.client->draws, 1);
    EXPECT_EQ(back.client->requests[0].updateRegion, RKGfxRegion(RKRect(0, 0, 20, 20)));
    EXPECT_TRUE(back.client->requests[0].layer1Region.IsEmpty());
    EXPECT_EQ(front.client->requests[0].updateRegion, RKGfxRegion(RKRect(10, 0, 30, 20)));
    EXPECT_EQ(front.client->requests[0].layer1Region, RKGfxRegion(RKRect(10, 0, 20, 20)));
    target->Close();
}

TEST_F(DrawContextTreeTest, OpacityOfDirectGroups)
{
    RKInterfacePtr<RKDIBSurface> target;
    target.Attach(new RKDIBSurface(nullptr, session.Get()));
    ASSERT_TRUE(target->CreateWithDepth(RKRect(0, 0, 20, 20), 32));
    RKGfxDrawRequest request(RKGfxRegion(RKRect(0, 0, 20, 20)), 255);
    auto root = MakeRoot(RKGfxGroupDirect);
    auto leaf = MakeLeaf(root.Get(), 0, 0, 20, 20);
    root->SetOpacity(0);
    root->Draw(target.Get(), request);
    EXPECT_EQ(leaf.client->draws, 0);
    root->SetOpacity(128);
    root->Update(0xFF);
    root->Draw(target.Get(), request);
    ASSERT_EQ(leaf.client->draws, 1);
    EXPECT_EQ(leaf.client->requests[0].opacity, 255);
    // An animated child makes the group draw through with its opacity.
    root->SetAnimationMode();
    leaf.client->flags = RKDrawStateDirect | RKDrawStateAppliesOpacity;
    leaf.host->SetChangedFlags(0xFF);
    root->Update(0xFF);
    root->Draw(target.Get(), request);
    ASSERT_EQ(leaf.client->draws, 2);
    EXPECT_EQ(leaf.client->requests[1].opacity, 128);
    root->ClearAnimationMode();
    target->Close();
}

TEST_F(DrawContextTreeTest, BufferedGroupPasses)
{
    RKRect size(0, 0, 50, 50);
    auto root = MakeRoot(RKGfxGroupBuffered, &size);
    auto a = MakeLeaf(root.Get(), 0, 0, 10, 10);
    auto b = MakeLeaf(root.Get(), 20, 20, 10, 10);
    root->RenderBuffer();
    ASSERT_TRUE(root->DirtyIsEmpty());
    EXPECT_EQ(a.client->draws, 1);

    // A throwing child does not stop the children in front of it.
    a.client->throwOnDraw = true;
    a.host->InvalidateDeviceRect(RKRect(0, 0, 30, 30));
    root->RenderBuffer();
    EXPECT_EQ(a.client->draws, 2);
    EXPECT_EQ(b.client->draws, 2);
    a.client->throwOnDraw = false;

    // A child with margins makes the redraw cover the whole buffer.
    b.client->margins = true;
    b.host->SetChangedFlags(0xFF);
    root->Update(0xFF);
    a.host->InvalidateDeviceRect(RKRect(0, 0, 2, 2));
    root->RenderBuffer();
    ASSERT_EQ(b.client->draws, 3);
    EXPECT_EQ(b.client->requests.back().updateRegion.GetBounds(), RKRect(0, 0, 50, 50));
    b.client->margins = false;
    b.host->SetChangedFlags(0xFF);
    root->Update(0xFF);

    // An update outside the buffer neither redraws nor copies.
    RKInterfacePtr<RKDIBSurface> target;
    target.Attach(new RKDIBSurface(nullptr, session.Get()));
    ASSERT_TRUE(target->CreateWithDepth(RKRect(0, 0, 200, 200), 32));
    a.host->InvalidateDeviceRect(RKRect(0, 0, 5, 5));
    int32_t before = a.client->draws;
    root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(100, 100, 120, 120)), 255));
    EXPECT_EQ(a.client->draws, before);
    EXPECT_EQ(root->DirtySet().GetBounds(), RKRect(0, 0, 5, 5));

    // Draw-through keeps the dirty set as it was.
    root->SetAnimationMode();
    root->Update(0xFF);
    ASSERT_TRUE(root->GetChildrenSummary() & 0x02);
    root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 50, 50)), 255));
    EXPECT_EQ(a.client->draws, before + 1);
    EXPECT_EQ(root->DirtySet().GetBounds(), RKRect(0, 0, 5, 5));
    root->ClearAnimationMode();
    target->Close();
}

TEST_F(DrawContextTreeTest, CoverageInFrontCutsInvalidations)
{
    RKRect size(0, 0, 50, 50);
    auto root = MakeRoot(RKGfxGroupBuffered, &size);
    auto back = MakeLeaf(root.Get(), 0, 0, 40, 40);
    auto front = MakeLeaf(root.Get(), 0, 0, 20, 40, false, true);
    front.host->SetDepth(50, false);
    root->RenderBuffer();
    ASSERT_TRUE(root->DirtyIsEmpty());
    back.host->InvalidateDeviceRect(RKRect(0, 0, 40, 40));
    EXPECT_EQ(root->DirtySet().GetBounds(), RKRect(20, 0, 40, 40));
    root->RenderBuffer();
    back.host->InvalidateDeviceRect(RKRect(0, 0, 10, 10));
    EXPECT_TRUE(root->DirtyIsEmpty());
}

// A child's invalidation loses what the opaque children above it cover,
// widened by the margins of those it passes: among many children, mostly
// apart, some hidden, some inset or with margins, the dirty area matches
// that count done region by region over every child above.
TEST_F(DrawContextTreeTest, InvalidationsAmongManyChildrenMatchAPlainCount)
{
    for (uint32_t seed : {3u, 60u, 1999u}) {
        std::mt19937 rng(seed);
        auto pick = [&rng](int32_t lo, int32_t hi) { return lo + int32_t(rng() % uint32_t(hi - lo + 1)); };
        RKRect size(0, 0, 200, 200);
        auto root = MakeRoot(RKGfxGroupBuffered, &size);
        std::vector<Leaf> leaves;
        for (int i = 0; i < 60; ++i) {
            const int32_t side = pick(0, 3) == 0 ? pick(40, 120) : pick(4, 20);
            Leaf leaf = MakeLeaf(root.Get(), float(pick(-10, 190)), float(pick(-10, 190)), side, side, false,
                                 pick(0, 2) != 0);
            leaf.client->coverageInset = pick(0, 3) == 0 ? pick(1, 3) : 0;
            leaf.client->margins = pick(0, 9) == 0;
            if (pick(0, 7) == 0)
                leaf.host->Hide(false);
            leaves.push_back(leaf);
        }
        root->RenderBuffer();
        const std::vector<IRKGfxDrawContext*> order = Order(root.Get());
        for (int step = 0; step < 80; ++step) {
            const size_t i = size_t(rng() % leaves.size());
            if (!leaves[i].host->IsVisible())
                continue;
            const int32_t x = pick(-20, 190), y = pick(-20, 190);
            const RKRect rect(x, y, x + pick(1, 60), y + pick(1, 60));
            root->RenderBuffer();
            ASSERT_TRUE(root->DirtyIsEmpty());
            leaves[i].host->InvalidateDeviceRect(rect);

            RKGfxRegion work(rect);
            bool above = false;
            for (IRKGfxDrawContext* c : order) {
                if (c == Ctx(leaves[i].host.Get())) {
                    above = true;
                    continue;
                }
                if (!above || work.IsEmpty())
                    continue;
                const Leaf& l = *std::find_if(leaves.begin(), leaves.end(),
                                              [c](const Leaf& k) { return Ctx(k.host.Get()) == c; });
                if (!l.host->IsVisible())
                    continue;
                if (l.client->opaque) {
                    RKRect b;
                    l.client->GetBounds(b);
                    const int32_t in = l.client->coverageInset;
                    work.Subtract(RKGfxRegion(RKRect(b.left + in, b.top + in, b.right - in, b.bottom - in)));
                }
                if (l.client->margins)
                    work.Inflate(2, 2, 2, 2);
            }
            RKGfxRectSet expected;
            expected.AddRegion(work);
            EXPECT_TRUE(root->DirtySet().ToRegion() == expected.ToRegion()) << "seed " << seed << " step " << step;
        }
    }
}

// Stands above a tree's root and keeps every region the root hands up.
class RegionRecorder : public RKUnknown, public virtual IRKGfxDrawContextParent {
public:
    void RemoveChild(IRKGfxDrawContext*) override {}
    void AddChild(IRKGfxDrawContext*) override {}
    void MoveChildAbove(IRKGfxDrawContext*, IRKGfxDrawContext*) override {}
    void MoveChildBelow(IRKGfxDrawContext*, IRKGfxDrawContext*) override {}
    void OnChildTransformChanged(IRKGfxDrawContext*) override {}
    void InvalidateFromChild(const RKGfxRegion& region, IRKGfxDrawContext*, bool) override { got.Union(region); }
    void RequestRecomposite(IRKGfxDrawContext*, bool) override {}
    bool GetClipRect(RKRect&) override { return false; }
    RKGfxRegion got;
};

RKGfxRegion RegionOf(const RKRect& r)
{
    RKGfxRegion region;
    if (!r.IsUnset() && !r.IsEmpty())
        region.UnionRect(r);
    return region;
}

// Every region a tree hands up, after moves, hides and shows (with and
// without invalidating), depth and order changes, removals, new children,
// changed looks and moved or hidden inner groups, settled or not, is what a
// plain walk over the states of every sibling above gives, each of which
// the walk has brought up to date.
TEST_F(DrawContextTreeTest, InvalidationsMatchAPlainWalkThroughMovesHidesOrderChangesAndRemovals)
{
    for (uint32_t seed : {5u, 98u, 2024u}) {
        std::mt19937 rng(seed);
        auto pick = [&rng](int32_t lo, int32_t hi) { return lo + int32_t(rng() % uint32_t(hi - lo + 1)); };
        RKInterfacePtr<RegionRecorder> top;
        top.Attach(new RegionRecorder);
        RKInterfacePtr<RKGfxDrawContextGroup> root;
        root.Attach(new RKGfxDrawContextGroup(top.Get(), session.Get()));
        closeLater.emplace_back(static_cast<IRKGfxDrawContext*>(root.Get()));
        std::vector<RKInterfacePtr<RKGfxDrawContextGroup>> inner;
        for (int k = 0; k < 3; ++k)
            inner.push_back(MakeGroup(root.Get(), RKGfxGroupDirect));
        struct Placed {
            Leaf leaf;
            RKGfxDrawContextGroup* group;
        };
        std::vector<Placed> leaves;
        auto add = [&] {
            RKGfxDrawContextGroup* g = pick(0, 3) == 0 ? inner[size_t(pick(0, 2))].Get() : root.Get();
            const int32_t side = pick(0, 4) == 0 ? pick(30, 90) : pick(3, 16);
            Leaf leaf = MakeLeaf(g, float(pick(-10, 190)), float(pick(-10, 190)), side, side + pick(0, 3), false,
                                 pick(0, 2) != 0);
            leaf.client->coverageInset = pick(0, 3) == 0 ? pick(1, 3) : 0;
            leaf.client->margins = pick(0, 11) == 0;
            if (pick(0, 4) == 0)
                leaf.host->SetDepth(int16_t(pick(99, 101)), pick(0, 1) != 0);
            leaves.push_back({leaf, g});
        };
        for (int i = 0; i < 70; ++i)
            add();

        auto plain = [&](RKGfxDrawContextGroup* g, IRKGfxDrawContext* child, RKGfxRegion work) {
            bool above = false;
            for (IRKGfxDrawContext* c : Order(g)) {
                if (c == child) {
                    above = true;
                    continue;
                }
                if (!above)
                    continue;
                const RKGfxDrawContextState* s = c->AccessDrawState(0);
                EXPECT_EQ(s->changedMask & (RKGfxChangeComposition | RKGfxChangeCoverage), 0u) << "seed " << seed;
                if (work.IsEmpty() || !s->IsDrawn())
                    continue;
                if (s->coverageKind == 0)
                    work.Subtract(s->coverage);
                if (s->hasMargins)
                    work.Inflate(s->marginLeft, s->marginTop, s->marginRight, s->marginBottom);
            }
            return work;
        };
        // What reaches the top when a child of g hands up a region.
        auto expected = [&](RKGfxDrawContextGroup* g, IRKGfxDrawContext* child, const RKGfxRegion& region,
                            bool force) {
            if (!child->IsVisible() && !force)
                return RKGfxRegion();
            if (g == root.Get())
                return plain(g, child, region);
            if (!g->IsVisible())
                return RKGfxRegion();
            RKGfxRegion left = plain(g, child, region);
            return left.IsEmpty() ? left : plain(root.Get(), static_cast<IRKGfxDrawContext*>(g), left);
        };

        for (int step = 0; step < 240; ++step) {
            top->got.SetEmpty();
            const size_t i = size_t(rng() % leaves.size());
            RKGfxDrawContextHost* host = leaves[i].leaf.host.Get();
            RKGfxDrawContextGroup* group = leaves[i].group;
            bool check = true;
            RKGfxRegion want;
            switch (pick(0, 10)) {
            case 0:
            case 1: {
                RKRect before, after;
                host->GetBounds(before);
                host->SetPosition(RKFloatPoint(float(pick(-20, 190)), float(pick(-20, 190))));
                host->GetBounds(after);
                RKGfxRegion r = RegionOf(before);
                r.Union(RegionOf(after));
                want = expected(group, Ctx(host), r, false);
                break;
            }
            case 2: {
                const bool invalidate = pick(0, 2) != 0;
                RKRect b;
                host->GetBounds(b);
                const bool hiding = host->IsVisible();
                if (hiding)
                    host->Hide(invalidate);
                else
                    host->Show(invalidate);
                if (invalidate)
                    want = expected(group, Ctx(host), RegionOf(b), hiding);
                break;
            }
            case 3:
                host->SetDepth(int16_t(pick(99, 101)), pick(0, 1) != 0);
                check = false;
                break;
            case 4: {
                const size_t j = size_t(rng() % leaves.size());
                if (leaves[j].group == group) {
                    if (pick(0, 1))
                        group->MoveChildAbove(Ctx(host), Ctx(leaves[j].leaf.host.Get()));
                    else
                        group->MoveChildBelow(Ctx(host), Ctx(leaves[j].leaf.host.Get()));
                }
                break;
            }
            case 5:
            case 10:
                host->Close();
                leaves.erase(leaves.begin() + std::ptrdiff_t(i));
                add();
                check = false;
                break;
            case 6: {
                PictureClient* client = leaves[i].leaf.client.Get();
                client->opaque = pick(0, 2) != 0;
                client->coverageInset = pick(0, 2) == 0 ? pick(1, 3) : 0;
                client->margins = pick(0, 7) == 0;
                client->flags = pick(0, 6) == 0 ? RKDrawStateExcluded : RKDrawStateDirect;
                client->width = pick(3, 60);
                host->SetChangedFlags(RKGfxChangeAll);
                break;
            }
            case 7: {
                RKGfxDrawContextGroup* g = inner[size_t(pick(0, 2))].Get();
                RKRect before, after;
                g->GetBounds(before);
                g->SetPosition(RKFloatPoint(float(pick(-30, 30)), float(pick(-30, 30))));
                g->GetBounds(after);
                RKGfxRegion r = RegionOf(before);
                r.Union(RegionOf(after));
                want = expected(root.Get(), static_cast<IRKGfxDrawContext*>(g), r, false);
                break;
            }
            default: {
                RKGfxDrawContextGroup* g = inner[size_t(pick(0, 2))].Get();
                if (g->IsVisible())
                    g->Hide(false);
                else
                    g->Show(false);
                break;
            }
            }
            if (check)
                ASSERT_TRUE(top->got == want) << "seed " << seed << " step " << step;
            if (pick(0, 2) == 0)
                root->Update(RKGfxChangeAll);

            // A rectangle handed up by a child of the root or of an inner
            // group, or by an inner group itself.
            top->got.SetEmpty();
            const int32_t x = pick(-20, 190), y = pick(-20, 190);
            const RKRect rect(x, y, x + pick(1, 70), y + pick(1, 70));
            if (pick(0, 4) == 0) {
                RKGfxDrawContextGroup* g = inner[size_t(pick(0, 2))].Get();
                g->InvalidateDeviceRect(rect);
                want = expected(root.Get(), static_cast<IRKGfxDrawContext*>(g), RegionOf(rect), false);
            } else {
                const Placed& q = leaves[size_t(rng() % leaves.size())];
                q.leaf.host->InvalidateDeviceRect(rect);
                want = expected(q.group, Ctx(q.leaf.host.Get()), RegionOf(rect), false);
            }
            ASSERT_TRUE(top->got == want) << "seed " << seed << " step " << step << " probe";
        }
        for (auto& g : inner)
            g->Close();
    }
}

// A group moved (its offset alone) tells its parent the old and the new
// area in one: the buffer drawn from what that leaves dirty equals one
// drawn again whole, move after move.
TEST_F(DrawContextTreeTest, AMovedGroupDrawsWhatAWholeRedrawDraws)
{
    std::mt19937 rng(98);
    auto pick = [&rng](int32_t lo, int32_t hi) { return lo + int32_t(rng() % uint32_t(hi - lo + 1)); };
    RKRect size(0, 0, 120, 120);
    auto root = MakeRoot(RKGfxGroupBuffered, &size);
    auto back = MakeLeaf(root.Get(), 0, 0, 120, 120, true, true, 5);
    std::vector<RKInterfacePtr<RKGfxDrawContextGroup>> groups;
    std::vector<Leaf> inside, front;
    for (int i = 0; i < 8; ++i) {
        groups.push_back(MakeGroup(root.Get(), RKGfxGroupDirect));
        inside.push_back(MakeLeaf(groups.back().Get(), 0, 0, pick(6, 20), pick(6, 20), true, i % 2 == 0, uint32_t(i + 20)));
        groups.back()->SetPosition(RKFloatPoint(float(pick(0, 100)), float(pick(0, 100))));
    }
    for (int i = 0; i < 4; ++i) {
        front.push_back(MakeLeaf(root.Get(), float(pick(0, 100)), float(pick(0, 100)), pick(10, 30), pick(10, 30), true,
                                 true, uint32_t(i + 40)));
        front.back().host->SetDepth(50, false);
    }
    auto pixels = [&] {
        RKInterfacePtr<IRKGfxSurface> surface;
        root->GetSurface(surface);
        std::vector<uint32_t> out;
        RKDibLockScope lock(surface.Get(), size, 1);
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t x = 0; x < 120; ++x)
                out.push_back(lock.GetBuffer()->GetPixel(x, y));
        return out;
    };
    root->RenderBuffer();
    for (int step = 0; step < 40; ++step) {
        RKInterfacePtr<RKGfxDrawContextGroup>& g = groups[size_t(rng() % groups.size())];
        ASSERT_TRUE(root->DirtyIsEmpty());
        g->SetPosition(RKFloatPoint(float(pick(0, 100)), float(pick(0, 100))));
        root->RenderBuffer();
        const std::vector<uint32_t> drawn = pixels();
        root->DirtySet().AddRect(size);
        root->RenderBuffer();
        EXPECT_TRUE(drawn == pixels()) << "step " << step;
    }
}

TEST_F(DrawContextTreeTest, ModesAndTheirNotifications)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto g = MakeGroup(root.Get(), RKGfxGroupDirectClipped);
    auto leaf = MakeLeaf(g.Get(), 0, 0, 4, 4);
    g->GetContentRect();
    g->RequestRecomposite(Ctx(leaf.host.Get()), true);
    // A clipped group ignores a child's request, not one without requester.
    RKRect probe;
    EXPECT_FALSE(root->GetClipRect(probe));
    g->Update(0xFF);
    g->GetBounds(probe);
    g->RequestRecomposite(nullptr, false);

    class Counting : public RKUnknown, public virtual IRKGfxTransformChangeNotify {
    public:
        void OnTransformChanged(uint32_t c) override { seen.push_back(c); }
        std::vector<uint32_t> seen;
    };
    RKInterfacePtr<Counting> listener;
    listener.Attach(new Counting);
    leaf.host->SetTransformChangeNotify(listener.Get());
    g->SetMode(RKGfxGroupTransformed);
    g->SetMode(RKGfxGroupBuffered);
    size_t afterSwitch = listener->seen.size();
    EXPECT_GE(afterSwitch, 2u);
    EXPECT_EQ(listener->seen.back(), 255u);
    g->SetMode(RKGfxGroupBufferedClipped);
    EXPECT_EQ(listener->seen.size(), afterSwitch);

    // The trace of a clear without a set, and the count stays at 0.
    std::vector<std::string> traces;
    RKSetTraceCapture([&](const std::string& t) { traces.push_back(t); });
    g->ClearAnimationMode();
    RKSetTraceCapture({});
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0], "rklib2/RKGfxLib2/RKGfxDrawContextGroup(2515): "
                         "RKGfxDrawContextGroup::ClearAnimationMode called when not set!!!\n");
    EXPECT_EQ(g->GetAnimationCount(), 0);

    // Only groups and hosts are made by the factory.
    RKInterfacePtr<IRKGfxDrawContext> made;
    EXPECT_FALSE(g->CreateChildContext(CLSID_RKDIBSurface, &made));
    EXPECT_TRUE(g->CreateChildContext(CLSID_RKGfxDrawContextHost, &made));
    EXPECT_EQ(Order(g.Get()).back(), made.Get());
    made->Close();
}

TEST_F(DrawContextTreeTest, ReplaceChildTakesTheNewChildFromItsOldParent)
{
    auto root = MakeRoot(RKGfxDrawContextGroup::kWhole > 0 ? RKGfxGroupDirect : 0);
    auto g1 = MakeGroup(root.Get(), RKGfxGroupDirect);
    auto g2 = MakeGroup(root.Get(), RKGfxGroupDirect);
    auto a = MakeLeaf(g1.Get(), 0, 0, 4, 4);
    auto b = MakeLeaf(g2.Get(), 0, 0, 4, 4);
    g1->ReplaceChild(Ctx(a.host.Get()), Ctx(b.host.Get()));
    EXPECT_EQ(Order(g1.Get()), (std::vector<IRKGfxDrawContext*>{Ctx(b.host.Get())}));
    EXPECT_TRUE(Order(g2.Get()).empty());
    RKInterfacePtr<IRKGfxDrawContextParent> parent;
    a.host->GetParent(parent);
    EXPECT_TRUE(parent.IsNull());
    b.host->GetParent(parent);
    EXPECT_EQ(parent.Get(), static_cast<IRKGfxDrawContextParent*>(g1.Get()));
}

TEST_F(DrawContextTreeTest, EveryChildIsListedOnceWhateverWayItCameIn)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto g1 = MakeGroup(root.Get(), RKGfxGroupDirect);
    auto g2 = MakeGroup(root.Get(), RKGfxGroupDirect);
    auto a = MakeLeaf(g1.Get(), 0, 0, 4, 4);
    auto b = MakeLeaf(g2.Get(), 0, 0, 4, 4);
    auto c = MakeLeaf(g1.Get(), 0, 0, 4, 4);
    IRKGfxDrawContext *ca = Ctx(a.host.Get()), *cb = Ctx(b.host.Get()), *cc = Ctx(c.host.Get());

    // Came in by replacement, then added again: still one entry, now in front.
    g1->ReplaceChild(ca, cb);
    g1->AddChild(cb);
    EXPECT_EQ(Order(g1.Get()), (std::vector<IRKGfxDrawContext*>{cc, cb}));
    g1->AddChildBehind(cb);
    EXPECT_EQ(Order(g1.Get()), (std::vector<IRKGfxDrawContext*>{cb, cc}));

    // Replaced out, then back in: once.
    g1->AddChild(ca);
    g1->AddChild(ca);
    EXPECT_EQ(Order(g1.Get()), (std::vector<IRKGfxDrawContext*>{cb, cc, ca}));

    // Removed and added again, twice over.
    for (int i = 0; i < 2; ++i) {
        g1->RemoveChild(cc);
        EXPECT_EQ(Order(g1.Get()), (std::vector<IRKGfxDrawContext*>{cb, ca}));
        g1->AddChild(cc);
        g1->AddChild(cc);
        EXPECT_EQ(Order(g1.Get()), (std::vector<IRKGfxDrawContext*>{cb, ca, cc}));
    }
    g1->RemoveChild(ca);
    g1->RemoveChild(cb);
    g1->RemoveChild(cc);
}

TEST_F(DrawContextTreeTest, HostPassesEverythingToItsClient)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto leaf = MakeLeaf(root.Get(), 0, 0, 4, 4);
    root->Update(0xFF);
    leaf.host->Update(0xFF);
    RKInterfacePtr<PictureClient> stranger;
    stranger.Attach(new PictureClient);
    leaf.host->RemoveClient(stranger.Get());
    EXPECT_EQ(leaf.host->State().changedMask, 0u);
    EXPECT_EQ(leaf.host->GetClient(), leaf.client.Get());

    // Queries the client answers go through the host; asking back does not loop.
    void* out = nullptr;
    EXPECT_TRUE(leaf.host->QueryInterface(PictureClient::kClientIid, &out));
    static_cast<IRKGfxDrawContextClient*>(out)->Release();
    leaf.client->askHostBack = true;
    EXPECT_FALSE(leaf.host->QueryInterface(PictureClient::kUnknownIid, &out));

    leaf.host->Close();
    EXPECT_EQ(leaf.client->detaches, 1);
    EXPECT_EQ(leaf.host->GetClient(), nullptr);
    leaf.host->Close();
    EXPECT_EQ(leaf.client->detaches, 1);
}

TEST_F(DrawContextTreeTest, LostBufferKeepsWhatItDidNotDraw)
{
    RKRect size(0, 0, 30, 30);
    auto root = MakeRoot(RKGfxGroupBuffered, &size);
    auto leaf = MakeLeaf(root.Get(), 0, 0, 30, 30);
    root->RenderBuffer();
    leaf.host->InvalidateDeviceRect(RKRect(0, 0, 10, 10));
    bool fail = true;
    leaf.client->onDraw = [&] {
        if (fail) {
            fail = false;
            throw RKDXSurfaceLostException(root->GetSurfacePointer());
        }
    };
    EXPECT_THROW(root->RenderBuffer(), RKDXSurfaceLostException);
    EXPECT_TRUE(root->IsRebuildMarked());
    EXPECT_TRUE(root->DirtySet().ToRegion().IntersectRectNotEmpty(RKRect(0, 0, 10, 10)));
    root->RenderBuffer();
    EXPECT_TRUE(root->DirtyIsEmpty());
}

TEST_F(DrawContextTreeTest, BufferedGroupWithoutSessionDrawsDirectly)
{
    RKInterfacePtr<RKGfxDrawContextGroup> root;
    root.Attach(new RKGfxDrawContextGroup(nullptr, nullptr));
    root->SetMode(RKGfxGroupBuffered);
    RKInterfacePtr<RKGfxDrawContextHost> host;
    host.Attach(new RKGfxDrawContextHost(root.Get(), nullptr));
    RKInterfacePtr<PictureClient> client;
    client.Attach(new PictureClient);
    client->host = host.Get();
    host->SetClient(client.Get());
    RKInterfacePtr<RKDIBSurface> target;
    target.Attach(new RKDIBSurface(nullptr, session.Get()));
    ASSERT_TRUE(target->CreateWithDepth(RKRect(0, 0, 20, 20), 32));
    root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 20, 20)), 255));
    EXPECT_EQ(client->draws, 1);
    root->Close();
    target->Close();
}

} // namespace

#include "rklib2/RKGfxLib2/RKGfxScreen.h"

namespace {

class ScreenTest : public TreeTest {};

TEST_F(ScreenTest, LostPrimaryIsRebuiltAndTheFrameComposedAgainBoundedly)
{
    RKInterfacePtr<RKGfxScreen> screen;
    screen.Attach(new RKGfxScreen(session.Get()));
    screen->EnterBufferedMode();
    RKInterfacePtr<TestSizeSource> size;
    size.Attach(new TestSizeSource(RKRect(0, 0, 40, 30)));
    screen->SetSizeSource(size.Get());
    auto leaf = MakeLeaf(screen.Get(), 0, 0, 40, 30);
    RKInterfacePtr<IRKGfxSurface> primary;
    screen->GetPrimarySurface(primary);
    ASSERT_TRUE(primary.IsValid());
    EXPECT_EQ(primary->GetRect(), RKRect(0, 0, 40, 30)); // no 32768-square store

    int32_t failures = 1;
    leaf.client->onDraw = [&] {
        if (failures-- > 0)
            throw RKDXSurfaceLostException(screen->GetSurfacePointer());
    };
    screen->Update(nullptr, false, false);
    EXPECT_EQ(leaf.client->draws, 2);
    RKInterfacePtr<IRKGfxSurface> rebuilt;
    screen->GetPrimarySurface(rebuilt);
    EXPECT_NE(rebuilt.Get(), primary.Get());
    EXPECT_TRUE(screen->DirtyIsEmpty());

    // An empty dirty set composes and presents nothing.
    screen->Update(nullptr, false, false);
    EXPECT_EQ(leaf.client->draws, 2);

    // A loss that keeps coming ends the frame after a few attempts.
    failures = 1000;
    leaf.host->InvalidateDeviceRect(RKRect(0, 0, 5, 5));
    EXPECT_THROW(screen->Update(nullptr, false, false), RKDXSurfaceLostException);
    EXPECT_EQ(leaf.client->draws, 2 + RKGfxScreen::kComposeAttempts);
    static_cast<IRKGfxScreen*>(screen.Get())->Close();
}

} // namespace

namespace {

TEST_F(DrawContextTreeTest, BackgroundCopiesComeFromTheNearestBufferedAncestor)
{
    RKRect size(0, 0, 40, 40);
    auto root = MakeRoot(RKGfxGroupBuffered, &size);
    auto back = MakeLeaf(root.Get(), 0, 0, 40, 40, true, true, 7);
    auto group = MakeGroup(root.Get(), RKGfxGroupBuffered);
    group->SetDepth(50, false);
    auto front = MakeLeaf(group.Get(), 10, 10, 10, 10, true, false, 9);
    auto far = MakeLeaf(group.Get(), 30, 30, 5, 5, true, false, 11);
    group->BeginBackgroundCopy();
    EXPECT_EQ(group->GetBackgroundCopies(), 1);
    EXPECT_EQ(root->GetBackgroundCopies(), 1);
    root->RenderBuffer();
    // Where the group's own children do not draw, its buffer holds the root's pixels.
    RKInterfacePtr<IRKGfxSurface> mine, theirs;
    group->GetSurface(mine);
    root->GetSurface(theirs);
    ASSERT_TRUE(mine && theirs);
    RKDibLockScope a(mine.Get(), RKRect(25, 25, 26, 26), 1);
    RKDibLockScope b(theirs.Get(), RKRect(25, 25, 26, 26), 1);
    ASSERT_TRUE(a.GetBuffer() && b.GetBuffer());
    RKDibLockScope pic(back.client->picture.Get(), back.client->picture->GetRect(), 1);
    EXPECT_EQ(a.GetBuffer()->GetPixel(25, 25), pic.GetBuffer()->GetPixel(25, 25));
    group->EndBackgroundCopy();
    EXPECT_EQ(root->GetBackgroundCopies(), 0);
}

TEST_F(DrawContextTreeTest, SizeSourceChangesReachTheBuffer)
{
    RKInterfacePtr<TestSizeSource> source;
    source.Attach(new TestSizeSource(RKRect(0, 0, 20, 20)));
    auto root = MakeRoot(RKGfxGroupBuffered);
    root->SetSizeSource(source.Get());
    ASSERT_EQ(source->listeners.size(), 1u);
    root->RenderBuffer();
    EXPECT_EQ(root->GetSurfacePointer()->GetRect(), RKRect(0, 0, 20, 20));
    source->area.SetRect(RKRect(0, 0, 50, 30));
    source->listeners[0]->OnObjectSizeChanged(source.Get());
    root->RenderBuffer();
    EXPECT_EQ(root->GetSurfacePointer()->GetRect(), RKRect(0, 0, 50, 30));
    // Switching the alpha fill off marks everything for redrawing.
    root->SetNoAlphaFill(true);
    EXPECT_EQ(root->DirtySet().GetBounds(), RKRect(-RKGfxDrawContextGroup::kWhole, -RKGfxDrawContextGroup::kWhole,
                                                   RKGfxDrawContextGroup::kWhole, RKGfxDrawContextGroup::kWhole));
    root->Close();
    EXPECT_TRUE(source->listeners.empty());
}

} // namespace


// Seeded piles of opaque and translucent children, some opaque ones covering
// less than their bounds, drawn through a complex update region: every child
// is asked to draw exactly its bounds within the update, less what the opaque
// children in front of it cover, and a child left nothing is not asked.
TEST_F(DrawContextTreeTest, EachChildDrawsWhatTheOpaqueOnesInFrontLeave)
{
    std::mt19937 rng(20261220);
    for (int round = 0; round < 40; ++round) {
        auto root = MakeRoot(RKGfxGroupDirect);
        const int count = 2 + int(rng() % 40);
        std::vector<Leaf> leaves;
        for (int i = 0; i < count; ++i) {
            const int32_t w = 4 + int32_t(rng() % 50), h = 4 + int32_t(rng() % 50);
            Leaf leaf = MakeLeaf(root.Get(), float(rng() % 110), float(rng() % 110), w, h, false, rng() % 3 != 0);
            if (leaf.client->opaque && rng() % 4 == 0)
                leaf.client->coverageInset = 1 + int32_t(rng() % 3);
            leaf.host->SetChangedFlags(0xFF);
            leaves.push_back(leaf);
        }
        RKGfxRegion update(RKRect(0, 0, 160, 160));
        if (round % 2) {
            update.SetEmpty();
            for (int k = 0; k < 3; ++k) {
                const int32_t x = int32_t(rng() % 120), y = int32_t(rng() % 120);
                update.UnionRect(RKRect(x, y, x + 10 + int32_t(rng() % 60), y + 10 + int32_t(rng() % 60)));
            }
            const int32_t x = int32_t(rng() % 120), y = int32_t(rng() % 120);
            update.SubtractRect(RKRect(x, y, x + 25, y + 25));
        }
        RKInterfacePtr<RKDIBSurface> target;
        target.Attach(new RKDIBSurface(nullptr, session.Get()));
        ASSERT_TRUE(target->CreateWithDepth(RKRect(0, 0, 160, 160), 32));
        root->Update(0xFF);
        root->Draw(target.Get(), RKGfxDrawRequest(update, 255));
        // Front to back: what the update still shows of each child.
        RKGfxRegion open = update;
        for (size_t i = leaves.size(); i-- > 0;) {
            PictureClient& c = *leaves[i].client.Get();
            RKRect bounds;
            c.GetBounds(bounds);
            RKGfxRegion want = open;
            want.ClipToRect(bounds);
            if (want.IsEmpty()) {
                EXPECT_EQ(c.draws, 0) << "round " << round << " child " << i;
            } else {
                ASSERT_EQ(c.draws, 1) << "round " << round << " child " << i;
                RKGfxRegion got = c.requests[0].updateRegion;
                RKGfxRegion extra = got, missing = want;
                extra.Subtract(want);
                missing.Subtract(got);
                EXPECT_TRUE(extra.IsEmpty() && missing.IsEmpty()) << "round " << round << " child " << i;
            }
            if (c.opaque)
                open.SubtractRect(RKRect(bounds.left + c.coverageInset, bounds.top + c.coverageInset,
                                         bounds.right - c.coverageInset, bounds.bottom - c.coverageInset));
        }
        target->Close();
    }
}

// A clipping group holding only groups counts its own area alone; a leaf
// that joins it and draws outside the clip counts again, and when it goes,
// or the group stops clipping, the count follows.
TEST_F(DrawContextTreeTest, AClippingGroupOfGroupsCountsALeafThatJoinsIt)
{
    const RKRect area(0, 0, 50, 50);
    auto root = MakeRoot(RKGfxGroupDirectClipped, &area);
    auto g1 = MakeGroup(root.Get(), RKGfxGroupDirect);
    auto g2 = MakeGroup(root.Get(), RKGfxGroupDirect);
    auto in1 = MakeLeaf(g1.Get(), 60, 10, 10, 10);
    auto in2 = MakeLeaf(g2.Get(), 10, 70, 5, 5);
    root->RequestRecomposite(nullptr, false);
    EXPECT_EQ(root->GetContentRect(), area);

    auto leaf = MakeLeaf(root.Get(), 100, 100, 10, 10);
    leaf.client->unclipped = 1;
    leaf.host->SetChangedFlags(RKGfxChangeAll);
    root->RequestRecomposite(nullptr, false);
    EXPECT_EQ(root->GetContentRect(), RKRect(0, 0, 110, 110));

    leaf.host->Close();
    root->RequestRecomposite(nullptr, false);
    EXPECT_EQ(root->GetContentRect(), area);

    root->SetMode(RKGfxGroupDirect);
    EXPECT_EQ(root->GetContentRect(), RKRect(0, 0, 70, 75));
    root->SetMode(RKGfxGroupDirectClipped);
    EXPECT_EQ(root->GetContentRect(), area);
    g1->Close();
    g2->Close();
}

// Seeded adds, closes, moves, reorders and size changes of leaves and of the
// groups' own areas in a three-level tree with a clipping group (which counts
// only its unclipped children into its content): after every few steps each
// group whose rectangles were due to be counted gets what a count of its area
// and all its children gives, and the children's above and below links follow
// the list.
TEST_F(DrawContextTreeTest, BoundsAndLinksMatchACountFromScratchAfterEveryChange)
{
    struct Branch {
        RKInterfacePtr<RKGfxDrawContextGroup> group;
        RKInterfacePtr<TestSizeSource> area;
        int parent = -1;
        std::vector<Leaf> leaves;
    };
    for (uint32_t seed : {7u, 19u, 2026u, 31337u}) {
        std::mt19937 rng(seed);
        auto pick = [&rng](int32_t lo, int32_t hi) { return lo + int32_t(rng() % uint32_t(hi - lo + 1)); };
        auto randomRect = [&] {
            const int32_t x = pick(-20, 90), y = pick(-20, 90);
            return RKRect(x, y, x + pick(1, 40), y + pick(1, 40));
        };
        const RKRect page(0, 0, 100, 100);
        std::vector<Branch> branches(4);
        branches[0].group = MakeRoot(RKGfxGroupDirect, &page);
        branches[0].area = sources.back();
        for (int b = 1; b < 4; ++b) {
            branches[b].parent = b == 3 ? 1 : 0;
            branches[b].group =
                MakeGroup(branches[branches[b].parent].group.Get(), b == 1 ? RKGfxGroupDirectClipped : RKGfxGroupDirect);
            if (b != 2) {
                branches[b].area.Attach(new TestSizeSource(randomRect()));
                branches[b].group->SetSizeSource(branches[b].area.Get());
            }
        }
        auto clipping = [](int b) { return b == 1; };
        std::function<RKRect(int)> expected = [&](int b) {
            RKRect r;
            r.SetInvalid();
            auto grow = [&r](const RKRect& by) {
                if (by.IsUnset())
                    return;
                if (r.IsUnset())
                    r = by;
                else
                    r.Union(by);
            };
            if (branches[b].area)
                grow(branches[b].area->area.GetOuterRect());
            for (Leaf& leaf : branches[b].leaves) {
                RKRect lb;
                leaf.client->GetBounds(lb);
                if (!clipping(b) || leaf.client->unclipped)
                    grow(lb);
            }
            for (int c = 1; c < 4; ++c)
                if (branches[c].parent == b && !clipping(b))
                    grow(expected(c));
            return r;
        };
        // A clipping group counts its children's own changes only when its
        // rectangles are next counted: a size change coming up from the group
        // inside it makes them counted.
        auto settle = [&](int b) {
            if (clipping(b))
                branches[3].area->Resize(branches[3].area->area.GetOuterRect());
        };
        auto anyLeaf = [&](int& b, size_t& i) {
            b = pick(0, 3);
            if (branches[b].leaves.empty())
                return false;
            i = size_t(rng() % branches[b].leaves.size());
            return true;
        };
        for (int step = 0; step < 400; ++step) {
            int b;
            size_t i;
            switch (rng() % 7) {
            case 0:
            case 1: {
                b = pick(0, 3);
                RKRect r = randomRect();
                Leaf leaf = MakeLeaf(branches[b].group.Get(), float(r.left), float(r.top), r.Width(), r.Height());
                leaf.client->unclipped = int32_t(rng() % 2);
                branches[b].leaves.push_back(leaf);
                break;
            }
            case 2:
                if (anyLeaf(b, i)) {
                    branches[b].leaves[i].host->Close();
                    branches[b].leaves.erase(branches[b].leaves.begin() + std::ptrdiff_t(i));
                }
                break;
            case 3:
                if (anyLeaf(b, i)) {
                    branches[b].leaves[i].host->SetPosition(RKFloatPoint(float(pick(-20, 90)), float(pick(-20, 90))));
                    settle(b);
                }
                break;
            case 4:
                if (anyLeaf(b, i)) {
                    Leaf& leaf = branches[b].leaves[i];
                    leaf.client->width = pick(1, 40);
                    leaf.client->height = pick(1, 40);
                    branches[b].group->RequestRecomposite(Ctx(leaf.host.Get()), true);
                    settle(b);
                }
                break;
            case 5:
                b = pick(0, 3);
                if (branches[b].area)
                    branches[b].area->Resize(randomRect());
                break;
            case 6: {
                size_t j;
                if (anyLeaf(b, i) && !branches[b].leaves.empty()) {
                    j = size_t(rng() % branches[b].leaves.size());
                    IRKGfxDrawContext* one = Ctx(branches[b].leaves[i].host.Get());
                    IRKGfxDrawContext* other = Ctx(branches[b].leaves[j].host.Get());
                    if (rng() % 2)
                        branches[b].group->MoveChildAbove(one, other);
                    else
                        branches[b].group->MoveChildBelow(one, other);
                }
                break;
            }
            }
            if (rng() % 3 != 0)
                continue;
            for (int k = 3; k >= 0; --k) {
                RKGfxDrawContextGroup* g = branches[k].group.Get();
                const bool due = g->AreRectsStale();
                const RKRect content = g->GetContentRect(), clip = g->GetClipRectangle();
                g->RequestRecomposite(nullptr, false);
                const RKRect want = g->GetContentRect();
                if (due) {
                    ASSERT_EQ(content, want) << "seed " << seed << " step " << step << " group " << k;
                    ASSERT_EQ(clip, g->GetClipRectangle()) << "seed " << seed << " step " << step << " group " << k;
                }
                // Counted from scratch, the rectangles are the model's.
                ASSERT_EQ(want, expected(k)) << "seed " << seed << " step " << step << " group " << k;
                g->Update(RKGfxChangeBounds);
                std::vector<IRKGfxDrawContext*> order = Order(g);
                ASSERT_EQ(order.size(), branches[k].leaves.size() + size_t(k == 0 ? 2 : k == 1 ? 1 : 0));
                for (size_t n = 0; n < order.size(); ++n) {
                    RKGfxDrawContextState* s = order[n]->AccessDrawState(0);
                    ASSERT_EQ(s->below, n ? order[n - 1]->AccessDrawState(0) : nullptr) << "seed " << seed << " step " << step;
                    ASSERT_EQ(s->above, n + 1 < order.size() ? order[n + 1]->AccessDrawState(0) : nullptr)
                        << "seed " << seed << " step " << step;
                }
            }
        }
        for (int b = 3; b > 0; --b)
            branches[b].group->Close();
    }
}

// Two trees built and edited alike, one drawing through the index of each
// group and one walking every child: after every edit and redraw each leaf
// was asked for the same regions, layers and opacity, and each buffered
// group's whole buffer (a turned one's too) holds the same pixels and alpha,
// through moves, hides, depth and order changes, removals, new leaves,
// changed looks (opaque, translucent, margins, alpha flags, animated,
// excluded), moved or hidden inner groups, groups taking an area or an
// opacity.
TEST_F(DrawContextTreeTest, DrawListsMatchAPlainWalkThroughEdits)
{
    constexpr int32_t kSide = 160;
    struct World {
        RKInterfacePtr<RKGfxDrawContextGroup> root;
        std::vector<RKInterfacePtr<RKGfxDrawContextGroup>> inner;
        std::vector<std::pair<Leaf, size_t>> leaves; // leaf, its group (0 the root)
        RKGfxDrawContextGroup* Group(size_t g) { return g == 0 ? root.Get() : inner[g - 1].Get(); }
    };
    // A group's whole buffer: its rectangle, then every pixel's alpha and
    // colour weighed by it (where nothing was drawn the colour is whatever
    // the buffer held). Rows and columns are addressed as the buffer's own
    // coordinates, which start at its rectangle's corner, not at 0.
    auto pixels = [](RKGfxDrawContextGroup* group) {
        std::vector<uint32_t> out;
        RKInterfacePtr<IRKGfxSurface> surface;
        group->GetSurface(surface);
        auto* dib = dynamic_cast<RKDIBSurface*>(surface.Get());
        if (!dib)
            return out;
        RKInterfacePtr<IRKAlphaSurface> plane;
        dib->GetAlphaPlane(plane);
        const RKRect r = dib->GetRect();
        EXPECT_EQ(plane->GetRect(), r);
        RKDibLockScope lock(dib, r, 1);
        RKGfxSurfaceLock alpha(plane.Get(), r, 1, 0);
        out = {uint32_t(r.left), uint32_t(r.top), uint32_t(r.right), uint32_t(r.bottom)};
        out.reserve(out.size() + size_t(r.Width()) * size_t(r.Height()));
        for (int32_t y = r.top; y < r.bottom; ++y) {
            const uint8_t* colour = lock.GetBuffer()->GetPixelAddress(r.left, y);
            const uint8_t* alphas = alpha.GetBits()->GetPixelAddress(r.left, y);
            for (int32_t x = 0; x < r.Width(); ++x) {
                uint32_t v;
                std::memcpy(&v, colour + 4 * x, 4);
                const uint32_t a = alphas[x];
                const uint32_t r8 = ((v & 255) * a + 127) / 255, g8 = ((v >> 8 & 255) * a + 127) / 255,
                               b8 = ((v >> 16 & 255) * a + 127) / 255;
                out.push_back(a << 24 | b8 << 16 | g8 << 8 | r8);
            }
        }
        return out;
    };
    for (uint32_t seed : {7u, 98u, 2025u, 4242u, 31337u}) {
        std::mt19937 rng(seed);
        auto pick = [&rng](int32_t lo, int32_t hi) { return lo + int32_t(rng() % uint32_t(hi - lo + 1)); };
        World worlds[2];
        const RKRect size(0, 0, kSide, kSide);
        for (int w = 0; w < 2; ++w) {
            worlds[w].root = MakeRoot(RKGfxGroupBuffered, &size);
            worlds[w].inner.push_back(MakeGroup(worlds[w].root.Get(), RKGfxGroupDirect));
            worlds[w].inner.push_back(MakeGroup(worlds[w].root.Get(), RKGfxGroupBuffered));
            worlds[w].inner.push_back(MakeGroup(worlds[w].root.Get(), RKGfxGroupDirect));
            // A turned buffered group with an area of its own.
            RKInterfacePtr<TestSizeSource> area;
            area.Attach(new TestSizeSource(RKRect(10, 10, 90, 80)));
            sources.push_back(area);
            worlds[w].inner[1]->SetSizeSource(area.Get());
            RKGfxTransform turn;
            turn.Rotate(0.0f, 0.0f, 0.3f, false);
            worlds[w].inner[1]->SetTransform(turn);
        }
        auto eachGroup = [&](World& world, const std::function<void(RKGfxDrawContextGroup*)>& f) {
            f(world.root.Get());
            for (auto& g : world.inner)
                f(g.Get());
        };
        eachGroup(worlds[1], [](RKGfxDrawContextGroup* g) { g->SetPlainDrawWalk(true); });
        uint32_t made = 0;
        auto add = [&] {
            const size_t g = pick(0, 3) == 0 ? size_t(pick(1, 3)) : 0;
            const int32_t side = pick(0, 5) == 0 ? pick(30, 90) : pick(3, 18);
            const int32_t x = pick(-10, kSide), y = pick(-10, kSide), h = side + pick(0, 3);
            const bool solid = pick(0, 2) != 0;
            const int32_t inset = pick(0, 3) == 0 ? pick(1, 3) : 0;
            const bool margins = pick(0, 11) == 0;
            const int16_t depth = pick(0, 4) == 0 ? int16_t(pick(99, 101)) : int16_t(0);
            ++made;
            for (World& world : worlds) {
                Leaf leaf = MakeLeaf(world.Group(g), float(x), float(y), side, h, true, solid, seed * 1000 + made);
                leaf.client->coverageInset = inset;
                leaf.client->margins = margins;
                if (depth)
                    leaf.host->SetDepth(depth, true);
                world.leaves.push_back({leaf, g});
            }
        };
        for (int i = 0; i < 60; ++i)
            add();

        for (int step = 0; step < 300; ++step) {
            const size_t i = size_t(rng() % worlds[0].leaves.size());
            const int op = pick(0, 12);
            const int32_t a = pick(-20, kSide), b = pick(-20, kSide), c = pick(0, 6), d = pick(3, 60);
            const size_t j = size_t(rng() % worlds[0].leaves.size());
            const size_t g = size_t(pick(0, 2));
            bool replace = false;
            for (World& world : worlds) {
                RKGfxDrawContextHost* host = world.leaves[i].first.host.Get();
                PictureClient* client = world.leaves[i].first.client.Get();
                RKGfxDrawContextGroup* group = world.Group(world.leaves[i].second);
                switch (op) {
                case 0:
                case 1:
                    host->SetPosition(RKFloatPoint(float(a), float(b)));
                    break;
                case 2:
                    if (host->IsVisible())
                        host->Hide(c != 0);
                    else
                        host->Show(c != 0);
                    break;
                case 3:
                    host->SetDepth(int16_t(99 + c % 3), c % 2 != 0);
                    break;
                case 4:
                    if (world.leaves[j].second == world.leaves[i].second) {
                        if (c % 2)
                            group->MoveChildAbove(Ctx(host), Ctx(world.leaves[j].first.host.Get()));
                        else
                            group->MoveChildBelow(Ctx(host), Ctx(world.leaves[j].first.host.Get()));
                        group->InvalidateDeviceRect(RKRect(0, 0, kSide, kSide));
                    }
                    break;
                case 5:
                    host->Close();
                    replace = true;
                    break;
                case 6: {
                    static const uint32_t kFlags[] = {
                        RKDrawStateDirect,
                        RKDrawStateDirect | RKDrawStateAnimated | RKDrawStateAppliesOpacity,
                        RKDrawStateExcluded,
                        RKDrawStateDirect | RKDrawStateNeedsAlphaFill,
                        RKDrawStateCoversAlpha,
                        RKDrawStateDirect | RKDrawStateNeedsBuffer,
                        0};
                    RKRect before;
                    host->GetBounds(before);
                    client->opaque = c < 4;
                    client->coverageInset = c % 3 == 0 ? 1 : 0;
                    client->margins = c == 6 && d % 4 == 0;
                    client->flags = kFlags[c];
                    client->passThrough = d % 2;
                    client->width = std::min(d, client->picture ? client->picture->GetRect().Width() : d);
                    host->SetChangedFlags(RKGfxChangeAll);
                    RKRect after;
                    host->GetBounds(after);
                    host->InvalidateDeviceRect(before);
                    host->InvalidateDeviceRect(after);
                    break;
                }
                case 7:
                    world.inner[g]->SetPosition(RKFloatPoint(float(a / 4), float(b / 4)));
                    break;
                case 8:
                    if (world.inner[g]->IsVisible())
                        world.inner[g]->Hide(c != 0);
                    else
                        world.inner[g]->Show(c != 0);
                    break;
                case 10:
                    // Its children drawn through with its opacity, where one
                    // alone draws and applies it.
                    world.inner[g]->SetOpacity(c % 2 ? uint8_t(128) : uint8_t(255));
                    break;
                case 9:
                    // A direct group takes an area of its own (or another one).
                    if (g != 1) {
                        RKInterfacePtr<TestSizeSource> area;
                        area.Attach(new TestSizeSource(RKRect(a, b, a + d, b + d / 2 + 1)));
                        sources.push_back(area);
                        world.inner[g]->SetSizeSource(area.Get());
                    }
                    break;
                default:
                    break;
                }
            }
            if (replace) {
                for (World& world : worlds)
                    world.leaves.erase(world.leaves.begin() + std::ptrdiff_t(i));
                add();
            }
            // Some redraws also take a rectangle no change marked, or a strip
            // one pixel wide along an edge of a leaf, inside it.
            const int extra = pick(0, 5);
            RKRect more(a, b, a + d, b + d);
            if (extra >= 3) {
                RKRect e;
                worlds[0].leaves[j].first.host->GetBounds(e);
                if (extra == 3)
                    more = RKRect(e.right - 1, e.top, e.right, e.bottom);
                else if (extra == 4)
                    more = RKRect(e.left, e.bottom - 1, e.right, e.bottom);
                else
                    more = RKRect(e.left, e.top, e.left + 1, e.bottom);
            }
            for (World& world : worlds) {
                if (extra >= 2)
                    world.root->DirtySet().AddRect(more);
                world.root->RenderBuffer();
            }
            for (size_t k = 0; k < worlds[0].leaves.size(); ++k) {
                auto& mine = worlds[0].leaves[k].first.client->requests;
                auto& plain = worlds[1].leaves[k].first.client->requests;
                ASSERT_EQ(mine.size(), plain.size()) << "seed " << seed << " step " << step << " leaf " << k;
                for (size_t r = 0; r < mine.size(); ++r) {
                    ASSERT_TRUE(mine[r].updateRegion == plain[r].updateRegion &&
                                mine[r].layer1Region == plain[r].layer1Region &&
                                mine[r].layer2Region == plain[r].layer2Region && mine[r].opacity == plain[r].opacity)
                        << "seed " << seed << " step " << step << " leaf " << k;
                }
                mine.clear();
                plain.clear();
            }
            for (size_t k = 0; k < 4; ++k)
                ASSERT_TRUE(pixels(worlds[0].Group(k)) == pixels(worlds[1].Group(k)))
                    << "seed " << seed << " step " << step << " group " << k;
            // Each group's summary of its children, brought up to date.
            for (size_t k = 0; k < 4; ++k) {
                const RKGfxDrawContextState* mine = worlds[0].Group(k)->AccessDrawState(RKGfxChangeAll);
                const RKGfxDrawContextState* plain = worlds[1].Group(k)->AccessDrawState(RKGfxChangeAll);
                ASSERT_TRUE(mine->flags == plain->flags && mine->coverage == plain->coverage &&
                            worlds[0].Group(k)->GetChildrenSummary() == worlds[1].Group(k)->GetChildrenSummary())
                    << "seed " << seed << " step " << step << " group " << k;
            }
        }
        for (World& world : worlds)
            for (auto& g : world.inner)
                g->Close();
    }
}
