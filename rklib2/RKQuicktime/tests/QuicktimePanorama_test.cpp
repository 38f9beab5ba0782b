// The panorama player over the system's own panorama runtime, on the movie
// the tests' QuickTime VR writer makes (testsupport/qtvr_writer.py): two
// nodes, each a cylinder of eight coloured bands 768 pixels around and 192
// high, its tiles encoded by ffmpeg. The colours the window shows at given
// pans are worked out here from the writer's layout (pan grows to the left;
// band k covers pans 360 - 45 (k + 1) to 360 - 45 k degrees), the limits
// from its cylinder; hot spots are clicked and pointed at through the
// controller's events, and damaged copies of the movie do not open.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/RKSysMovies.h"
#include "platform/RKSysWindow.h"
#include "platform/RKSysWindowDC.h"
#include "rklib2/RKDSVideo/tests/VideoFixtures.h"
#include "rklib2/RKQuicktime/RKQuicktimeVR.h"
#include "rklib2/RKQuicktime/tests/MovieFixtures.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "testsupport/RKTestTempDir.h"

namespace QuicktimePanoramaTest {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kBands[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x804000, 0xFFFFFF};

// The band colour of node 1 (node 2 runs the bands backwards) at a pan.
uint32_t BandAt(double degrees, int32_t node = 1)
{
    double left = std::fmod(360.0 - degrees, 360.0);
    if (left < 0)
        left += 360.0;
    const int32_t k = int32_t(left / 45.0) % 8;
    return kBands[node == 1 ? k : 7 - k];
}

uint32_t WindowPixel(RKSysHWND window, int32_t x, int32_t y)
{
    RKSysWindowDC* dc = RKSysGetDC(window);
    uint32_t p = 0xDEADBEEF;
    if (dc && dc->GetPixels()) {
        const RKSysPoint o = dc->GetOrigin();
        p = dc->GetPixels()[size_t(o.y + y) * size_t(dc->GetStoreWidth()) + size_t(o.x + x)] & 0xFFFFFF;
    }
    RKSysReleaseDC(window, dc);
    return p;
}

struct Seen {
    std::vector<std::string> calls;
    uint8_t cancel = 0;
    RKQuicktimeVR* closeOnTrigger = nullptr; // a handler that closes the panorama
};

void Trigger(intptr_t data, const uint32_t* parameters, uint32_t size, uint8_t* cancel)
{
    auto* seen = reinterpret_cast<Seen*>(data);
    seen->calls.push_back("trigger " + std::to_string(parameters[0]) + " " + std::to_string(size));
    *cancel = seen->cancel;
    if (seen->closeOnTrigger)
        seen->closeOnTrigger->Close();
}

void Over(intptr_t data, uint32_t id, bool entering)
{
    reinterpret_cast<Seen*>(data)->calls.push_back((entering ? "in " : "out ") + std::to_string(id));
}

class QuicktimePanorama : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.ok);
        vr.Attach(new RKQuicktimeVR);
        ASSERT_TRUE(vr->Initialize());
        vr->SetWindow(window.window);
    }
    void OpenPlaced()
    {
        ASSERT_TRUE(vr->Open(MovieFixture("panorama.mov").c_str()));
        vr->SetRect(RKRect(0, 0, 320, 240));
        ASSERT_NE(vr->GetInstance(), nullptr);
        vr->SetHotSpotTriggerCallback(reinterpret_cast<intptr_t>(&seen), &Trigger);
        vr->SetMouseOverCallback(reinterpret_cast<intptr_t>(&seen), &Over);
    }
    // An event at a point of the window, as the controller is offered it.
    bool Offer(uint16_t what, int32_t x, int32_t y)
    {
        RKSysMovieEvent e;
        e.what = what;
        e.where = RKSysPoint{x, y};
        RKSysClientToScreen(window.window, e.where);
        return vr->GetController()->IsPlayerEvent(e);
    }
    void Click(int32_t x, int32_t y)
    {
        Offer(RKSysMovieEvent::kMouseDown, x, y);
        Offer(RKSysMovieEvent::kMouseUp, x, y);
    }
    void Pan(double degrees) { vr->SetPanAngle(float(degrees * kPi / 180.0)); }
    double PanDegrees() { return vr->GetPanAngle() * 180.0 / kPi; }

    VideoWindow window;
    RKInterfacePtr<RKQuicktimeVR> vr;
    Seen seen;
};

} // namespace QuicktimePanoramaTest

