// The session in a real compositing tree: host insertion and removal, the
// animation modes, the two drawing passes, kind 16, exceptions, resizing,
// and whole frames of a reveal at every pixel depth.
#include "transitions/tests/TransitionTreeTest.h"
#include "transitions/RKSimpleTransitionBlock.h"
#include "transitions/RKTransitionSession.h"
#include "transitions/RKTransitionsLibrary.h"
#include "transitions/tests/TransitionModelRunner.h"

namespace {

// Records the session's calls, in order, with the pass and the pictures.
class RecordingBlock : public RKTransitionBlock {
public:
    void Draw(IRKGfxSurface* picture, IRKGfxSurface*, IRKGfxDrawTarget*, const RKGfxRegion&, bool behind) override
    {
        log.push_back(std::string(behind ? "behind:" : "front:") + (picture == incoming ? "new" : "old"));
        if (throwOnDraw)
            throw new RKException;
    }
    void DrawFinal(IRKGfxSurface* picture, IRKGfxDrawTarget*, const RKGfxRegion&, int32_t) override
    {
        log.push_back(std::string("final:") + (picture == incoming ? "new" : "old"));
    }
    bool Update(uint32_t elapsed) override
    {
        m_currentTime = int32_t(elapsed);
        m_finished = elapsed > uint32_t(m_endTime);
        return !m_finished;
    }
    void SetRects(const RKRect& o, const RKRect& n) override
    {
        RKTransitionBlock::SetRects(o, n);
        ++rects;
    }
    void SetKind(int32_t kind) override
    {
        RKTransitionBlock::SetKind(kind);
        kinds.push_back(kind);
    }
    IRKGfxSurface* incoming = nullptr;
    bool throwOnDraw = false;
    int32_t rects = 0;
    std::vector<int32_t> kinds;
    std::vector<std::string> log;
};

class SessionTest : public TransitionTreeTest {
protected:
    static bool HasChild(RKGfxDrawContextGroup* parent, IRKGfxDrawContext* child)
    {
        void* pos = parent->GetFirstChildPosition();
        while (pos)
            if (parent->GetNextChild(pos) == child)
                return true;
        return false;
    }
    // A recording block over the whole area for the whole second, added
    // to the session.
    static RKInterfacePtr<RecordingBlock> AddBlock(IRKTransitionSession* s)
    {
        RKInterfacePtr<RecordingBlock> block;
        block.Attach(new RecordingBlock);
        block->SetArea(RKRect(0, 0, 1000, 1000));
        block->SetStart(0);
        block->SetEnd(1000);
        s->AddBlock(block.Get());
        return block;
    }
};

} // namespace

TEST_F(SessionTest, StandsInTheParentWhileItRunsAndLeavesAtTheEnd)
{
    const RKRect area(0, 0, 40, 30);
    auto root = MakeRoot(RKGfxGroupBuffered, &area);
    auto group = MakeGroup(root.Get(), RKGfxGroupDirect);
    auto leaf = MakeLeaf(group.Get(), 0, 0, 40, 30, true, true);
    auto old = Picture(area, 0x0000FF);
    auto s = MakeSession();
    RKInterfacePtr<RecordingBlock> block = AddBlock(s.Get());
    s->Start(group.Get(), old.Get(), 1000, 1, nullptr, -1, &area, true, false, 1);
    IRKGfxDrawContext* groupContext = static_cast<IRKGfxDrawContext*>(group.Get());
    EXPECT_FALSE(HasChild(root.Get(), groupContext));
    ASSERT_NE(s->GetDrawContextHost(), nullptr);
    RKInterfacePtr<IRKGfxDrawContext> hostContext;
    s->GetDrawContextHost()->QueryInterface(IID_IRKGfxDrawContext, hostContext.GetVoidAddressOf());
    EXPECT_TRUE(HasChild(root.Get(), hostContext.Get()));
    EXPECT_EQ(group->GetMode(), RKGfxGroupBuffered); // 0 became 2
    // The host answers for its client.
    RKInterfacePtr<IRKTransitionSession> back;
    EXPECT_TRUE(hostContext->QueryInterface(IID_IRKTransitionSession, back.GetVoidAddressOf()));
    EXPECT_EQ(back.Get(), s.Get());
    EXPECT_TRUE(s->Update(100));
    s->End();
    EXPECT_TRUE(HasChild(root.Get(), groupContext));
    EXPECT_FALSE(HasChild(root.Get(), hostContext.Get()));
    EXPECT_EQ(group->GetMode(), RKGfxGroupDirect);
    EXPECT_EQ(s->GetDrawContextHost(), nullptr);
}

