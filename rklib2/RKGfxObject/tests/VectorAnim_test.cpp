// The vector-animation drawable driven by a recording movie player: the
// frame fitted to the area's width with the origin on its centre, the
// registration whichever of player and attach comes last, change reports as
// repaints, the client rectangle following the movie's extent, the draw
// information, and a frame of width 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rklib2/RKGfxLib2/RKGfxDrawContextState.h"
#include "rklib2/RKGfxObject/RKGfxVectorAnim.h"
#include "rklib2/RKGfxObject/tests/DrawablesFixture.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

namespace {

class RecordingPlayer : public RKUnknown, public virtual IRKGfxVectorAnimPlayer {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKGfxVectorAnimPlayer))
            return Answer(static_cast<IRKGfxVectorAnimPlayer*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void SetView(IRKGfxVectorAnim* v) override
    {
        view = v;
        log.push_back(v ? "view" : "no view");
    }
    void Close() override
    {
        view = nullptr;
        log.push_back("close");
    }
    bool GetFrameRect(RKRect& out) override
    {
        out = frame;
        return hasMovie;
    }
    void GetBounds(RKFloatRect& out) override { out = bounds; }
    void Draw(IRKGfxDrawTarget*, const RKGfxTransformChain& chain, const RKGfxDrawRequest&) override
    {
        float xy[4] = {0, 0, 100, 0};
        chain.TransformPoints(xy, 2);
        drawn.push_back({xy[0], xy[1], xy[2], xy[3]});
    }
    IRKGfxVectorAnim* view = nullptr;
    bool hasMovie = true;
    RKRect frame{-200, -150, 200, 150}; // 400 wide
    RKFloatRect bounds{-200, -100, 200, 100};
    std::vector<std::string> log;
    std::vector<RKFloatRect> drawn; // where (0, 0) and (100, 0) of the movie land
};

// A host that records what it is asked to repaint.
class VectorAnimTest : public DrawablesTest {
protected:
    RKInterfacePtr<RKGfxVectorAnim> Make()
    {
        RKInterfacePtr<IRKGfxObject> object;
        EXPECT_TRUE(app.CreateInstance(CLSID_RKGfxVectorAnim, IID_IRKGfxObject, object));
        closeDrawables.push_back(object);
        return RKInterfacePtr<RKGfxVectorAnim>(dynamic_cast<RKGfxVectorAnim*>(object.Get()));
    }
};

} // namespace

TEST_F(VectorAnimTest, FrameFittedToTheWidthAndCentred)
{
    auto root = MakeRoot(RKGfxGroupDirect);
    auto size = MakeSize(RKRect(50, 20, 250, 120)); // 200 x 100
    RKInterfacePtr<RecordingPlayer> player;
    player.Attach(new RecordingPlayer);
    auto anim = Make();
    anim->SetMovie(static_cast<IRKGfxVectorAnimPlayer*>(player.Get()));
    EXPECT_TRUE(player->log.empty()); // not attached yet
    ASSERT_TRUE(anim->Init(root.Get(), size.Get()));
    EXPECT_EQ(player->log, (std::vector<std::string>{"view"}));
    EXPECT_EQ(player->view, static_cast<IRKGfxVectorAnim*>(anim.Get()));

    auto target = MakeTarget(300, 200, false);
    root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 300, 200)), 255));
    ASSERT_EQ(player->drawn.size(), 1u);
    // Scale 200 / 400 whatever the frame's height; the origin on (150, 70).
    EXPECT_EQ(player->drawn[0], RKFloatRect(150, 70, 200, 70));

    // The movie's extent, mapped (enclosed by the region as the core does), is
    // the client rectangle.
    RKRect r;
    anim->GetBounds(r);
    EXPECT_EQ(r, RKRect(50, 20, 251, 121));
    player->bounds = RKFloatRect(-400, -100, 400, 100);
    anim->GetBounds(r);
    EXPECT_EQ(r, RKRect(-50, 20, 351, 121));

    // Draw information.
    RKGfxDrawContextState state(nullptr);
    anim->UpdateDrawState(state);
    EXPECT_EQ(state.flags, 0x22u);
    EXPECT_EQ(state.unclipped, 0);
    anim->SetContained(false);
    anim->UpdateDrawState(state);
    EXPECT_EQ(state.flags, 0x32u);
    EXPECT_EQ(state.unclipped, 1);

    // A change report repaints the mapped part: movie (0, 0)-(40, 20) is
    // (150, 70)-(170, 80) of the area. Without a movie (or with a frame of
    // width 0) nothing is drawn and the client rectangle stays.
    auto buffered = MakeRoot(RKGfxGroupBuffered);
    auto watched = Make();
    RKInterfacePtr<RecordingPlayer> third;
    third.Attach(new RecordingPlayer);
    watched->SetMovie(static_cast<IRKGfxVectorAnimPlayer*>(third.Get()));
    ASSERT_TRUE(watched->Init(buffered.Get(), size.Get()));
    buffered->DirtySet().count = 0;
    third->view->InvalidateRegion(RKGfxRegion(RKRect(0, 0, 40, 20)));
    const RKRect dirty = buffered->DirtySet().GetBounds();
    EXPECT_LE(dirty.left, 150);
    EXPECT_LE(dirty.top, 70);
    EXPECT_GE(dirty.right, 170);
    EXPECT_GE(dirty.bottom, 80);
    EXPECT_LT(dirty.right, 180);
    EXPECT_LT(dirty.bottom, 90);
    player->frame = RKRect(0, 0, 0, 30);
    player->drawn.clear();
    root->Draw(target.Get(), RKGfxDrawRequest(RKGfxRegion(RKRect(0, 0, 300, 200)), 255));
    EXPECT_TRUE(player->drawn.empty());
    RKRect kept(1, 2, 3, 4);
    anim->GetBounds(kept);
    EXPECT_EQ(kept, RKRect(1, 2, 3, 4));

    // Replacing the player registers with the new one; closing closes it.
    RKInterfacePtr<RecordingPlayer> other;
    other.Attach(new RecordingPlayer);
    anim->SetMovie(static_cast<IRKGfxVectorAnimPlayer*>(other.Get()));
    EXPECT_EQ(other->log, (std::vector<std::string>{"view"}));
    EXPECT_EQ(player->log, (std::vector<std::string>{"view"})); // the old one is not told
    anim->Close();
    EXPECT_EQ(other->log, (std::vector<std::string>{"view", "close"}));
    EXPECT_EQ(anim->GetPlayer(), nullptr);
    ASSERT_TRUE(anim->Init(root.Get(), size.Get()));
    EXPECT_EQ(other->log.size(), 2u); // no player until one is set again
    anim->SetMovie(nullptr);
}
