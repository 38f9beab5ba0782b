// The movie object read from a writer-made record: frames from elapsed
// time at its rate, looping and stopping, requests, placements that show,
// hide and interpolate its children.
#include <gtest/gtest.h>

#include <memory>

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXPlayerMovieObject.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"

namespace MovieObjectTest {

const PLXClassRegistration g_registerActive(1, PLXTestActive::kClassId, &PLXTestMakeActive);

const char* const kMovie = R"(  movie 1/35/1
    properties
      active
        hotspot
          graphical
            rect 0 0 200 100
      rate 10
      timeline
        instance code 1/99/2
          placement kind 0 frame 0
            display x 0 y 10 transparency 0 skewx 0 flags 0x8E0
          placement kind 0 frame 10
            display x 100 y 10 transparency 100 skewx 9 flags 0x8E0
        instance code 1/99/3
          placement kind 0 frame 3
          placement kind 1 frame 6
      autoplay 0
      loop LOOP
    name "m"
    active 1/99/2
    active 1/99/3
)";

class MovieObject : public ::testing::Test {
protected:
    std::unique_ptr<PLXPlayerMovieObject> Read(int loop)
    {
        std::string body = kMovie;
        body.replace(body.find("LOOP"), 4, std::to_string(loop));
        PLXWrittenFolder folder(0x5000110, body);
        auto movie = std::make_unique<PLXPlayerMovieObject>(PLXObjectCode(1, 35, 1));
        EXPECT_NO_THROW(movie->Read(folder.File()));
        return movie;
    }

    static PLXActiveGraphicalObject* Child(PLXMovieObject& m, int32_t i)
    {
        return dynamic_cast<PLXActiveGraphicalObject*>(m.GetChildAt(i));
    }

    static void Request(PLXMovieObject& m, int32_t code, int32_t value)
    {
        PLXObjectAction a;
        a.SetActionCode(code);
        a.SetParameter(value);
        EXPECT_EQ(m.ReceiveAction(&a, nullptr), 1);
    }

    PLXTestPlayer player;
};

} // namespace MovieObjectTest

using namespace MovieObjectTest;

TEST_F(MovieObject, PropertiesAndPlacements)
{
    auto m = Read(1);
    PLXMovieObject::PLXMovieObjectProperties* p = m->GetMovieProperties();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->frameRate, 10);
    EXPECT_EQ(p->autoPlay, 0);
    EXPECT_EQ(p->loop, 1);
    EXPECT_EQ(m->GetFrameCount(), 11);
    ASSERT_NE(Child(*m, 1), nullptr);

    // Between x = 0 at frame 0 and x = 100 at frame 10: 50 on frame 5.
    m->GotoFrame(5);
    PLXDisplayData d = m->DisplayDataAt(Child(*m, 0));
    EXPECT_FLOAT_EQ(d.GetX(), 50.0f);
    EXPECT_FLOAT_EQ(d.GetY(), 10.0f);
    EXPECT_EQ(d.GetTransparency(), 50);
    EXPECT_EQ(d.GetSkewX(), 4); // cut towards zero
    EXPECT_TRUE(d.Has(PLXDisplayData::kBlurX | PLXDisplayData::kAngle));
    // The second child: shown from 3, hidden from 6; nothing before 3.
    m->GotoFrame(1);
    EXPECT_EQ(m->DisplayDataAt(Child(*m, 1)).GetTransparency(), 256);
    m->GotoFrame(4);
    EXPECT_EQ(m->DisplayDataAt(Child(*m, 1)).GetTransparency(), 0); // blended towards the hide
    m->GotoFrame(7);
    EXPECT_EQ(m->DisplayDataAt(Child(*m, 1)).GetTransparency(), 256);
    // Children of a movie read their display data from it.
    m->GotoFrame(5);
    PLXDisplayData* movieData = Child(*m, 0)->GetMovieDisplayData();
    ASSERT_NE(movieData, nullptr);
    EXPECT_FLOAT_EQ(movieData->GetX(), 50.0f);
}

TEST_F(MovieObject, RequestsClampFrameNumbersCountedFromOne)
{
    auto m = Read(1);
    struct Case {
        int32_t code, value, frame;
        bool playing;
    };
    const Case cases[] = {
        {2803, 1, 0, false},  {2803, 0, 0, false},    {2803, -5, 0, false}, {2803, 100, 10, false},
        {2803, 6, 5, false},  {2804, 3, 2, true},     {2802, 0, 2, false},  {2801, 0, 2, true},
        {2805, 9, 8, false},  {2803, INT32_MIN, 0, false},
    };
    for (const Case& c : cases) {
        Request(*m, c.code, c.value);
        EXPECT_EQ(m->GetCurrentFrame(), c.frame) << c.code << " " << c.value;
        EXPECT_EQ(m->IsPlaying(), c.playing) << c.code << " " << c.value;
    }
}