TEST_F(SessionTest, PassesByKind)
{
    const RKRect area(0, 0, 20, 20);
    struct Row {
        int32_t kind;
        bool finished;
        const char* log;
    } rows[] = {
        {1, false, "behind:old front:new"},
        {1, true, "final:new"},
        {2, true, "behind:old front:new"},
        {8, true, "behind:old front:new"},
        // Kind 16 swaps the pictures.
        {16, false, "behind:new front:old"},
    };
    for (const Row& r : rows) {
        auto root = MakeRoot(RKGfxGroupBuffered, &area);
        auto group = MakeGroup(root.Get(), RKGfxGroupDirect);
        auto leaf = MakeLeaf(group.Get(), 0, 0, 20, 20, true, true);
        auto old = Picture(area, 0x00FF00);
        auto s = MakeSession();
        RKInterfacePtr<RecordingBlock> block = AddBlock(s.Get());
        s->Start(group.Get(), old.Get(), 1000, r.kind, nullptr, -1, &area, true, false, 1);
        block->incoming = SurfaceOf(group.Get()).Get();
        s->Update(0);
        s->Update(r.finished ? 1500 : 500);
        block->log.clear();
        root->RenderBuffer();
        std::string joined;
        for (auto& l : block->log)
            joined += (joined.empty() ? "" : " ") + l;
        EXPECT_EQ(joined, r.log) << "kind " << r.kind;
        s->End();
    }
}

TEST_F(SessionTest, AThrowingBlockDoesNotStopTheFrame)
{
    const RKRect area(0, 0, 20, 20);
    auto root = MakeRoot(RKGfxGroupBuffered, &area);
    auto group = MakeGroup(root.Get(), RKGfxGroupDirect);
    auto leaf = MakeLeaf(group.Get(), 0, 0, 20, 20, true, true);
    auto old = Picture(area, 0x00FF00);
    auto s = MakeSession();
    RKInterfacePtr<RecordingBlock> first = AddBlock(s.Get()), second = AddBlock(s.Get());
    first->throwOnDraw = true;
    s->Start(group.Get(), old.Get(), 1000, 1, nullptr, -1, &area, true, false, 1);
    s->Update(0);
    s->Update(300);
    root->RenderBuffer();
    EXPECT_EQ(second->log.size(), 2u);
    s->End();
}

TEST_F(SessionTest, ReattachingPlacesTheBlocksAgainAndPassesAChangedKind)
{
    const RKRect area(0, 0, 20, 20);
    auto root = MakeRoot(RKGfxGroupBuffered, &area);
    auto group = MakeGroup(root.Get(), RKGfxGroupDirect);
    auto other = MakeGroup(root.Get(), RKGfxGroupDirectClipped);
    auto leaf = MakeLeaf(other.Get(), 0, 0, 20, 20, true, true);
    auto old = Picture(area, 0x00FF00);
    auto s = MakeSession();
    RKInterfacePtr<RecordingBlock> block = AddBlock(s.Get());
    s->Start(group.Get(), old.Get(), 1000, 8, nullptr, -1, &area, true, false, 1);
    const int32_t placed = block->rects;
    s->AttachDrawContext(other.Get(), old.Get(), false, 2);
    EXPECT_EQ(block->rects, placed + 1);
    EXPECT_EQ(block->kinds, std::vector<int32_t>{2});
    EXPECT_EQ(other->GetMode(), RKGfxGroupBufferedClipped); // 1 became 3
    EXPECT_EQ(group->GetMode(), RKGfxGroupDirect);          // restored on leaving
    s->SetKind(16);
    EXPECT_EQ(s->GetKind(), 2);
    s->SetKind(8);
    EXPECT_EQ(s->GetKind(), 8);
    s->End();
}

namespace {
class RevealFrames : public SessionTest, public ::testing::WithParamInterface<int32_t> {};
} // namespace

TEST_P(RevealFrames, HalfWayShowsTheNewPictureInTheRevealedPart)
{
    const int32_t depth = GetParam();
    const RKRect area(0, 0, 64, 48);
    auto [root, group, leaf] = MakeScene(area, depth, 3);
    auto old = Picture(area, 0x3060C0, depth);
    auto s = MakeSession();
    RKInterfacePtr<IRKSimpleTransitionBlock> block;
    ASSERT_TRUE(app.CreateInstance(CLSID_RKRevealTransitionBlock, IID_IRKSimpleTransitionBlock, block));
    RKInterfacePtr<IRKTransitionBlock> base;
    ASSERT_TRUE(block->QueryInterface(IID_IRKTransitionBlock, base.GetVoidAddressOf()));
    // A reveal from the left: the start rectangle is the left edge.
    block->SetStartRect(RKRect(0, 0, 0, 1000));
    base->SetArea(RKRect(0, 0, 1000, 1000));
    base->SetStart(0);
    base->SetEnd(1000);
    base->SetClipToArea(true);
    block->SetOpacity(0, 0, 0);
    s->AddBlock(base.Get());
    s->Start(group.Get(), old.Get(), 1000, 1, nullptr, -1, &area, true, false, 1);
    struct Step {
        uint32_t time;
        int32_t revealed; // columns showing the new picture
    } steps[] = {{0, 0}, {250, 16}, {500, 32}, {999, 63}, {1000, 64}, {1016, 64}};
    for (const Step& st : steps) {
        s->Update(st.time);
        root->RenderBuffer();
        auto frame = SurfaceOf(root.Get());
        auto incoming = SurfaceOf(group.Get());
        ASSERT_TRUE(frame && incoming);
        RKDibLockScope f(frame.Get(), area, 1), n(incoming.Get(), area, 1), o(old.Get(), area, 1);
        ASSERT_TRUE(f.GetBuffer() && n.GetBuffer() && o.GetBuffer());
        int32_t wrong = 0;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const uint32_t expected = x < st.revealed ? n.GetBuffer()->GetPixel(x, y) : o.GetBuffer()->GetPixel(x, y);
                wrong += f.GetBuffer()->GetPixel(x, y) != expected;
            }
        EXPECT_EQ(wrong, 0) << "depth " << depth << " at " << st.time;
    }
    EXPECT_FALSE(s->Update(1032));
    s->End();
}