using QuicktimePanoramaTest::BandAt;
using QuicktimePanoramaTest::kPi;
using QuicktimePanoramaTest::QuicktimePanorama;
using QuicktimePanoramaTest::WindowPixel;

TEST_F(QuicktimePanorama, ShowsTheBandUnderEachPanAndTheNeighboursOnEitherSide)
{
    OpenPlaced();
    RKRect box;
    vr->GetRect(box);
    EXPECT_EQ(box, RKRect(0, 0, 320, 240)) << "the VR track's box";
    EXPECT_EQ(vr->GetCurrentNodeID(), 1);
    EXPECT_NEAR(vr->GetFieldOfView(), 60.0 * kPi / 180.0, 1e-5) << "the default field of view";
    for (int32_t k = 0; k < 8; ++k) {
        // The middle of band k, and the edge between bands k and k + 1:
        // band k to the left of the centre (greater pans), k + 1 right.
        const double middle = 360.0 - 45.0 * (k + 0.5), edge = 360.0 - 45.0 * (k + 1);
        Pan(middle);
        EXPECT_EQ(WindowPixel(window.window, 160, 120), BandAt(middle)) << "pan " << middle;
        Pan(edge);
        EXPECT_EQ(WindowPixel(window.window, 150, 120), BandAt(edge + 2)) << "pan " << edge;
        EXPECT_EQ(WindowPixel(window.window, 170, 120), BandAt(edge - 2)) << "pan " << edge;
    }
}

TEST_F(QuicktimePanorama, LimitsComeFromTheCylinderAndHoldTheAngles)
{
    OpenPlaced();
    const double maxTilt = std::atan(96.0 / (768.0 / (2 * kPi)));
    struct Case {
        int32_t kind;
        double minimum, maximum;
    } cases[] = {{0, 0, 2 * kPi}, {1, -maxTilt, maxTilt}, {2, 5.0 * kPi / 180, 2 * maxTilt}};
    for (const Case& c : cases) {
        float lo = 0, hi = 0;
        ASSERT_TRUE(vr->GetViewingLimits(c.kind, lo, hi)) << c.kind;
        EXPECT_NEAR(lo, c.minimum, 1e-4) << c.kind;
        EXPECT_NEAR(hi, c.maximum, 1e-4) << c.kind;
    }
    float lo = 0, hi = 0;
    EXPECT_FALSE(vr->GetViewingLimits(7, lo, hi));
    // Pans wrap around the circle.
    Pan(-10);
    EXPECT_NEAR(PanDegrees(), 350.0, 1e-3);
    Pan(370);
    EXPECT_NEAR(PanDegrees(), 10.0, 1e-3);
    // The field of view stays within its limits, and the tilt keeps the
    // view on the picture: at the widest field there is no tilt left.
    vr->SetFieldOfView(3.0f);
    EXPECT_NEAR(vr->GetFieldOfView(), 2 * maxTilt, 1e-5);
    vr->SetTiltAngle(1.0f);
    EXPECT_NEAR(vr->GetTiltAngle(), 0.0, 1e-5);
    vr->SetFieldOfView(0.01f);
    EXPECT_NEAR(vr->GetFieldOfView(), 5.0 * kPi / 180, 1e-5);
    vr->SetFieldOfView(float(40.0 * kPi / 180));
    vr->SetTiltAngle(1.0f);
    EXPECT_NEAR(vr->GetTiltAngle(), maxTilt - 20.0 * kPi / 180, 1e-5);
    vr->SetTiltAngle(-1.0f);
    EXPECT_NEAR(vr->GetTiltAngle(), -(maxTilt - 20.0 * kPi / 180), 1e-5);
    // Tilted all the way up, the window's top row is still the picture.
    vr->SetTiltAngle(1.0f);
    Pan(337.5);
    EXPECT_EQ(WindowPixel(window.window, 160, 0), BandAt(337.5));
    EXPECT_EQ(WindowPixel(window.window, 160, 239), BandAt(337.5));
}

