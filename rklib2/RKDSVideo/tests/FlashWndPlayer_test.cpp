// The Flash window player and the command protocol it shares with the
// stream, over the layer's stand-in control: the embedding calls, the
// command queue and its 1 ms and 10 ms polls, FLV files and addresses
// painted into the window against ffmpeg's decode, the sound against
// ffmpeg's PCM, the end of play, and the sources that never play here (Flash
// movies, outside player movies, the online video site).
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysFlash.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysResource.h"
#include "rklib2/RKDSVideo/RKFlashWndPlayer.h"
#include "rklib2/RKDSVideo/tests/VideoFixtures.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "testsupport/RKTestHttpServer.h"

namespace {

// Every trace text while it lives.
class FlashTraces {
public:
    FlashTraces()
    {
        RKSetTraceCapture([this](const std::string& text) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_all += text;
        });
    }
    ~FlashTraces() { RKSetTraceCapture(RKTraceCapture()); }
    bool Contains(const char* text)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_all.find(text) != std::string::npos;
    }

private:
    std::mutex m_lock;
    std::string m_all;
};

class FlashWndPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.ok);
        player.Attach(new RKFlashWndPlayer);
    }
    void TearDown() override
    {
        if (player)
            player->Close();
        player.Release();
        EXPECT_EQ(RKSysFlash::GetLiveControls(), 0);
    }
    // One protocol poll at the clock's time, a millisecond on.
    uint32_t Poll()
    {
        RKSysAdvanceVirtualClockTo(RKSysGetTickCount64() + 1);
        const uint32_t now = RKSysTimeGetTime();
        uint32_t next = 0;
        EXPECT_TRUE(player->UpdateScheduled(now, next));
        return next - now;
    }
    // Polls until no command waits.
    void Settle()
    {
        for (int i = 0; i < 20 && player->IsCommandPending(); ++i)
            Poll();
        ASSERT_FALSE(player->IsCommandPending());
    }
    bool EndPosted()
    {
        RKSysMSG m;
        bool posted = false;
        while (RKSysPeekMessage(m, window.window, RKFlashWndPlayer::kEndMessage, RKFlashWndPlayer::kEndMessage, RK_PM_REMOVE))
            posted = posted || (m.message == RKFlashWndPlayer::kEndMessage && m.wParam == 0 && m.lParam == 0);
        return posted;
    }
    VideoWindow window;
    RKInterfacePtr<RKFlashWndPlayer> player;
};

} // namespace

TEST(FlashTexts, TimesAndCountsReadAsTheHostReadsThem)
{
    struct Case {
        const char* text;
        int32_t ms;
    };
    // Seconds in the C locale, times 1000, toward zero.
    for (const Case& c : {Case{"1.5", 1500}, Case{"0.0835", 83}, Case{"4.35", 4350}, Case{"4.3509", 4350}, Case{"-0.0019", -1}, Case{"12", 12000},
                          Case{"", 0}, Case{"abc", 0}, Case{"1,5", 1000}, Case{"1e3", 1000000},
                          Case{"nan", 0}, Case{"99999999", INT32_MAX}, Case{"-99999999", INT32_MIN}}) {
        EXPECT_EQ(RKSysFlash::ParseSecondsToMs(c.text), c.ms) << c.text;
    }
    for (const Case& c : {Case{"12345", 12345}, Case{"", 0}, Case{"x", 0}, Case{"-3", -3},
                          Case{"9999999999", INT32_MAX}, Case{"77 bytes", 77}})
        EXPECT_EQ(RKSysFlash::ParseCount(c.text), c.ms) << c.text;
    for (const Case& c : {Case{"0.000", 0}, Case{"0.083", 83}, Case{"2.000", 2000}, Case{"-0.040", -40}})
        EXPECT_EQ(RKSysFlash::FormatSeconds(c.ms), c.text);
}