TEST_F(MovieObject, FramesFollowElapsedTimeLoopingOrStopping)
{
    auto m = Read(1);
    m->Play();
    uint32_t next = 0xFFFFFFFFu;
    m->UpdateScheduled(1000, next);
    EXPECT_EQ(m->GetStartTime(), 1000);
    EXPECT_EQ(m->GetCurrentFrame(), 0);
    EXPECT_EQ(next, 1100u);
    next = 0xFFFFFFFFu;
    m->UpdateScheduled(1500, next);
    EXPECT_EQ(m->GetCurrentFrame(), 5);
    // A late tick skips frames.
    m->UpdateScheduled(1980, next);
    EXPECT_EQ(m->GetCurrentFrame(), 9);
    // Past the last frame: back to 0, the time base one movie later.
    m->UpdateScheduled(2100, next);
    EXPECT_EQ(m->GetCurrentFrame(), 0);
    EXPECT_EQ(m->GetStartTime(), 2100);
    EXPECT_TRUE(m->IsPlaying());
    m->UpdateScheduled(2350, next);
    EXPECT_EQ(m->GetCurrentFrame(), 2);
    // Going to a frame while playing goes on from there without a jump back.
    player.SetCurrentTime(5000);
    m->GotoFrame(7);
    m->UpdateScheduled(5100, next);
    EXPECT_EQ(m->GetCurrentFrame(), 8);

    auto once = Read(0);
    once->Play();
    once->UpdateScheduled(0, next);
    next = 0xFFFFFFFFu;
    once->UpdateScheduled(5000, next);
    EXPECT_EQ(once->GetCurrentFrame(), 10);
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_EQ(next, 5100u); // the tick that stops still asks for one more
    next = 0xFFFFFFFFu;
    once->UpdateScheduled(9000, next);
    EXPECT_EQ(once->GetCurrentFrame(), 10);
    EXPECT_EQ(next, 0xFFFFFFFFu);
}

TEST_F(MovieObject, NoFramesAndNoRateStayOnTheFirstFrame)
{
    PLXWrittenFolder folder(0x5000110, R"(  movie 1/35/1
    properties
      rate 0
    name "m"
)");
    PLXPlayerMovieObject m(PLXObjectCode(1, 35, 1));
    ASSERT_NO_THROW(m.Read(folder.File()));
    EXPECT_EQ(m.GetRate(), 25);
    EXPECT_EQ(m.GetFrameCount(), 0);
    m.Play();
    uint32_t next = 0xFFFFFFFFu;
    m.UpdateScheduled(100, next);
    m.UpdateScheduled(100000, next);
    EXPECT_EQ(m.GetCurrentFrame(), 0);
    EXPECT_EQ(next, 140u);
    m.GotoFrame(5);
    EXPECT_EQ(m.GetCurrentFrame(), 0);
    // A copy starts on frame 0, not playing, with its own timeline.
    std::unique_ptr<PLXObject> copy(m.Clone());
    auto* c = dynamic_cast<PLXPlayerMovieObject*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->IsPlaying());
    EXPECT_NE(c->GetTimeline(), m.GetTimeline());
}

// Children met in another order than the timeline's instances, and a code
// with two instances (the first holds): every frame applies to each child
// what the plain search for its instance gives.
TEST_F(MovieObject, EachChildGetsTheFirstInstanceOfItsCodeWhateverTheOrder)
{
    const char* movie = R"(  movie 1/35/1
    properties
      active
        hotspot
          graphical
            rect 0 0 200 100
      rate 10
      timeline
        instance code 1/99/4
          placement kind 0 frame 0
            display x 40 y 0 flags 0x60
          placement kind 0 frame 10
            display x 140 y 0 flags 0x60
        instance code 1/99/2
          placement kind 0 frame 0
            display x 0 y 10 flags 0x60
          placement kind 0 frame 10
            display x 100 y 10 flags 0x60
        instance code 1/99/3
          placement kind 0 frame 0
            display x 20 y 30 flags 0x60
          placement kind 0 frame 10
            display x 20 y 130 flags 0x60
        instance code 1/99/2
          placement kind 0 frame 0
            display x 500 y 500 flags 0x60
      autoplay 0
      loop 1
    name "m"
    active 1/99/2
    active 1/99/3
    active 1/99/4
)";
    PLXWrittenFolder folder(0x5000110, movie);
    auto m = std::make_unique<PLXPlayerMovieObject>(PLXObjectCode(1, 35, 1));
    ASSERT_NO_THROW(m->Read(folder.File()));
    // Sessions of their own, so that the children keep what is applied.
    PLXTestSessionScope sessions;
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_NE(Child(*m, i), nullptr);
        Child(*m, i)->CreateGraphicsSession(nullptr);
    }
    const float expectedX[3][2] = {{0.0f, 10.0f}, {20.0f, 30.0f}, {40.0f, 0.0f}};
    for (int32_t frame : {0, 3, 10, 5}) {
        m->GotoFrame(frame);
        for (int32_t i = 0; i < 3; ++i) {
            PLXActiveGraphicalObject* child = Child(*m, i);
            ASSERT_NE(child, nullptr);
            const PLXDisplayData* applied = child->GetDisplayData();
            ASSERT_NE(applied, nullptr);
            const PLXDisplayData plain = m->DisplayDataAt(child);
            EXPECT_FLOAT_EQ(applied->GetX(), plain.GetX()) << frame << " " << i;
            EXPECT_FLOAT_EQ(applied->GetY(), plain.GetY()) << frame << " " << i;
            const float step = float(frame) * 10.0f;
            EXPECT_FLOAT_EQ(applied->GetX(), expectedX[i][0] + (i == 1 ? 0.0f : step)) << frame << " " << i;
            EXPECT_FLOAT_EQ(applied->GetY(), expectedX[i][1] + (i == 1 ? step : 0.0f)) << frame << " " << i;
        }
    }
}
