// The jigsaw block: every order visits each piece once (the sweeps and
// spirals against the model's walks, the random order against the model's
// generator), the pieces fit into the whole area with no gap or overlap,
// tabs stick out of the cells, the carved pieces against a model of their
// stencils, the mended grids, and frames.
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKJigsawTransitionBlock.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKUtil2/RKRand.h"
#include "transitions/RKJigsawTransitionBlock.h"
#include "transitions/tests/TransitionModelRunner.h"
#include "transitions/tests/TransitionTreeTest.h"

namespace {

class Jigsaw : public TransitionTreeTest {
protected:
    RKInterfacePtr<RKJigsawTransitionBlock> Make(int32_t columns, int32_t rows, int32_t order, int32_t start = 0,
                                                 int32_t end = 1000)
    {
        RKInterfacePtr<IRKJigsawTransitionBlock> block;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKJigsawTransitionBlock, IID_IRKJigsawTransitionBlock, block));
        RKInterfacePtr<IRKTransitionBlock> base;
        EXPECT_TRUE(block.QueryInto(IID_IRKTransitionBlock, base));
        base->SetArea(RKRect(0, 0, 1000, 1000));
        base->SetStart(start);
        base->SetEnd(end);
        block->SetOrder(&order);
        block->SetGrid(columns, rows);
        return RKInterfacePtr<RKJigsawTransitionBlock>(dynamic_cast<RKJigsawTransitionBlock*>(base.Get()));
    }
    RKInterfacePtr<IRKTransitionSession> Start(IRKTransitionBlock* b, const RKRect& area, int32_t kind = 1,
                                               IRKGfxDrawContextGroup* group = nullptr, IRKGfxSurface* old = nullptr)
    {
        auto s = MakeSession();
        s->AddBlock(b);
        s->Start(group, old, 1000, kind, nullptr, -1, &area, true, false, 1);
        return s;
    }
    RKInterfacePtr<IRKAlphaSurface> Plane(const RKRect& r)
    {
        RKInterfacePtr<IRKAlphaSurface> p;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKDIBAlphaSurface, IID_IRKAlphaSurface, p));
        EXPECT_TRUE(p->InitFilled(r, 0));
        return p;
    }
};

std::string OrderText(RKJigsawTransitionBlock* b, int32_t columns, bool pairs)
{
    std::ostringstream o;
    bool first = true;
    for (int32_t i : b->GetRevealOrder()) {
        o << (first ? "" : " ");
        if (pairs)
            o << i % columns << "," << i / columns;
        else
            o << i;
        first = false;
    }
    return o.str();
}

} // namespace

TEST_F(Jigsaw, EveryOrderVisitsEachPieceOnceAsTheModelSays)
{
    struct Grid {
        int32_t columns, rows;
    } grids[] = {{1, 1}, {4, 3}, {3, 4}, {5, 3}, {1, 6}, {6, 1}, {7, 5}, {2, 2}};
    std::vector<std::string> commands;
    for (const Grid& g : grids)
        for (int32_t order = 0; order <= 10; ++order)
            commands.push_back(order == 10 ? "jigsaw 77 " + std::to_string(g.columns) + " " + std::to_string(g.rows)
                                           : "order " + std::to_string(g.columns) + " " + std::to_string(g.rows) +
                                                 " " + std::to_string(order));
    const auto model = RunTransitionModel(commands);
    if (model.size() != commands.size())
        GTEST_SKIP() << "no python3 model";
    size_t k = 0;
    for (const Grid& g : grids)
        for (int32_t order = 0; order <= 10; ++order) {
            auto b = Make(g.columns, g.rows, order);
            RKSRand(77);
            auto s = Start(b.Get(), RKRect(0, 0, 8 * g.columns, 6 * g.rows));
            b->Update(500);
            EXPECT_EQ(int32_t(b->GetRevealOrder().size()), g.columns * g.rows / 2); // half, rounded down
            b->Update(1000);
            EXPECT_EQ(OrderText(b.Get(), g.columns, order != 10), model[k])
                << g.columns << " x " << g.rows << " order " << order;
            std::vector<int32_t> seen(b->GetRevealOrder());
            std::sort(seen.begin(), seen.end());
            EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
            EXPECT_EQ(int32_t(seen.size()), g.columns * g.rows);
            ++k;
            EXPECT_TRUE(b->Update(1100));
            EXPECT_FALSE(b->Update(1200));
            s->End();
        }
    // The worked walks of a 4 x 3 grid.
    EXPECT_EQ(model[1 * 11 + 7], "0,0 0,1 1,0 2,0 1,1 0,2 1,2 2,1 3,0 3,1 2,2 3,2");
    EXPECT_EQ(model[1 * 11 + 9], "2,1 1,1 1,0 2,0 3,0 3,1 3,2 2,2 1,2 0,2 0,1 0,0");
}