TEST(FlashControl, MadeByItsClassIdAnsweringItsInterfacesAndMembers)
{
    void* p = nullptr;
    EXPECT_EQ(RKSysCoCreateInstance(RKSysCom::IID_IDispatch, RKSysCom::kInprocServer, RKSysCom::IID_IOleObject, &p),
              RKSysCom::kClassNotRegistered);
    EXPECT_EQ(p, nullptr);
    ASSERT_EQ(RKSysCoCreateInstance(RKSysCom::CLSID_ShockwaveFlash, RKSysCom::kInprocServer |
                                    RKSysCom::kInprocHandler, RKSysCom::IID_IOleObject, &p),
              RKSysCom::kOk);
    auto* control = static_cast<RKSysOleObject*>(p);
    for (const RKSysGUID& iid : {RKSysCom::IID_IOleInPlaceObject, RKSysCom::IID_IViewObject,
                                 RKSysCom::IID_IPersistStreamInit, RKSysCom::IID_IConnectionPointContainer,
                                 RKSysCom::IID_IDispatch}) {
        void* q = nullptr;
        EXPECT_EQ(control->QueryInterface(iid, &q), RKSysCom::kOk);
        ASSERT_NE(q, nullptr);
        static_cast<RKSysComUnknown*>(control)->Release();
    }
    void* none = &p;
    EXPECT_EQ(control->QueryInterface(RKSysCom::IID_IOleInPlaceSiteWindowless, &none), RKSysCom::kNoInterface);
    EXPECT_EQ(none, nullptr);
    control->QueryInterface(RKSysCom::IID_IDispatch, &p);
    auto* dispatch = static_cast<RKSysComDispatch*>(p);
    const char* names[] = {"loadmovie", "SETVARIABLE", "GetVariable", "NoSuchMember"};
    int32_t ids[4] = {};
    EXPECT_EQ(dispatch->GetIDsOfNames(names, 4, ids), RKSysCom::kUnknownName);
    EXPECT_GT(ids[0], 0);
    EXPECT_GT(ids[1], 0);
    EXPECT_EQ(ids[3], -1);
    // No movie ever loads; variables exist only in the player movie.
    const RKSysComValue load[] = {RKSysComValue::String("movie.swf"), RKSysComValue::Int(0)};
    EXPECT_EQ(dispatch->Invoke(ids[0], RKSysCom::kMethod, load, 2, nullptr), RKSysCom::kFail);
    const RKSysComValue name[] = {RKSysComValue::String("_RKVideoPlaying")};
    RKSysComValue out;
    EXPECT_EQ(dispatch->Invoke(ids[2], RKSysCom::kMethod, name, 1, &out), RKSysCom::kFail);
    // A stream that is not the player movie (a plain Flash movie) fails to load.
    const std::vector<uint8_t> swf = VideoFixtureBytes("flash/plain_208.swf");
    std::vector<uint8_t> framed(8 + swf.size());
    const uint32_t head[2] = {RKSysFlash::kStreamMagic, uint32_t(swf.size())};
    std::memcpy(framed.data(), head, 8);
    std::memcpy(framed.data() + 8, swf.data(), swf.size());
    RKSysComStream* stream = nullptr;
    ASSERT_EQ(RKSysCreateStreamOnBytes(framed.data(), framed.size(), &stream), RKSysCom::kOk);
    control->QueryInterface(RKSysCom::IID_IPersistStreamInit, &p);
    auto* persist = static_cast<RKSysPersistStreamInit*>(p);
    EXPECT_EQ(persist->Load(stream), RKSysCom::kFail);
    persist->Release();
    stream->Release();
    dispatch->Release();
    control->Release();
    EXPECT_EQ(RKSysFlash::GetLiveControls(), 0);
}

TEST(FlashControl, TheBuiltInPlayerMovieIsAValidUncompressedMovieInTheResources)
{
    RKFlashRegisterPlayerMovie();
    const uint8_t* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(RKSysFindNamedResource(nullptr, "swf", "id_flv_video_player", &data, &size));
    ASSERT_GT(size, 21u);
    EXPECT_EQ(std::memcmp(data, "FWS", 3), 0);
    EXPECT_EQ(data[3], 6) << "version 6";
    EXPECT_EQ(uint32_t(data[4] | data[5] << 8 | data[6] << 16 | data[7] << 24), size);
    // The probe reads it as any movie: 320 x 240 at 25 frames a second.
    const std::string path = ::testing::TempDir() + "player.swf";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(data, 1, size, f);
    // The probe reads a fixed 208 bytes of head.
    std::vector<uint8_t> pad(208, 0);
    std::fwrite(pad.data(), 1, pad.size(), f);
    std::fclose(f);
    RKFlashMovieInfo info;
    ASSERT_TRUE(RKFlashProbeMovie(path.c_str(), info));
    EXPECT_EQ(info.sourceKind, RKFlashMovieInfo::kSourceMovie);
    EXPECT_EQ(info.movieRect, RKRect(0, 0, 320, 240));
    EXPECT_EQ(info.frameRate, 25);
    EXPECT_EQ(info.frameCount, 1);
}