TEST_F(QuicktimePanorama, HotSpotsAreFoundUnderThePointerAndALinkChangesTheNode)
{
    OpenPlaced();
    Pan(110);
    const uint32_t* ids = nullptr;
    ASSERT_EQ(vr->GetVisibleHotSpotCount(&ids), 1);
    EXPECT_EQ(ids[0], 5u);
    EXPECT_EQ(vr->GetHotSpotType(5), int32_t(IRKQuicktimeVR::kLink));
    EXPECT_EQ(vr->GetHotSpotType(9), int32_t(IRKQuicktimeVR::kUrl));
    EXPECT_EQ(vr->GetHotSpotType(7), -1);
    // Pointing at it and away; a press and release on it triggers it and
    // the link goes to node 2, shown at the pan the link gives (67.5).
    EXPECT_TRUE(Offer(RKSysMovieEvent::kNull, 160, 120));
    Offer(RKSysMovieEvent::kNull, 162, 121);
    Offer(RKSysMovieEvent::kNull, 10, 10);
    Click(160, 120);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"in 5", "out 5", "trigger 5 12"}));
    EXPECT_EQ(vr->GetCurrentNodeID(), 2);
    EXPECT_NEAR(PanDegrees(), 67.5, 1e-3);
    EXPECT_EQ(WindowPixel(window.window, 160, 120), BandAt(67.5, 2));

    // A callback that cancels keeps the node; disabled hot spots do not
    // trigger; enabling all brings them back.
    seen.calls.clear();
    seen.cancel = 1;
    Pan(110);
    Click(160, 120);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"trigger 6 12"}));
    EXPECT_EQ(vr->GetCurrentNodeID(), 2);
    seen.calls.clear();
    seen.cancel = 0;
    EXPECT_TRUE(vr->EnableHotSpot(2, IRKQuicktimeVR::kLink, false));
    Click(160, 120);
    EXPECT_TRUE(seen.calls.empty());
    EXPECT_EQ(vr->GetVisibleHotSpotCount(), 0);
    EXPECT_TRUE(vr->EnableHotSpot(3, 0, true));
    Click(160, 120);
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"trigger 6 12"}));
    // Back at node 1's default pan, 0: the seam, band 7 on the left and
    // band 0 on the right.
    EXPECT_EQ(vr->GetCurrentNodeID(), 1);
    EXPECT_NEAR(PanDegrees(), 0.0, 1e-3);
    EXPECT_EQ(WindowPixel(window.window, 150, 120), BandAt(2, 1));
    EXPECT_EQ(WindowPixel(window.window, 170, 120), BandAt(-2, 1));
    // Outside the view the button is not the panorama's.
    EXPECT_FALSE(Offer(RKSysMovieEvent::kMouseDown, 400, 120));
    // A handler may close the panorama while the runtime calls it.
    seen.calls.clear();
    seen.closeOnTrigger = vr.Get();
    Pan(110);
    Offer(RKSysMovieEvent::kMouseDown, 160, 120);
    EXPECT_TRUE(vr->GetController()->IsPlayerEvent([&] {
        RKSysMovieEvent e;
        e.what = RKSysMovieEvent::kMouseUp;
        e.where = RKSysPoint{160, 120};
        RKSysClientToScreen(window.window, e.where);
        return e;
    }()));
    EXPECT_EQ(seen.calls, (std::vector<std::string>{"trigger 5 12"}));
    EXPECT_FALSE(vr->IsOpen());
    EXPECT_EQ(vr->GetInstance(), nullptr);
}

TEST_F(QuicktimePanorama, DraggingGrabsThePictureUnlessPanningIsLocked)
{
    OpenPlaced();
    Pan(300);
    // 40 pixels to the right at 60 degrees over 240 rows turn the view 10
    // degrees to the left.
    Offer(RKSysMovieEvent::kMouseDown, 160, 120);
    Offer(RKSysMovieEvent::kNull, 200, 120);
    EXPECT_NEAR(PanDegrees(), 310.0, 1e-3);
    EXPECT_EQ(WindowPixel(window.window, 160, 120), BandAt(310));
    Offer(RKSysMovieEvent::kMouseUp, 200, 120);
    EXPECT_TRUE(seen.calls.empty()) << "a drag is no click";
    vr->SetPanAllowed(false);
    Offer(RKSysMovieEvent::kMouseDown, 160, 120);
    Offer(RKSysMovieEvent::kNull, 100, 120);
    EXPECT_NEAR(PanDegrees(), 310.0, 1e-3);
    Offer(RKSysMovieEvent::kMouseUp, 100, 120);
    Pan(250);
    EXPECT_NEAR(PanDegrees(), 250.0, 1e-3) << "the lock holds only while the button is down";

    // Moving, the view is drawn at the nearest texels; at rest, blended:
    // dragged onto the edge between bands 0 and 1 (pan 315), the pixel at
    // the centre is one band's colour until the button is let go.
    vr->SetPanAllowed(true);
    // A press whose window loses the mouse ends there: later moves do not drag.
    Offer(RKSysMovieEvent::kMouseDown, 160, 120);
    EXPECT_TRUE(vr->IsMouseDown());
    RKSysReleaseCapture();
    Offer(RKSysMovieEvent::kNull, 200, 120);
    EXPECT_FALSE(vr->IsMouseDown());
    Offer(RKSysMovieEvent::kNull, 220, 120);
    EXPECT_NEAR(PanDegrees(), 250.0, 1e-3);
    Pan(300);
    Offer(RKSysMovieEvent::kMouseDown, 100, 120);
    Offer(RKSysMovieEvent::kNull, 160, 120);
    EXPECT_NEAR(PanDegrees(), 315.0, 1e-3);
    const uint32_t moving = WindowPixel(window.window, 160, 120);
    EXPECT_TRUE(moving == BandAt(314) || moving == BandAt(316)) << std::hex << moving;
    Offer(RKSysMovieEvent::kMouseUp, 160, 120);
    const uint32_t still = WindowPixel(window.window, 160, 120);
    EXPECT_NE(still, BandAt(314)) << std::hex << still;
    EXPECT_NE(still, BandAt(316)) << std::hex << still;
}