TEST_F(Jigsaw, PiecesFitIntoTheAreaWithTabs)
{
    struct Case {
        RKRect area;
        int32_t columns, rows;
    } cases[] = {{RKRect(0, 0, 101, 60), 10, 3}, {RKRect(7, 5, 87, 65), 4, 4}, {RKRect(0, 0, 40, 30), 1, 1},
                 {RKRect(3, 0, 123, 41), 6, 2}};
    for (const Case& c : cases) {
        auto b = Make(c.columns, c.rows, 6);
        auto s = Start(b.Get(), c.area);
        if (c.columns == 10)
            EXPECT_EQ(b->GetPieceWidth(), 12); // 101 / 10 rounded up, made even
        // Each piece alone over a plane with room for its margins; the
        // counts over the area must all be 1.
        const RKRect room(c.area.left - 2 * b->GetPieceWidth(), c.area.top - 2 * b->GetPieceHeight(),
                          c.area.right + 4 * b->GetPieceWidth(), c.area.bottom + 4 * b->GetPieceHeight());
        std::vector<int32_t> count(size_t(c.area.Width() * c.area.Height()), 0);
        int32_t tabbed = 0;
        for (int32_t r = 0; r < c.rows; ++r)
            for (int32_t col = 0; col < c.columns; ++col) {
                auto plane = Plane(room);
                b->DrawPiece(col, r, plane.Get());
                RKGfxSurfaceLock lock(plane.Get(), room, 1, 0);
                ASSERT_TRUE(lock.GetBits());
                const RKRect cell(c.area.left + col * b->GetPieceWidth(), c.area.top + r * b->GetPieceHeight(),
                                  c.area.left + (col + 1) * b->GetPieceWidth(),
                                  c.area.top + (r + 1) * b->GetPieceHeight());
                int32_t outsideCell = 0;
                for (int32_t y = c.area.top; y < c.area.bottom; ++y)
                    for (int32_t x = c.area.left; x < c.area.right; ++x) {
                        const uint8_t v = *lock.GetBits()->GetPixelAddress(x, y);
                        ASSERT_TRUE(v == 0 || v == 255);
                        if (v) {
                            ++count[size_t((y - c.area.top) * c.area.Width() + (x - c.area.left))];
                            outsideCell += !cell.Contains(RKPoint(x, y));
                        }
                    }
                tabbed += outsideCell > 0;
            }
        // No gap anywhere; two pieces share a pixel only beside a point
        // where four cells meet, at the tab curves' end pixels.
        int32_t wrong = 0;
        for (int32_t y = 0; y < c.area.Height(); ++y)
            for (int32_t x = 0; x < c.area.Width(); ++x) {
                const int32_t n = count[size_t(y * c.area.Width() + x)];
                const int32_t px = x % b->GetPieceWidth(), py = y % b->GetPieceHeight();
                const bool corner = (px == 0 || px == b->GetPieceWidth() - 1) &&
                                    (py == 0 || py == b->GetPieceHeight() - 1);
                wrong += n == 0 || (n > 1 && !(corner && n == 2));
            }
        EXPECT_EQ(wrong, 0) << c.columns << " x " << c.rows;
        if (c.columns * c.rows > 1)
            EXPECT_GT(tabbed, 0); // some piece reaches into a neighbour
        s->End();
    }
}

TEST_F(Jigsaw, MendedGridsAndSpans)
{
    // No pieces, too many, unknown orders (as order 6) and no span.
    for (auto [columns, rows] : {std::pair{0, 3}, {-2, 5}, {4, 0}, {2000, 1000}}) {
        auto b = Make(columns, rows, 3);
        auto s = Start(b.Get(), RKRect(0, 0, 50, 50));
        b->Update(1000);
        EXPECT_EQ(b->GetPieceCount(), 0);
        EXPECT_TRUE(b->GetRevealOrder().empty());
        s->End();
    }
    auto u = Make(3, 2, 42);
    auto su = Start(u.Get(), RKRect(0, 0, 30, 20));
    u->Update(1000);
    EXPECT_EQ(OrderText(u.Get(), 3, true), "0,0 0,1 1,1 1,0 2,0 2,1");
    su->End();
    auto z = Make(3, 2, 0, 400, 400);
    auto sz = Start(z.Get(), RKRect(0, 0, 30, 20));
    EXPECT_FALSE(z->Update(400));
    EXPECT_TRUE(z->GetRevealOrder().empty());
    sz->End();
}