TEST_F(FlashWndPlayerTest, TheOpenEmbedsInPlaceAndTheCommandsWaitForTheMovieToTakeThem)
{
    const std::string clip = VideoFixture("clipsnd.flv");
    ASSERT_TRUE(player->Open(clip.c_str(), window.window, RKRect(0, 0, 160, 120), false));
    EXPECT_EQ(player->GetSourceKind(), RKFlashPlayer::SourceFLV);
    EXPECT_TRUE(player->IsInPlaceActive());
    EXPECT_EQ(player->GetHostWindow(), window.window);
    // The site's answers.
    RKSysHWND w = 0;
    EXPECT_EQ(player->GetWindow(&w), RKSysCom::kOk);
    EXPECT_EQ(w, window.window);
    EXPECT_EQ(player->RequestUIActivate(), RKSysCom::kFail);
    EXPECT_EQ(player->ShowObject(), RKSysCom::kNotImpl);
    RKSysOleInPlaceFrame* frame = nullptr;
    RKSysRect position{}, clip2{};
    RKSysOleInPlaceFrameInfo info;
    EXPECT_EQ(player->GetWindowContext(&frame, nullptr, &position, &clip2, &info), RKSysCom::kNotImpl);
    ASSERT_NE(frame, nullptr);
    frame->Release();
    EXPECT_EQ(position.right, 320);
    EXPECT_EQ(info.frame, window.window);
    void* q = nullptr;
    EXPECT_EQ(player->QueryInterface(RKSysCom::IID_IOleInPlaceSiteWindowless, &q), RKSysCom::kNoInterface);
    EXPECT_EQ(player->QueryInterface(RKSysGUID{0x6217FE02, 0x2365, 0x49FA, {0x95, 0xD9, 0x80, 0x27, 0x40, 0x93, 0x5C, 0xEA}},
                                     &q),
              RKSysCom::kOk);
    EXPECT_EQ(q, static_cast<void*>(static_cast<IRKWndVideoPlayer*>(player.Get())));
    static_cast<IRKWndVideoPlayer*>(q)->Release();
    const RKSysComValue fs[] = {RKSysComValue::String("args"), RKSysComValue::String("cmd")};
    EXPECT_EQ(player->Invoke(RKFlashPlayer::kFSCommandId, RKSysCom::kMethod, fs, 2, nullptr), RKSysCom::kNotImpl);

    // "Load" is written and "Stop" waits; then "Play", "Seek" and "Stop".
    EXPECT_TRUE(player->IsCommandPending());
    EXPECT_EQ(player->GetQueuedCommands(), 1);
    EXPECT_TRUE(player->Play(-1, -1));
    player->Seek(0, 500);
    player->Stop();
    EXPECT_EQ(player->GetQueuedCommands(), 4);
    // Each poll finds the command taken a tick after it was written, writes
    // the next, and polls again in 1 ms; with none left it polls every 10.
    std::vector<uint32_t> steps;
    uint32_t next = 0;
    const uint32_t now = RKSysTimeGetTime();
    EXPECT_TRUE(player->UpdateScheduled(now, next));
    steps.push_back(next - now);
    EXPECT_EQ(player->GetQueuedCommands(), 4) << "not taken in the tick it was written";
    for (int i = 0; i < 6; ++i)
        steps.push_back(Poll());
    EXPECT_EQ(steps, (std::vector<uint32_t>{1, 1, 1, 1, 1, 10, 10}));
    EXPECT_EQ(player->GetQueuedCommands(), 0);
    // The seek came while playing; the stop a tick later.
    EXPECT_EQ(player->GetPosition(), 501);
    EXPECT_FALSE(player->IsFinished()) << "stopped by the host";
    // Mouse buttons and the end message are the player's.
    for (uint32_t m : {0x201u, 0x202u, 0x204u, 0x205u, 0x400u})
        EXPECT_TRUE(player->HandleMessage(m, 0, 0)) << m;
    for (uint32_t m : {0x200u, 0x203u, 15u})
        EXPECT_FALSE(player->HandleMessage(m, 0, 0)) << m;
    EXPECT_TRUE(player->Show(false));
    player->Close();
    EXPECT_FALSE(player->IsInPlaceActive());
    EXPECT_EQ(player->GetControl(), nullptr);
    EXPECT_EQ(RKSysFlash::GetLiveControls(), 0);
}

