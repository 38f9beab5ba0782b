// The video object: its stored record at the versions on either side of
// the extra bytes, the action's record and its old codes, the presentation
// chosen at attach, the drawable's placement, the window's place for every
// scale mode and the clamped seek targets.
#include <gtest/gtest.h>

#include <string>

#include "PLXCommon/Actions/PLXVideoObjectAction.h"
#include "PLXCommon/Objects/PLXPlayerVideo.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKGfxObject/IRKGfxImageObject.h"

namespace VideoTest {

// The carried bytes are written only in the versions that have them.
std::string VideoLines(bool extra = true)
{
    return std::string("  video 1/5/1\n    properties\n      flags 0x0326\n      loop 2\n      keylow 0x00FF00\n"
                       "      silent 1\n") +
           (extra ? "      extra1 7\n      extra2 9\n" : "") +
           "      file\n        name \"clip.avi\"\n"
           "        type 6\n      keyhigh 0x00FF10\n      online 0\n      embedded 0\n"
           "      active\n        hotspot\n          graphical\n            rect 10 20 170 140\n";
}

TEST(VideoRecord, ReadsEveryFieldAndTheExtraBytesOnlyAboveTheirVersion)
{
    for (uint32_t version : {0x5000021u, 0x5000022u}) {
        SCOPED_TRACE(version);
        PLXWrittenFolder folder(version, VideoLines(version > 0x5000021));
        PLXPlayerVideo video(PLXObjectCode(1, 5, 1));
        try {
            video.Read(folder.File());
        } catch (const RKFileNonFatalException&) {
            FAIL() << "the video did not read";
        }
        PLXVideo::PLXVideoProperties* p = video.GetVideoProperties();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->flags, 0x0326);
        EXPECT_EQ(p->loopCount, 2);
        EXPECT_EQ(p->keyLow, 0x00FF00);
        EXPECT_EQ(p->silent, 1);
        EXPECT_EQ(p->extra1, version > 0x5000021 ? 7 : 255);
        EXPECT_EQ(p->extra2, version > 0x5000021 ? 9 : 255);
        EXPECT_EQ(std::string(p->file.GetName().GetText()), "clip.avi");
        EXPECT_EQ(p->file.GetType().GetCode(), 6u);
        EXPECT_EQ(p->keyHigh, 0x00FF10);
        EXPECT_EQ(p->extraWord, 0x00080008u);
        EXPECT_EQ(p->online, 0);
        EXPECT_EQ(p->onlineEmbedded, 0);
        RKRect r;
        video.GetDesignRect(r);
        EXPECT_EQ(r, RKRect(10, 20, 170, 140));

        // The copy carries every field and opens nothing.
        PLXPlayerVideo copy(video);
        EXPECT_EQ(copy.GetVideoProperties()->keyHigh, 0x00FF10);
        EXPECT_EQ(copy.GetVideoProperties()->extra1, p->extra1);
        EXPECT_FALSE(copy.IsOpened());
    }
}

TEST(VideoRecord, ActionReadsItsValuesAndOldCodes)
{
    struct Case {
        uint32_t version;
        int32_t stored, read;
    } cases[] = {
        {0x5000018, 200, 320}, {0x5000018, 201, 321}, {0x5000018, 204, 322}, {0x5000018, 323, 323},
        {0x5000019, 200, 200}, {0x5000019, 322, 322},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + std::to_string(c.stored));
        PLXWrittenFolder folder(c.version, "  videoaction 3/5/0\n    target 1/5/1\n    action " +
                                               std::to_string(c.stored) + "\n    first 1500\n    second 1\n"
                                               "    events 0\n");
        PLXVideoObjectAction action;
        action.Read(folder.File());
        EXPECT_EQ(action.GetActionCode(), c.read);
        EXPECT_EQ(action.GetTarget(), PLXObjectCode(1, 5, 1));
        EXPECT_EQ(action.GetFirstValue(), 1500);
        EXPECT_EQ(action.GetSecondValue(), 1);
        EXPECT_FALSE(action.GetEventFlag());
        std::unique_ptr<PLXActionListEntry> copy(action.Clone());
        EXPECT_TRUE(action.IsEqual(copy.get()));
    }
    PLXVideoObjectAction fresh;
    EXPECT_EQ(fresh.GetFirstValue(), -1);
    EXPECT_EQ(fresh.GetSecondValue(), -1);
    EXPECT_TRUE(fresh.GetEventFlag());
}

