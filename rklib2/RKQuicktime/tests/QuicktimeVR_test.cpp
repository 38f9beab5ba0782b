// The panorama player: over the system's runtime a plain movie does not
// open (and the trace says why); against the tests' runtime, every operation, the controller and the runtime instance made
// by SetRect, the intercepted calls (pan and tilt locks while the button is
// down, hot-spot triggering with cancel), mouse-overs, hot-spot selections,
// limits and nodes, and the neutral answers before there is an instance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/RKSysMovies.h"
#include "rklib2/RKDSVideo/tests/VideoFixtures.h"
#include "rklib2/RKQuicktime/RKQuicktimeVR.h"
#include "rklib2/RKQuicktime/tests/MovieFixtures.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "testsupport/RKTestMovieVR.h"

namespace QuicktimeVRTest {

// The neutral answer of every query, or the runtime's.
struct Answers {
    float pan, tilt, fov;
    int32_t type, visible, node;
    bool limits, enable, query;
};

Answers Ask(RKQuicktimeVR& vr)
{
    float lo = 0, hi = 0;
    return Answers{vr.GetPanAngle(),           vr.GetTiltAngle(),   vr.GetFieldOfView(),
                   vr.GetHotSpotType(7),       vr.GetVisibleHotSpotCount(), vr.GetCurrentNodeID(),
                   vr.GetViewingLimits(0, lo, hi), vr.EnableHotSpot(3, 0, true), vr.ReservedQuery(1, 2, 3)};
}

void ExpectNeutral(RKQuicktimeVR& vr, const char* when)
{
    const Answers a = Ask(vr);
    EXPECT_EQ(a.pan, 0.0f) << when;
    EXPECT_EQ(a.tilt, 0.0f) << when;
    EXPECT_EQ(a.fov, 0.0f) << when;
    EXPECT_EQ(a.type, -1) << when;
    EXPECT_EQ(a.visible, 0) << when;
    EXPECT_EQ(a.node, -1) << when;
    EXPECT_FALSE(a.limits) << when;
    EXPECT_FALSE(a.enable) << when;
    EXPECT_FALSE(a.query) << when;
}

struct Calls {
    std::vector<std::string> seen;
    uint8_t answer = 0;
};

void Trigger(intptr_t data, const uint32_t* parameters, uint32_t size, uint8_t* cancel)
{
    auto* calls = reinterpret_cast<Calls*>(data);
    calls->seen.push_back("trigger " + std::to_string(parameters[0]) + " " + std::to_string(parameters[1]) + " " +
                          std::to_string(size) + " " + std::to_string(int(*cancel)));
    *cancel = calls->answer;
}

void OtherTrigger(intptr_t data, const uint32_t* parameters, uint32_t, uint8_t*)
{
    reinterpret_cast<Calls*>(data)->seen.push_back("other " + std::to_string(parameters[0]));
}

void Over(intptr_t data, uint32_t id, bool entering)
{
    reinterpret_cast<Calls*>(data)->seen.push_back((entering ? "in " : "out ") + std::to_string(id));
}

class QuicktimeVR : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.ok);
        vr.Attach(new RKQuicktimeVR);
    }
    // Initialised, in the window, opened and placed: the usual order.
    void OpenPlaced(const RKRect& rect = RKRect(10, 20, 170, 140))
    {
        ASSERT_TRUE(vr->Initialize());
        vr->SetWindow(window.window);
        ASSERT_TRUE(vr->Open(MovieFixture("movie.mov").c_str()));
        vr->SetRect(rect);
        ASSERT_NE(vr->GetInstance(), nullptr);
    }
    VideoWindow window;
    RKTestMovieVR runtime;
    RKInterfacePtr<RKQuicktimeVR> vr;
};

} // namespace QuicktimeVRTest

using QuicktimeVRTest::Calls;
using QuicktimeVRTest::QuicktimeVR;