// An area placed far past the rectangle (per-mille edges beyond 0..1000):
// the mask covers only the part inside the rectangle, every piece is still
// revealed in turn, and the mask there is what the whole area's pieces give.
TEST_F(Jigsaw, AnAreaPastTheRectangleWorksOnThePartThatShows)
{
    RKInterfacePtr<IRKJigsawTransitionBlock> block;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKJigsawTransitionBlock, IID_IRKJigsawTransitionBlock, block));
    RKInterfacePtr<IRKTransitionBlock> base;
    ASSERT_TRUE(block.QueryInto(IID_IRKTransitionBlock, base));
    base->SetArea(RKRect(-4000, -3000, 5000, 4000));
    base->SetStart(0);
    base->SetEnd(1000);
    const int32_t order = 0;
    block->SetOrder(&order);
    block->SetGrid(9, 7);
    auto* b = dynamic_cast<RKJigsawTransitionBlock*>(base.Get());
    const RKRect rect(10, 20, 40, 40);
    auto s = Start(b, rect);
    ASSERT_TRUE(b->GetMask());
    EXPECT_EQ(b->GetMaskRect(), rect);
    EXPECT_EQ(b->GetMask()->GetRect(), rect);
    // The model: the pieces revealed so far over a plane of the whole area.
    const RKRect area(10 - 4 * 30, 20 - 3 * 20, 10 + 5 * 30, 20 + 4 * 20);
    int32_t shownSome = 0, hiddenSome = 0;
    for (uint32_t t : {250u, 480u, 500u, 520u, 1000u}) {
        b->Update(t);
        auto whole = Plane(area);
        for (int32_t i : b->GetRevealOrder())
            b->DrawPiece(i % 9, i / 9, whole.Get());
        int32_t wrong = 0, shown = 0;
        for (int32_t y = rect.top; y < rect.bottom; ++y)
            for (int32_t x = rect.left; x < rect.right; ++x) {
                const uint8_t v = whole->GetAlphaAt(RKPoint(x, y));
                wrong += b->GetMask()->GetAlphaAt(RKPoint(x, y)) != v;
                shown += v == 255;
            }
        EXPECT_EQ(wrong, 0) << t;
        shownSome += shown > 0 && shown < rect.Width() * rect.Height();
        hiddenSome += shown == 0;
    }
    EXPECT_EQ(b->GetRevealOrder().size(), 63u);
    EXPECT_GT(shownSome + hiddenSome, 0); // some time shows the rectangle partly revealed or not at all
    s->End();
}

// Pieces of hundreds of millions of pixels (an area placed far past the
// rectangle) are revealed with straight edges, without piece-sized
// surfaces: each pixel of the rectangle belongs to the one piece whose cell
// holds it, and the pieces fill the mask in their order.
TEST_F(Jigsaw, HugePiecesAreRevealedWithStraightEdges)
{
    const RKRect rect(0, 0, 100, 80);
    // Cells of 20,000 x 16,000 meeting at (50, 40).
    auto b = Make(2, 2, 0);
    b->SetArea(RKRect(-199500, -199500, 200500, 200500));
    auto s = Start(b.Get(), rect);
    ASSERT_EQ(b->GetPieceCount(), 4);
    EXPECT_EQ(b->GetPieceWidth(), 20000);
    EXPECT_EQ(b->GetPieceHeight(), 16000);
    ASSERT_TRUE(b->GetMask());
    EXPECT_EQ(b->GetMask()->GetRect(), rect);
    int32_t wrong = 0;
    for (int32_t r = 0; r < 2; ++r)
        for (int32_t c = 0; c < 2; ++c) {
            auto plane = Plane(rect);
            b->DrawPiece(c, r, plane.Get());
            for (int32_t y = rect.top; y < rect.bottom; ++y)
                for (int32_t x = rect.left; x < rect.right; ++x)
                    wrong += (plane->GetAlphaAt(RKPoint(x, y)) == 255) != ((x >= 50) == (c == 1) && (y >= 40) == (r == 1));
        }
    EXPECT_EQ(wrong, 0);
    // Pieces revealed so far against the cells that hold them.
    for (uint32_t t : {250u, 500u, 750u, 1000u}) {
        b->Update(t);
        std::vector<bool> revealed(4, false);
        for (int32_t i : b->GetRevealOrder())
            revealed[size_t(i)] = true;
        int32_t off = 0;
        for (int32_t y = rect.top; y < rect.bottom; ++y)
            for (int32_t x = rect.left; x < rect.right; ++x)
                off += (b->GetMask()->GetAlphaAt(RKPoint(x, y)) == 255) != revealed[size_t((y >= 40) * 2 + (x >= 50))];
        EXPECT_EQ(off, 0) << t;
        EXPECT_EQ(b->GetRevealOrder().size(), size_t(t / 250)) << t;
    }
    s->End();
}