TEST_F(QuicktimePanorama, MoviesItCannotReadDoNotOpenAndTheTraceSaysWhy)
{
    const std::vector<uint8_t> good = MovieFixtureBytes("panorama.mov");
    ASSERT_GT(good.size(), 1000u);
    auto at = [&](const char* text) {
        const auto it = std::search(good.begin(), good.end(), text, text + std::strlen(text));
        return it == good.end() ? size_t(0) : size_t(it - good.begin());
    };
    const size_t hdlr = at("mhlrqtvr"), pdat = at("pdat"), imgt = at("imgt");
    ASSERT_TRUE(hdlr && pdat && imgt);
    struct Case {
        const char* name;
        size_t offset;
        std::vector<uint8_t> bytes;
        size_t cut;
        const char* why;
    } cases[] = {
        {"cut", 0, {}, good.size() / 2, "does not open as a movie"},
        {"no VR track", hdlr + 7, {'X'}, 0, "no QuickTime VR track"},
        // The atom's data starts 16 bytes after its type; the frames down
        // are 58 bytes into it.
        {"no tiles", pdat + 16 + 58, {0, 0}, 0, "image size or tiles are out of range"},
        {"no image track", imgt + 4, {0, 0, 0, 9}, 0, "image track is missing"},
        {"huge image", pdat + 16 + 48, {0x7F, 0xFF, 0xFF, 0xFF}, 0, "out of range"},
        // The type follows the flags, 76 bytes in.
        {"cubic", pdat + 16 + 76, {'c', 'u', 'b', 'e'}, 0, "cubic panoramas are not shown"},
    };
    RKTestTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + ptrdiff_t(c.offset));
        if (c.cut)
            bytes.resize(c.cut);
        const std::string path = dir.Path() + "/damaged.mov";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::string all;
        RKSetTraceCapture([&](const std::string& t) { all += t; });
        const bool opened = vr->Open(path.c_str());
        RKSetTraceCapture(nullptr);
        EXPECT_FALSE(opened);
        EXPECT_EQ(vr->GetMovie(), nullptr);
        EXPECT_NE(all.find("the panorama does not open"), std::string::npos) << all;
        EXPECT_NE(all.find(c.why), std::string::npos) << all;
    }
}