TEST(QuicktimeVRHere, APlainMovieIsNoPanoramaAndTheTraceSaysWhy)
{
    // The system's own runtime starts; a movie without a VR track is
    // disposed again, and the trace names what it lacks.
    VideoWindow window;
    ASSERT_TRUE(window.ok);
    std::vector<std::string> lines;
    RKSetTraceCapture([&](const std::string& t) { lines.push_back(t); });
    {
        RKInterfacePtr<RKQuicktimeVR> vr;
        vr.Attach(new RKQuicktimeVR);
        EXPECT_TRUE(vr->Initialize());
        EXPECT_TRUE(vr->IsQuickTimeStarted()) << "the movie layer itself starts";
        EXPECT_EQ(RKQuicktimePlayer::GetStartCount(), 1);
        vr->SetWindow(window.window);
        EXPECT_FALSE(vr->Open(MovieFixture("movie.mov").c_str())) << "a plain movie is no panorama";
        EXPECT_FALSE(vr->IsPanorama());
        EXPECT_EQ(vr->GetMovie(), nullptr) << "disposed again";
        vr->SetRect(RKRect(0, 0, 160, 120));
        EXPECT_EQ(vr->GetController(), nullptr);
        QuicktimeVRTest::ExpectNeutral(*vr.Get(), "no panorama");
    }
    RKSetTraceCapture(nullptr);
    EXPECT_EQ(RKQuicktimePlayer::GetStartCount(), 0);
    std::string all;
    for (const std::string& l : lines)
        all += l;
    EXPECT_NE(all.find("is not a QuickTime VR movie"), std::string::npos) << all;
    EXPECT_NE(all.find("the movie has no QuickTime VR track"), std::string::npos) << all;
}

TEST_F(QuicktimeVR, AnswersItsInterfacesAndNoOther)
{
    struct Case {
        RKGUID iid;
        bool answered;
    } cases[] = {{IID_IRKQuicktimeVR, true}, {IID_IRKUnknown, true}, {IID_IRKReferenceClass2, true},
                 {CLSID_RKQuicktimeVR, false}};
    for (const Case& c : cases) {
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(vr->QueryInterface(c.iid, &out), c.answered);
        EXPECT_EQ(out != nullptr, c.answered);
        if (out)
            static_cast<IRKUnknown*>(vr.Get())->Release();
    }
}

TEST_F(QuicktimeVR, OpensAPanoramaAndBindsTheRuntimeToTheControllerThatSetRectMakes)
{
    ASSERT_TRUE(vr->Initialize());
    EXPECT_EQ(runtime.initialised, 1);
    EXPECT_TRUE(vr->Initialize());
    EXPECT_EQ(runtime.initialised, 1) << "started once";
    EXPECT_FALSE(vr->Open("")) << "an empty name";
    EXPECT_FALSE(vr->Open(MovieFixture("none.mov").c_str()));
    vr->SetWindow(window.window);
    RKSysMoviePort* port = RKSysMoviePorts::GetWindowPort(window.window);
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(vr->Open(MovieFixture("movie.mov").c_str()));
    EXPECT_TRUE(vr->IsPanorama());
    RKRect box;
    vr->GetRect(box);
    EXPECT_EQ(box, RKRect(0, 0, 160, 120));
    QuicktimeVRTest::ExpectNeutral(*vr.Get(), "before SetRect");

    vr->SetRect(RKRect(10, 20, 90, 80));
    ASSERT_NE(vr->GetController(), nullptr);
    EXPECT_FALSE(vr->GetController()->IsVisible());
    EXPECT_EQ(vr->GetController()->GetFlags(), 3u);
    EXPECT_EQ(vr->GetController()->GetRect(), (RKSysRect{0, 0, 80, 60}));
    EXPECT_EQ(vr->GetMovie()->GetBox(), (RKSysRect{0, 0, 80, 60}));
    EXPECT_EQ(vr->GetMovie()->GetPort(), port);
    EXPECT_EQ(vr->GetMovieRect(), RKRect(10, 20, 90, 80));
    vr->GetRect(box);
    EXPECT_EQ(box, RKRect(0, 0, 160, 120)) << "the movie's own box stays";
    RKTestMovieVR::Instance* in = runtime.Last();
    ASSERT_TRUE(in);
    EXPECT_EQ(in->controller, vr->GetController());
    EXPECT_EQ(vr->GetController()->GetPanorama(), in);
    EXPECT_EQ(in->units, RKSysMovieVR::kRadians);
    const std::vector<std::string> installed = {"8192:on", "8193:on", "8201:on", "8199:on",
                                                "8203:on", "8202:on", "over:on"};
    EXPECT_EQ(runtime.installs, installed);
    for (const auto& [selector, proc] : in->intercepts)
        EXPECT_EQ(proc.second, reinterpret_cast<intptr_t>(vr.Get())) << selector;

    // A new rectangle makes a new controller: the old callbacks go first.
    runtime.installs.clear();
    vr->SetRect(RKRect(0, 0, 160, 120));
    const std::vector<std::string> again = {"8192:off", "8193:off", "8201:off", "8199:off", "8203:off",
                                            "8202:off", "over:off", "8192:on",  "8193:on",  "8201:on",
                                            "8199:on",  "8203:on",  "8202:on",  "over:on"};
    EXPECT_EQ(runtime.installs, again);
    EXPECT_EQ(runtime.instances.size(), 2u);

    runtime.installs.clear();
    vr->Close();
    EXPECT_EQ(runtime.installs.size(), 7u);
    EXPECT_EQ(vr->GetController(), nullptr);
    EXPECT_EQ(vr->GetMovie(), nullptr);
    EXPECT_FALSE(vr->IsOpen());
    QuicktimeVRTest::ExpectNeutral(*vr.Get(), "closed");
    vr.Release();
    EXPECT_EQ(runtime.terminated, 1);
    EXPECT_EQ(RKSysMoviePorts::GetWindowPort(window.window), nullptr) << "the port association is dropped";
}