TEST_F(FlashWndPlayerTest, FlvFilesPaintTheirFramesAndSoundAndReportTheirEnd)
{
    for (const char* name : {"clipsnd.flv", "cliph264.flv"}) {
        SCOPED_TRACE(name);
        std::string base = name;
        base[base.find('.')] = '_';
        const auto frames = VideoFixtureBytes(base + ".bgr0");
        const VideoProbe probe = VideoFixtureProbe(base);
        const auto pcmBytes = VideoFixtureBytes(base + ".pcm");
        std::vector<int16_t> expected(pcmBytes.size() / 2);
        std::memcpy(expected.data(), pcmBytes.data(), expected.size() * 2);
        player.Attach(new RKFlashWndPlayer);
        ASSERT_TRUE(player->Open(VideoFixture(name).c_str(), window.window, RKRect(0, 0, 160, 120), false));
        // The length and size come from the file's last tag.
        const std::vector<uint8_t> bytes = VideoFixtureBytes(name);
        EXPECT_EQ(player->GetBytesTotal(), int32_t(bytes.size()));
        const std::vector<uint8_t> lastTag = VideoFixtureBytes(base + ".lasttag");
        EXPECT_EQ(player->GetLength(), std::stoi(std::string(lastTag.begin(), lastTag.end())));
        Settle();
        EXPECT_EQ(player->GetBytesLoaded(), int32_t(bytes.size()));
        EXPECT_LE(WindowDifference(window.window, frames, 0, 160, 120), 1);
        RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
        mixer.CatchUp();
        const uint64_t first = mixer.GetFrame();
        ASSERT_TRUE(player->Play(-1, -1));
        EXPECT_TRUE(player->IsMoviePlaying()) << "set early by Play";
        Settle();
        const uint64_t start = RKSysGetTickCount64();
        for (int32_t k = 1; k < probe.frames; ++k) {
            RKSysAdvanceVirtualClockTo(start + uint64_t(k) * 40 + 1);
            EXPECT_FALSE(player->NeedsUpdate());
            ASSERT_LE(WindowDifference(window.window, frames, k, 160, 120), 1) << "frame " << k;
            EXPECT_NEAR(player->GetPosition(), k * 40, 2);
            EXPECT_FALSE(player->IsFinished());
        }
        EndPosted();
        RKSysAdvanceVirtualClockTo(start + 2200);
        player->NeedsUpdate();
        EXPECT_TRUE(player->IsFinished());
        EXPECT_TRUE(EndPosted()) << "WM_USER to the owner window";
        mixer.CatchUp();
        player->Close();
        const auto capture = mixer.GetCapture();
        const SoundDifference d = CompareSound(capture, first, expected);
        EXPECT_LE(d.largest, 1);
        EXPECT_GT(d.compared, expected.size() * 8 / 10);
        // Stop clears the end; Play again starts over.
    }
}