TEST_F(QuicktimePanorama, AnObjectMovieStepsThroughItsViewsByPanAndTilt)
{
    // The writer's object: 8 columns 45 degrees of pan apart around the
    // circle, 3 rows 30 degrees of tilt apart (row 0 at tilt 30), each view
    // one colour: (32 column, 100 row + 20, 200 - 20 column). The view is
    // the one nearest the angles.
    auto colour = [](int32_t row, int32_t column) {
        return uint32_t(32 * column) << 16 | uint32_t(100 * row + 20) << 8 | uint32_t(200 - 20 * column);
    };
    ASSERT_TRUE(vr->Open(MovieFixture("object.mov").c_str()));
    RKRect box;
    vr->GetRect(box);
    EXPECT_EQ(box, RKRect(0, 0, 160, 120));
    vr->SetRect(RKRect(0, 0, 160, 120));
    ASSERT_NE(vr->GetInstance(), nullptr);
    EXPECT_EQ(WindowPixel(window.window, 80, 60), colour(1, 0)) << "the default view: pan 0, tilt 0";
    struct Case {
        double pan, tilt;
        int32_t row, column;
    } cases[] = {{45, 0, 1, 1},    {100, 0, 1, 2}, {330, 0, 1, 7},  {337.6, 0, 1, 0},
                 {-45, 30, 0, 7},  {22, 14, 1, 0}, {23, 16, 0, 1},  {180, -30, 2, 4},
                 {200, -80, 2, 4}};
    for (const Case& c : cases) {
        Pan(c.pan);
        vr->SetTiltAngle(float(c.tilt * kPi / 180));
        EXPECT_EQ(WindowPixel(window.window, 80, 60), colour(c.row, c.column)) << c.pan << ", " << c.tilt;
    }
    float lo = 0, hi = 0;
    ASSERT_TRUE(vr->GetViewingLimits(1, lo, hi));
    EXPECT_NEAR(lo, -30 * kPi / 180, 1e-5);
    EXPECT_NEAR(hi, 30 * kPi / 180, 1e-5);
    EXPECT_NEAR(vr->GetTiltAngle(), -30 * kPi / 180, 1e-5) << "held at the lowest row's tilt";
    // A drag across the window turns the object by its motion scale (180
    // degrees): a quarter of the width is a 45-degree step.
    Pan(0);
    vr->SetTiltAngle(0);
    Offer(RKSysMovieEvent::kMouseDown, 40, 60);
    Offer(RKSysMovieEvent::kNull, 80, 60);
    Offer(RKSysMovieEvent::kMouseUp, 80, 60);
    EXPECT_NEAR(PanDegrees(), 45.0, 1e-3);
    EXPECT_EQ(WindowPixel(window.window, 80, 60), colour(1, 1));
    EXPECT_EQ(vr->GetVisibleHotSpotCount(), 0);
    EXPECT_EQ(vr->GetCurrentNodeID(), 1);
}

TEST_F(QuicktimePanorama, ARotatedPictureDescribedByThePanoramasOwnSizeShowsTheSame)
{
    // The writer describes the stored picture (192 x 768 in 1 x 4 tiles);
    // the same fields may give the panorama's own size and strips across
    // (768 x 192 in 4 x 1), for the image and the hot spots alike.
    std::vector<uint8_t> bytes = MovieFixtureBytes("panorama.mov");
    const char* pdat = "pdat";
    auto at = std::search(bytes.begin(), bytes.end(), pdat, pdat + 4);
    ASSERT_NE(at, bytes.end());
    // The sizes and frames start 48 bytes into the atom's data, 16 after its type.
    const size_t sizes = size_t(at - bytes.begin()) + 16 + 48;
    const uint8_t swapped[] = {0, 0, 3, 0, 0, 0, 0, 192, 0, 4, 0, 1};
    for (size_t block : {sizes, sizes + 12})
        std::copy(std::begin(swapped), std::end(swapped), bytes.begin() + ptrdiff_t(block));
    RKTestTempDir dir;
    const std::string path = dir.Path() + "/described.mov";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(vr->Open(path.c_str()));
    vr->SetRect(RKRect(0, 0, 320, 240));
    for (double pan : {22.5, 157.5, 292.5}) {
        Pan(pan);
        EXPECT_EQ(WindowPixel(window.window, 160, 120), BandAt(pan)) << pan;
    }
    Pan(110);
    EXPECT_EQ(vr->GetVisibleHotSpotCount(), 1);
}

TEST(QuicktimePanoramaRuntime, AHandleThatIsNoInstanceOfItsIsRefused)
{
    // Another runtime's instance, or one already gone, reaches the system's
    // runtime when that other runtime is taken away first.
    int32_t foreign = 0;
    RKSysMovieVR& vr = RKSysMovieVR::Current();
    EXPECT_EQ(vr.SetPanAngle(&foreign, 1.0f), RKSysMovieVR::kBadInstance);
    EXPECT_EQ(vr.InstallInterceptProc(&foreign, RKSysMovieVR::kSetPanAngle, nullptr, 0, 0), RKSysMovieVR::kBadInstance);
    EXPECT_EQ(vr.SetMouseOverHotSpotProc(&foreign, nullptr, 0, 0), RKSysMovieVR::kBadInstance);
    EXPECT_EQ(vr.GetPanAngle(&foreign), 0.0f);
    EXPECT_EQ(vr.GetCurrentNodeID(&foreign), 0u);
    EXPECT_FALSE(vr.HandleEvent(&foreign, RKSysMovieEvent{}));
    EXPECT_EQ(foreign, 0);
}