TEST(VideoPresentation, ChosenFromTheFlagsAndTheOnlineBytes)
{
    struct Case {
        uint16_t flags;
        uint8_t online, embedded;
        int32_t presentation;
    } cases[] = {
        {0x0010, 0, 1, PLXVideo::kWindowPlayer},        {0x0210, 0, 1, PLXVideo::kWindowPlayer},
        {0x0200, 0, 1, PLXVideo::kDrawnStreamPresentation}, {0x0000, 0, 1, PLXVideo::kOverlayStream},
        {0x0010, 1, 1, PLXVideo::kWindowPlayer},        {0x0010, 1, 0, PLXVideo::kDrawnStreamPresentation},
    };
    for (const Case& c : cases) {
        PLXVideo::PLXVideoProperties p;
        p.flags = c.flags;
        p.online = c.online;
        p.onlineEmbedded = c.embedded;
        EXPECT_EQ(PLXVideo::ChoosePresentation(p), c.presentation) << c.flags << " " << int(c.online);
    }
    EXPECT_EQ(PLXVideo::DrawModeFor(0), IRKGfxImageObject::kTopLeft);
    EXPECT_EQ(PLXVideo::DrawModeFor(1), IRKGfxImageObject::kTiled);
    EXPECT_EQ(PLXVideo::DrawModeFor(2), IRKGfxImageObject::kStretched);
    EXPECT_EQ(PLXVideo::DrawModeFor(6), IRKGfxImageObject::kFitted);
    EXPECT_EQ(PLXVideo::DrawModeFor(3), IRKGfxImageObject::kCentred);
}

TEST(VideoPlacement, EveryScaleModePlacesTheWindowAndItsPicture)
{
    const RKRect area(100, 50, 300, 200); // 200 x 150
    struct Case {
        int32_t mode;
        bool keep;
        RKRect video, target, inner;
        int32_t clipLeft, clipTop;
    } cases[] = {
        // natural size at the corner, cut to the area
        {0, false, RKRect(0, 0, 160, 120), RKRect(100, 50, 260, 170), RKRect(0, 0, 160, 120), 0, 0},
        {0, false, RKRect(0, 0, 320, 240), RKRect(100, 50, 300, 200), RKRect(0, 0, 320, 240), 0, 0},
        // stretched, and fitted keeping the aspect (centred)
        {2, false, RKRect(0, 0, 160, 120), RKRect(100, 50, 300, 200), RKRect(0, 0, 200, 150), 0, 0},
        {2, true, RKRect(0, 0, 160, 60), RKRect(100, 87, 300, 162), RKRect(0, 0, 200, 75), 0, 0},
        // centred: smaller inside, larger with negative offsets cut on all sides
        {3, false, RKRect(0, 0, 100, 50), RKRect(150, 100, 250, 150), RKRect(0, 0, 100, 50), 0, 0},
        {3, false, RKRect(0, 0, 320, 250), RKRect(100, 50, 300, 200), RKRect(-60, -50, 260, 200), 60, 50},
        // tiling a window is not defined: an empty window at the corner
        {1, false, RKRect(0, 0, 160, 120), RKRect(100, 50, 100, 50), RKRect(0, 0, 0, 0), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.keep ? " keep" : "") + " " + std::to_string(c.video.right));
        RKRect target, inner;
        int32_t cl = -1, ct = -1;
        PLXVideo::PlaceInArea(c.mode, c.keep, c.video, area, target, inner, cl, ct);
        EXPECT_EQ(target, c.target);
        EXPECT_EQ(inner, c.inner);
        EXPECT_EQ(cl, c.clipLeft);
        EXPECT_EQ(ct, c.clipTop);
    }
}

TEST(VideoSeek, TargetsAreClampedToTheLength)
{
    struct Case {
        int32_t mode, ms, position, length, target;
    } cases[] = {
        {0, 1500, 0, 4000, 1500}, {0, -10, 0, 4000, 0},    {0, 9000, 0, 4000, 4000},
        {1, 500, 1000, 4000, 1500}, {1, -3000, 1000, 4000, 0}, {2, -1000, 0, 4000, 3000},
        {2, 0, 0, 4000, 4000},    {7, 123, 2500, 4000, 2500}, {1, 0x7FFFFFFF, 10, 4000, 4000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PLXVideo::SeekTarget(c.mode, c.ms, c.position, c.length), c.target)
            << c.mode << " " << c.ms << " " << c.position;
}

TEST(VideoPlayback, NothingOpensOrPlaysWithoutASession)
{
    PLXWrittenFolder folder(0x5000110, VideoLines());
    PLXPlayerVideo video(PLXObjectCode(1, 5, 1));
    video.Read(folder.File());
    video.Play(0, -1, true);
    EXPECT_FALSE(video.IsOpened());
    EXPECT_FALSE(video.IsPlaying());
    video.Seek(0, 100);
    video.Stop(false, true, true);
    EXPECT_EQ(video.GetPositionMs(), -1);
    EXPECT_EQ(video.GetLengthMs(), -1);
    RKString id;
    struct Url {
        const char* in;
        uint8_t embedded;
        const char* out;
        const char* id;
    } urls[] = {
        {"http://www.youtube.com/watch?v=abc123&t=5", 1, "http://www.youtube.com/v/abc123?version=2", ""},
        {"https://www.youtube.com/watch?v=abc123", 0, "https://www.youtube.com/apiplayer?version=2", "abc123"},
        {"HTTP://www.youtube.com/watch?v=abc123", 1, "HTTP://www.youtube.com/watch?v=abc123", ""},
        {"http://example.org/watch?v=abc123", 1, "http://example.org/watch?v=abc123", ""},
    };
    for (const Url& u : urls) {
        video.GetVideoProperties()->onlineEmbedded = u.embedded;
        EXPECT_EQ(std::string(video.ConvertOnlineVideoUrl(u.in, id).GetText()), u.out);
        EXPECT_EQ(std::string(id.GetText()), u.id);
    }
}

} // namespace VideoTest