TEST_F(QuicktimeVR, AMovieWithoutAPanoramaTrackIsDisposedAgain)
{
    ASSERT_TRUE(vr->Initialize());
    runtime.moviesArePanoramas = false;
    EXPECT_FALSE(vr->Open(MovieFixture("movie.mov").c_str()));
    EXPECT_EQ(vr->GetMovie(), nullptr);
    EXPECT_FALSE(vr->IsOpen());
    // Not initialised: no movie is a panorama.
    RKInterfacePtr<RKQuicktimeVR> other;
    other.Attach(new RKQuicktimeVR);
    runtime.moviesArePanoramas = true;
    EXPECT_FALSE(other->Open(MovieFixture("movie.mov").c_str()));
    runtime.initialiseFails = true;
    EXPECT_FALSE(other->Initialize());
}

TEST_F(QuicktimeVR, AnglesGoToTheRuntimeEachFollowedByAnUpdate)
{
    OpenPlaced();
    RKTestMovieVR::Instance* in = runtime.Last();
    vr->SetPanAngle(1.25f);
    vr->SetTiltAngle(-0.25f);
    vr->SetFieldOfView(0.75f);
    EXPECT_EQ(in->pan, 1.25f);
    EXPECT_EQ(in->tilt, -0.25f);
    EXPECT_EQ(in->fov, 0.75f);
    EXPECT_EQ(vr->GetPanAngle(), 1.25f);
    EXPECT_EQ(vr->GetTiltAngle(), -0.25f);
    EXPECT_EQ(vr->GetFieldOfView(), 0.75f);
    EXPECT_EQ(in->updates, (std::vector<int32_t>{1, 1, 1}));
    vr->Update();
    EXPECT_EQ(in->updates.size(), 4u);
    vr->ReservedSetterA(5);
    vr->ReservedSetterB(6);
    EXPECT_FALSE(vr->ReservedQuery(1, 2, 3));
}

TEST_F(QuicktimeVR, PanAndTiltLocksHoldOnlyWhileTheButtonIsDown)
{
    struct Case {
        bool panAllowed, tiltAllowed;
        float pan, tilt; // after two drag steps of 0.1
    } cases[] = {{true, true, 0.2f, 0.2f}, {false, true, 0.0f, 0.2f}, {true, false, 0.2f, 0.0f},
                 {false, false, 0.0f, 0.0f}};
    OpenPlaced();
    for (const Case& c : cases) {
        RKTestMovieVR::Instance* in = runtime.Last();
        in->pan = in->tilt = 0;
        vr->SetPanAllowed(c.panAllowed);
        vr->SetTiltAllowed(c.tiltAllowed);
        EXPECT_FALSE(vr->HandleMessage(0x0201, 0, 0)); // button down
        EXPECT_TRUE(vr->IsMouseDown());
        vr->HandleMessage(0x0200, 0, 0); // moves
        vr->HandleMessage(0x0200, 0, 0);
        vr->HandleMessage(0x0202, 0, 0); // up
        EXPECT_FALSE(vr->IsMouseDown());
        EXPECT_NEAR(in->pan, c.pan, 1e-6) << c.panAllowed << c.tiltAllowed;
        EXPECT_NEAR(in->tilt, c.tilt, 1e-6) << c.panAllowed << c.tiltAllowed;
        // The owner's own turns are never cancelled.
        vr->SetPanAngle(2.0f);
        vr->SetTiltAngle(0.3f);
        EXPECT_EQ(vr->GetPanAngle(), 2.0f);
        EXPECT_EQ(vr->GetTiltAngle(), 0.3f);
    }
    // Every other intercepted call goes on.
    for (const auto& [selector, cancelled] : runtime.intercepted)
        if (selector != RKSysMovieVR::kSetPanAngle && selector != RKSysMovieVR::kSetTiltAngle)
            EXPECT_FALSE(cancelled) << selector;
}