INSTANTIATE_TEST_SUITE_P(Depths, RevealFrames, ::testing::Values(15, 16, 24, 32));

namespace {
// A scroll or a zoom of one-coloured pictures: the incoming colour covers
// exactly the rectangle the model places for the step's time, at every depth.
struct MovingCase {
    const char* name;
    RKGUID clsid;
    RKRect start;
};
class MovingFrames : public SessionTest, public ::testing::WithParamInterface<int32_t> {};
} // namespace

TEST_P(MovingFrames, TheIncomingColourCoversTheModelsRectangle)
{
    const int32_t depth = GetParam();
    // The page size of the end-to-end run, where placed rectangles one pixel
    // narrower than the picture are drawn scaled.
    constexpr int32_t W = 320, H = 240;
    const RKRect area(0, 0, W, H);
    const MovingCase cases[] = {
        {"scroll from the left", CLSID_RKScrollTransitionBlock, RKRect(-1000, 0, 0, 1000)},
        {"scroll from below", CLSID_RKScrollTransitionBlock, RKRect(0, 1000, 1000, 2000)},
        {"zoom from the centre", CLSID_RKZoomTransitionBlock, RKRect(500, 500, 500, 500)},
        {"zoom from a corner", CLSID_RKZoomTransitionBlock, RKRect(0, 0, 100, 300)},
    };
    const uint32_t times[] = {0, 1, 16, 17, 100, 333, 500, 512, 667, 901, 999, 1000};
    std::vector<std::string> commands;
    for (const MovingCase& c : cases)
        for (uint32_t t : times)
            commands.push_back("place " + std::to_string(c.start.left) + " " + std::to_string(c.start.top) + " " +
                               std::to_string(c.start.right) + " " + std::to_string(c.start.bottom) +
                               " 0 0 1000 1000 0 0 " + std::to_string(W) + " " + std::to_string(H) + " " + std::to_string(t) + " 1000");
    const std::vector<std::string> placed = RunTransitionModel(commands);
    if (placed.size() != commands.size())
        GTEST_SKIP() << "no python3 model";
    size_t next = 0;
    for (const MovingCase& c : cases) {
        auto [root, group, leaf] = MakeScene(area, depth, 3);
        leaf.client->picture->FillRect(area, 0x00FF00);
        auto old = Picture(area, 0xFF0000, depth);
        auto s = MakeSession();
        RKInterfacePtr<IRKSimpleTransitionBlock> block;
        ASSERT_TRUE(app.CreateInstance(c.clsid, IID_IRKSimpleTransitionBlock, block));
        RKInterfacePtr<IRKTransitionBlock> base;
        ASSERT_TRUE(block->QueryInterface(IID_IRKTransitionBlock, base.GetVoidAddressOf()));
        // As the scroll and zoom data set them up.
        block->SetStartRect(c.start);
        base->SetArea(RKRect(0, 0, 1000, 1000));
        base->SetStart(0);
        base->SetEnd(1000);
        base->SetClipToArea(true);
        block->SetOpacity(0, 0, 0);
        s->AddBlock(base.Get());
        s->Start(group.Get(), old.Get(), 1000, 1, nullptr, -1, &area, true, false, 1);
        for (uint32_t t : times) {
            RKRect r;
            std::sscanf(placed[next++].c_str(), "%d %d %d %d", &r.left, &r.top, &r.right, &r.bottom);
            s->Update(t);
            root->RenderBuffer();
            auto frame = SurfaceOf(root.Get());
            ASSERT_TRUE(frame);
            RKDibLockScope f(frame.Get(), area, 1), o(old.Get(), area, 1);
            ASSERT_TRUE(f.GetBuffer() && o.GetBuffer());
            // Colours as read back at this depth: the outgoing one, and any other.
            const uint32_t outgoing = o.GetBuffer()->GetPixel(0, 0);
            int32_t wrong = 0, firstX = -1, firstY = -1;
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x) {
                    const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                    if ((f.GetBuffer()->GetPixel(x, y) != outgoing) != in && wrong++ == 0)
                        firstX = x, firstY = y;
                }
            EXPECT_EQ(wrong, 0) << c.name << " depth " << depth << " at " << t << " rect " << r.left << " "
                                << r.top << " " << r.right << " " << r.bottom << ", first at " << firstX << ","
                                << firstY;
        }
        s->End();
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, MovingFrames, ::testing::Values(15, 16, 24, 32));