// Frames: the incoming picture where the revealed pieces lie, the outgoing
// one elsewhere.
TEST_F(Jigsaw, FramesShowTheRevealedPieces)
{
    const RKRect area(0, 0, 64, 48);
    for (int32_t depth : {16, 32}) {
        auto [root, group, leaf] = MakeScene(area, depth, 4);
        auto old = Picture(area, 0x204060, depth);
        auto b = Make(4, 3, 10);
        auto s = Start(b.Get(), area, 1, group.Get(), old.Get());
        s->Update(0);
        s->Update(420);
        root->RenderBuffer();
        auto frame = SurfaceOf(root.Get());
        auto incoming = SurfaceOf(group.Get());
        ASSERT_TRUE(frame && incoming);
        auto shown = Plane(RKRect(-64, -48, 128, 96));
        for (int32_t i : b->GetRevealOrder())
            b->DrawPiece(i % 4, i / 4, shown.Get());
        RKDibLockScope f(frame.Get(), area, 1), n(incoming.Get(), area, 1), o(old.Get(), area, 1);
        int32_t wrong = 0;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const bool in = shown->GetAlphaAt(RKPoint(x, y)) == 255;
                wrong += f.GetBuffer()->GetPixel(x, y) != (in ? n : o).GetBuffer()->GetPixel(x, y);
            }
        EXPECT_EQ(int32_t(b->GetRevealOrder().size()), 5);
        EXPECT_EQ(wrong, 0) << "depth " << depth;
        s->End();
    }
}

// The carved pieces against the model of their stencils (the tab curve,
// the flood-filled side, the mirrored and subtracted edges), seeded as the
// block draws its tab words: equal away from a pixel of a tab curve.
TEST_F(Jigsaw, PiecesEqualTheStencilModelAwayFromTheTabCurves)
{
    struct Case {
        RKRect area;
        int32_t columns, rows;
        uint32_t seed;
    } cases[] = {{RKRect(0, 0, 101, 60), 10, 3, 5},
                 {RKRect(7, 5, 87, 65), 4, 4, 6},
                 {RKRect(3, 0, 123, 41), 6, 2, 7},
                 {RKRect(0, 0, 160, 120), 3, 2, 8}};
    std::vector<std::string> commands;
    for (const Case& c : cases)
        commands.push_back("jigsawmask " + std::to_string(c.seed) + " " + std::to_string(c.columns) + " " +
                           std::to_string(c.rows) + " 7 " + std::to_string(c.area.left) + " " +
                           std::to_string(c.area.top) + " " + std::to_string(c.area.right) + " " +
                           std::to_string(c.area.bottom) + " " + std::to_string(c.columns * c.rows / 2));
    const auto model = RunTransitionModel(commands);
    if (model.size() != commands.size())
        GTEST_SKIP() << "no python3 model";
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        auto b = Make(c.columns, c.rows, 7);
        RKSRand(c.seed);
        auto s = Start(b.Get(), c.area);
        b->Update(500);
        ASSERT_EQ(int32_t(b->GetRevealOrder().size()), c.columns * c.rows / 2);
        const RKRect room(c.area.left - 2 * b->GetPieceWidth(), c.area.top - 2 * b->GetPieceHeight(),
                          c.area.right + 2 * b->GetPieceWidth(), c.area.bottom + 2 * b->GetPieceHeight());
        auto plane = Plane(room);
        for (int32_t i : b->GetRevealOrder())
            b->DrawPiece(i % c.columns, i / c.columns, plane.Get());
        std::string want;
        for (char ch : model[k])
            if (ch != '/')
                want += ch;
        ASSERT_EQ(want.size(), size_t(c.area.Width() * c.area.Height()));
        int32_t wrong = 0, known = 0, firstX = -1, firstY = -1;
        for (int32_t y = c.area.top; y < c.area.bottom; ++y)
            for (int32_t x = c.area.left; x < c.area.right; ++x) {
                const char m = want[size_t((y - c.area.top) * c.area.Width() + (x - c.area.left))];
                if (m == '?')
                    continue;
                ++known;
                if ((plane->GetAlphaAt(RKPoint(x, y)) == 255) != (m == '1') && wrong++ == 0)
                    firstX = x, firstY = y;
            }
        EXPECT_EQ(wrong, 0) << c.columns << " x " << c.rows << ", first at " << firstX << "," << firstY;
        EXPECT_GT(known, c.area.Width() * c.area.Height() * 3 / 4);
        s->End();
    }
}