TEST_F(QuicktimeVR, TriggeredHotSpotsReachTheCallbackWhichMayCancelTheJump)
{
    OpenPlaced();
    RKTestMovieVR::Instance* in = runtime.Last();
    auto click = [&](uint32_t id) {
        runtime.Point(in, id);
        vr->HandleMessage(0x0201, 0, 0);
        vr->HandleMessage(0x0202, 0, 0);
    };
    // Without a callback the jump happens.
    click(3);
    EXPECT_EQ(vr->GetCurrentNodeID(), 2);

    Calls calls;
    vr->SetHotSpotTriggerCallback(reinterpret_cast<intptr_t>(&calls), &QuicktimeVRTest::Trigger);
    EXPECT_EQ(vr->GetUserData(), reinterpret_cast<intptr_t>(&calls));
    calls.answer = 1;
    click(8);
    EXPECT_EQ(vr->GetCurrentNodeID(), 2) << "cancelled";
    calls.answer = 0;
    click(8);
    EXPECT_EQ(vr->GetCurrentNodeID(), 3);
    // Parameters id and kind, three words of four bytes, cancel preset false.
    const std::vector<std::string> seen = {"trigger 8 1818848875 12 0", "trigger 8 1818848875 12 0"};
    EXPECT_EQ(calls.seen, seen);

    // A second user data that is not 0 keeps the first; the function is new.
    Calls other;
    vr->SetHotSpotTriggerCallback(reinterpret_cast<intptr_t>(&other), &QuicktimeVRTest::OtherTrigger);
    EXPECT_EQ(vr->GetUserData(), reinterpret_cast<intptr_t>(&calls));
    click(7);
    EXPECT_EQ(calls.seen.back(), "other 7");
    EXPECT_TRUE(other.seen.empty());
    // 0 clears it; then a new one is taken.
    vr->SetHotSpotTriggerCallback(0, nullptr);
    EXPECT_EQ(vr->GetUserData(), 0);
    vr->SetHotSpotTriggerCallback(reinterpret_cast<intptr_t>(&other), &QuicktimeVRTest::Trigger);
    EXPECT_EQ(vr->GetUserData(), reinterpret_cast<intptr_t>(&other));
}

TEST_F(QuicktimeVR, MouseOversReportEnteringAndLeavingOnly)
{
    OpenPlaced();
    RKTestMovieVR::Instance* in = runtime.Last();
    ASSERT_TRUE(in->mouseOver);
    runtime.Point(in, 3); // no callback: skipped
    Calls calls;
    vr->SetMouseOverCallback(reinterpret_cast<intptr_t>(&calls), &QuicktimeVRTest::Over);
    runtime.Point(in, 7);
    runtime.Point(in, 0);
    struct Case {
        int32_t flags;
        const char* seen;
    } cases[] = {{RKSysMovieVR::kMouseEnter, "in 9"}, {RKSysMovieVR::kMouseWithin, nullptr},
                 {RKSysMovieVR::kMouseLeave, "out 9"}, {5, nullptr}};
    for (const Case& c : cases) {
        const size_t before = calls.seen.size();
        EXPECT_EQ(in->mouseOver(in, 9, c.flags, in->mouseOverReference), RKSysMovieVR::kNoError);
        if (c.seen)
            EXPECT_EQ(calls.seen.back(), c.seen);
        else
            EXPECT_EQ(calls.seen.size(), before) << c.flags;
    }
    EXPECT_EQ(calls.seen[0], "out 3");
    EXPECT_EQ(calls.seen[1], "in 7");
    EXPECT_EQ(calls.seen[2], "out 7");
}