TEST_F(FlashWndPlayerTest, AnFlvAddressPlaysAsMediaAndABrokenOneEndsItsPlay)
{
    RKTestHttpServer server;
    const std::vector<uint8_t> bytes = VideoFixtureBytes("clipsnd.flv");
    RKTestHttpServer::Response whole;
    whole.body.assign(bytes.begin(), bytes.end());
    server.Serve("/v/clip.FLV", whole);
    RKTestHttpServer::Response cut = whole;
    cut.dropAfter = bytes.size() / 3;
    server.Serve("/v/cut.flv", cut);
    const auto frames = VideoFixtureBytes("clipsnd_flv.bgr0");

    // Before any byte: the fixed length and size of an address.
    ASSERT_TRUE(player->Open(server.Url("/v/clip.FLV").c_str(), window.window, RKRect(0, 0, 160, 120), false));
    EXPECT_EQ(player->GetSourceKind(), RKFlashPlayer::SourceFLV);
    EXPECT_EQ(player->GetLength(), 268435440);
    EXPECT_EQ(player->GetBytesTotal(), 268435200);
    Settle();
    EXPECT_EQ(server.RequestCount("/v/clip.FLV"), 1);
    EXPECT_EQ(player->GetBytesLoaded(), int32_t(bytes.size()));
    EXPECT_EQ(player->GetLength(), 268435440) << "never asks the movie";
    EXPECT_LE(WindowDifference(window.window, frames, 0, 160, 120), 1);
    player->Play(0, -1);
    Settle();
    const uint64_t start = RKSysGetTickCount64();
    RKSysAdvanceVirtualClockTo(start + 5 * 40 + 1);
    player->NeedsUpdate();
    EXPECT_LE(WindowDifference(window.window, frames, 5, 160, 120), 1);
    player->Close();

    // A dropped connection: nothing plays, and the play ends at once.
    player.Attach(new RKFlashWndPlayer);
    ASSERT_TRUE(player->Open(server.Url("/v/cut.flv").c_str(), window.window, RKRect(0, 0, 160, 120), false));
    Settle();
    EXPECT_LT(player->GetBytesLoaded(), int32_t(bytes.size()));
    player->Play(-1, -1);
    Settle();
    Poll();
    EXPECT_TRUE(player->IsFinished());
    // A server that answers nothing at all: the same.
    player->Close();
    player.Attach(new RKFlashWndPlayer);
    ASSERT_TRUE(player->Open(server.Url("/v/missing.flv").c_str(), window.window, RKRect(0, 0, 160, 120), false));
    Settle();
    player->Play(-1, -1);
    Settle();
    Poll();
    EXPECT_TRUE(player->IsFinished());
}

TEST_F(FlashWndPlayerTest, FlashMoviesOpenOutsidePlayerMoviesAreRefusedAndTheOnlineSiteEndsAtOnce)
{
    // A Flash movie: the control plays it itself (Ruffle in the web engine).
    EXPECT_TRUE(player->Open(VideoFixture("flash/plain_208.swf").c_str(), window.window, RKRect(0, 0, 160, 120),
                             false));
    EXPECT_EQ(player->GetSourceKind(), RKFlashPlayer::SourceMovie);
    EXPECT_FALSE(player->IsFinished()) << "a Flash movie never reports finished";
    player->Close();

    // An outside player movie is refused; the built-in one plays instead.
    player.Attach(new RKFlashWndPlayer);
    player->SetPlayerMovie(RKString("http://example.invalid/player.swf"));
    ASSERT_TRUE(player->Open(VideoFixture("clipsnd.flv").c_str(), window.window, RKRect(0, 0, 160, 120), false));
    Settle();
    EXPECT_EQ(player->GetBytesLoaded(), int32_t(VideoFixtureBytes("clipsnd.flv").size()));
    player->Close();

    // The online video site: opened, and its play ends at once.
    player.Attach(new RKFlashWndPlayer);
    const std::string site = RKFlashVideoSitePrefix() + "watch?v=abc";
    ASSERT_TRUE(player->Open(site.c_str(), window.window, RKRect(0, 0, 160, 120), false));
    EXPECT_EQ(player->GetSourceKind(), RKFlashPlayer::SourceVideoSite);
    Settle();
    EXPECT_EQ(player->GetLength(), 0);
    EXPECT_EQ(player->GetBytesTotal(), 0);
    player->Play(-1, -1);
    Settle();
    Poll();
    EXPECT_TRUE(player->IsFinished());
    player->Stop();
    EXPECT_FALSE(player->IsFinished()) << "until the next Play";
}