TEST_F(QuicktimeVR, HotSpotSelectionsTypesAndTheVisibleOnes)
{
    struct Map {
        int32_t selection;
        uint32_t value;
        int32_t runtimeSelection;
        uint32_t runtimeValue;
    } maps[] = {{3, 7, 2, 0},         {7, 7, 2, 0}, {2, IRKQuicktimeVR::kUrl, 1, IRKQuicktimeVR::kUrl},
                {1, 7, 0, 7},         {0, 9, 0, 9}, {4, 9, 4, 9}};
    for (const Map& m : maps) {
        int32_t s = -1;
        uint32_t v = 1;
        RKQuicktimeVR::MapHotSpotSelection(m.selection, m.value, s, v);
        EXPECT_EQ(s, m.runtimeSelection) << m.selection;
        EXPECT_EQ(v, m.runtimeValue) << m.selection;
    }
    OpenPlaced();
    RKTestMovieVR::Instance* in = runtime.Last();
    const uint32_t* ids = nullptr;
    EXPECT_EQ(vr->GetVisibleHotSpotCount(&ids), 4);
    // Kind 'link' off: only hot spots 3 and 8.
    EXPECT_TRUE(vr->EnableHotSpot(2, IRKQuicktimeVR::kLink, false));
    EXPECT_EQ(runtime.lastSelection, RKSysMovieVR::kHotSpotsOfType);
    ASSERT_EQ(vr->GetVisibleHotSpotCount(&ids), 2);
    EXPECT_EQ(ids[0], 7u);
    EXPECT_EQ(ids[1], 9u);
    EXPECT_TRUE(vr->EnableHotSpot(1, 9, false));
    EXPECT_EQ(vr->GetVisibleHotSpotCount(), 1);
    EXPECT_FALSE(vr->EnableHotSpot(1, 99, true)) << "no such hot spot";
    EXPECT_FALSE(vr->EnableHotSpot(4, 9, true)) << "a selection the runtime does not know";
    EXPECT_TRUE(vr->EnableHotSpot(3, 123, true));
    EXPECT_EQ(runtime.lastValue, 0u);
    EXPECT_EQ(vr->GetVisibleHotSpotCount(), 4);
    EXPECT_TRUE(vr->EnableHotSpot(3, 0, false));
    EXPECT_EQ(vr->GetVisibleHotSpotCount(&ids), 0);
    EXPECT_EQ(ids, nullptr);
    in->hotSpots[1].enabled = true;

    EXPECT_EQ(vr->GetHotSpotType(7), int32_t(IRKQuicktimeVR::kUrl));
    EXPECT_EQ(vr->GetHotSpotType(9), int32_t(IRKQuicktimeVR::kUndefined));
    EXPECT_EQ(vr->GetHotSpotType(99), -1);
    EXPECT_EQ(runtime.intercepted.back().first, RKSysMovieVR::kGetHotSpotType);
}

TEST_F(QuicktimeVR, ViewingLimitsNodesAndTheCursorAction)
{
    OpenPlaced();
    struct Case {
        int32_t kind;
        bool given;
        float lo, hi;
    } cases[] = {{0, true, -3.14159f, 3.14159f}, {1, true, -0.5f, 0.5f}, {2, false, 7, 8}, {9, false, 7, 8}};
    for (const Case& c : cases) {
        float lo = 7, hi = 8;
        EXPECT_EQ(vr->GetViewingLimits(c.kind, lo, hi), c.given) << c.kind;
        EXPECT_EQ(lo, c.lo) << c.kind;
        EXPECT_EQ(hi, c.hi) << c.kind;
    }
    EXPECT_EQ(vr->GetCurrentNodeID(), 1);
    ASSERT_NE(vr->GetController(), nullptr);
    EXPECT_TRUE(vr->GetController()->IsCursorSettingEnabled());
    vr->SetCursorEnabled(false);
    EXPECT_FALSE(vr->GetController()->IsCursorSettingEnabled());
    vr->SetCursorEnabled(true);
    EXPECT_TRUE(vr->GetController()->IsCursorSettingEnabled());
    EXPECT_EQ(vr->GetController()->DoAction(58, 1), RKSysMovies::kParamError);
}

TEST_F(QuicktimeVR, MessagesGoToTheControllerAndRedrawTheMovie)
{
    EXPECT_FALSE(vr->HandleMessage(15, 0, 0)) << "nothing open";
    OpenPlaced(RKRect(0, 0, 160, 120));
    const auto frames = MovieFixtureBytes("movie_mov.bgr0");
    const int32_t events = vr->GetController()->GetEventsTaken();
    for (uint32_t m : {15u, 5u, 532u, 0x0200u})
        EXPECT_FALSE(vr->HandleMessage(m, 0, 0)) << m;
    EXPECT_EQ(vr->GetController()->GetEventsTaken(), events + 4);
    // The paint reached the controller, which drew the movie into the window.
    EXPECT_GE(vr->GetMovie()->GetFramesDrawn(), 1);
    EXPECT_LE(WindowDifference(window.window, frames, 0, 160, 120), 1);
}
