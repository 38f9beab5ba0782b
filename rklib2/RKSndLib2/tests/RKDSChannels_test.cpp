// The streaming and whole-buffer channels over real files, measured in the
// headless mix.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKSndLib2/RKDSStreamingWaveSourceChannel.h"
#include "rklib2/RKSndLib2/RKDSWaveSourceChannel.h"
#include "rklib2/RKSndLib2/RKDirectSound.h"
#include "rklib2/RKSndLib2/RKDirectSoundBuffer.h"
#include "rklib2/RKSndLib2/RKFileWaveSource.h"
#include "rklib2/RKSndLib2/RKSoundManager.h"
#include "rklib2/RKSndLib2/tests/RKSoundTestFiles.h"

namespace {

// The threads this process runs now.
size_t ThreadCount()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

class RKDSChannelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_device = new RKDirectSound;
        ASSERT_TRUE(m_device->Init(nullptr));
    }
    void TearDown() override
    {
        EXPECT_EQ(m_device->GetAcquireCount(), 0);
        m_device->Close();
        m_device->Release();
    }
    RKWaveSource* Source(const char* name) { return new RKFileWaveSource(RKSoundFixture(name).c_str()); }
    template <class Channel>
    Channel* Make(const char* name, int32_t from, int32_t to)
    {
        RKWaveSource* source = Source(name);
        auto* channel = new Channel(m_device, source, from, to);
        source->Release();
        return channel;
    }

    RKTestApp m_app;
    RKDirectSound* m_device = nullptr;
};

TEST_F(RKDSChannelsTest, StreamingBufferSizesAndRanges)
{
    const struct {
        const char* file;
        int32_t from, to;
        uint32_t buffer, start, length;
    } cases[] = {
        {"pcm16s44_10s.wav", 0, -1, 705600, 0, 1764000},
        {"pcm16s44.wav", 1000, -1, 176400, 176400, 176400},
        {"pcm16s44.wav", 500, 1500, 176400, 88200, 176400},
        {"pcm16m22.wav", 0, -1, 44104, 0, 44100}, // rounded up to 4 blocks of 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " from " + std::to_string(c.from));
        auto* channel = Make<RKDSStreamingWaveSourceChannel>(c.file, c.from, c.to);
        ASSERT_TRUE(channel->Open());
        EXPECT_EQ(channel->GetBufferSize(), c.buffer);
        EXPECT_EQ(channel->GetOutputStart(), c.start);
        EXPECT_EQ(channel->GetPlayLength(), c.length);
        channel->Close();
        channel->Release();
    }
    // An end before the start, or a range of nothing, does not open.
    for (auto range : {std::pair{2000, 1000}, std::pair{500, 500}, std::pair{5000, -1}}) {
        auto* channel = Make<RKDSStreamingWaveSourceChannel>("pcm16s44.wav", range.first, range.second);
        EXPECT_FALSE(channel->Open()) << range.first << "-" << range.second;
        channel->Release();
    }
}

TEST_F(RKDSChannelsTest, StreamingPlaysTenSecondsAsSoxDecodesThem)
{
    auto* channel = Make<RKDSStreamingWaveSourceChannel>("pcm16s44_10s.wav", 0, -1);
    ASSERT_TRUE(channel->Open());
    const uint64_t start = RKSoundAlign();
    ASSERT_TRUE(channel->Play(0, 0, -1, 100, 100));
    EXPECT_EQ(channel->GetDuration(), 10000);
    // One jump of the clock over the whole play: every refill still lands.
    RKSoundAdvance(10500);
    for (int i = 0; i < 200 && channel->IsPlaying(); ++i)
        RKSoundAdvance(10);
    EXPECT_FALSE(channel->IsPlaying());
    const auto mixed = RKSoundCaptured(start, 441000 + 4410);
    const auto oracle = RKSoundRawFixture("pcm16s44_10s.raw");
    ASSERT_EQ(oracle.size(), 882000u);
    EXPECT_EQ(RKSoundMaxDifference(mixed, oracle, oracle.size()), 0);
    EXPECT_EQ(RKSoundRms(mixed, oracle.size(), 4410 * 2), 0.0);
    channel->Close();
    channel->Release();
}

TEST_F(RKDSChannelsTest, StreamingRepeatPlaysTheRangeThreeTimes)
{
    auto* channel = Make<RKDSStreamingWaveSourceChannel>("pcm16s44.wav", 0, 400);
    ASSERT_TRUE(channel->Open());
    const uint64_t start = RKSoundAlign();
    ASSERT_TRUE(channel->Play(2, 0, -1, 100, 100));
    EXPECT_EQ(channel->GetDuration(), 1200);
    RKSoundAdvance(1300);
    for (int i = 0; i < 100 && channel->IsPlaying(); ++i)
        RKSoundAdvance(10);
    EXPECT_FALSE(channel->IsPlaying());
    const auto mixed = RKSoundCaptured(start, 44100 * 2);
    const auto once = RKSoundRawFixture("pcm16s44.raw");
    // Three copies of the first 400 ms (a whole number of buffer blocks, so
    // the passes join without a gap), then silence.
    for (size_t pass = 0; pass < 3; ++pass) {
        std::vector<int16_t> part(mixed.begin() + ptrdiff_t(pass * 35280), mixed.begin() + ptrdiff_t((pass + 1) * 35280));
        EXPECT_EQ(RKSoundMaxDifference(part, once, 35280), 0) << pass;
    }
    EXPECT_EQ(RKSoundRms(mixed, 3 * 35280 + 4410 * 2, 44100), 0.0);
    channel->Close();
    channel->Release();
}

TEST_F(RKDSChannelsTest, StreamingConvertsCompressedSources)
{
    auto* channel = Make<RKDSStreamingWaveSourceChannel>("adpcm_ms.wav", 0, -1);
    ASSERT_TRUE(channel->Open());
    EXPECT_TRUE(channel->HasConverter());
    const uint64_t start = RKSoundAlign();
    ASSERT_TRUE(channel->Play(0, 0, -1, 100, 100));
    RKSoundAdvance(1500);
    EXPECT_FALSE(channel->IsPlaying());
    // The mix is the 22,050 Hz decode made 44.1 kHz: the same energy per
    // 100 ms window as FFmpeg's decode, tone through the second, then none.
    const auto mixed = RKSoundCaptured(start, 44100 + 2 * 4410);
    const auto decoded = RKSoundRawFixture("adpcm_ms.ff.raw");
    const double reference = RKSoundRms(decoded, 0, decoded.size());
    const auto energy = RKSoundEnergy(mixed, 4410);
    for (size_t w = 1; w < 9; ++w)
        EXPECT_NEAR(std::sqrt(energy[w]), reference, reference * 0.05) << w;
    EXPECT_EQ(energy[11], 0.0);
    channel->Close();
    channel->Release();
}

TEST_F(RKDSChannelsTest, WholeBufferPlaysSharesAndLoops)
{
    auto* first = Make<RKDSWaveSourceChannel>("pcm16s44.wav", 0, -1);
    ASSERT_TRUE(first->Open());
    EXPECT_EQ(first->GetOutputLength(), 352800u);
    EXPECT_FALSE(first->SharedData());
    auto* second = new RKDSWaveSourceChannel(m_device, first, 0, -1);
    ASSERT_TRUE(second->Open());
    EXPECT_TRUE(second->SharedData());

    const uint64_t start = RKSoundAlign();
    ASSERT_TRUE(second->Play(0, 0, -1, 100, 100));
    EXPECT_EQ(second->GetDuration(), 2000);
    RKSoundAdvance(1000);
    EXPECT_EQ(second->GetPosition(), 1000);
    RKSoundAdvance(1100);
    EXPECT_FALSE(second->IsPlaying());
    const auto oracle = RKSoundRawFixture("pcm16s44.raw");
    EXPECT_EQ(RKSoundMaxDifference(RKSoundCaptured(start, 88200), oracle, oracle.size()), 0);

    // Looping for ever: a pause and a resume keep it looping.
    ASSERT_TRUE(first->Play(-1, 0, -1, 100, 100));
    EXPECT_EQ(first->GetDuration(), -1);
    RKSoundAdvance(500);
    EXPECT_TRUE(first->Pause());
    EXPECT_FALSE(first->IsPlaying());
    RKSoundAdvance(300);
    EXPECT_TRUE(first->Resume());
    EXPECT_FALSE(first->Resume());
    RKSoundAdvance(4000);
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_TRUE(first->GetBuffer()->IsPlaying());
    first->Stop();
    EXPECT_FALSE(first->IsPlaying());
    second->Close();
    first->Close();
    second->Release();
    first->Release();
}

TEST_F(RKDSChannelsTest, WholeBufferRepeatsFromTheStopEvent)
{
    auto* channel = Make<RKDSWaveSourceChannel>("pcm16s44.wav", 0, 250);
    ASSERT_TRUE(channel->Open());
    EXPECT_EQ(channel->GetOutputLength(), 44100u);
    const uint64_t start = RKSoundAlign();
    ASSERT_TRUE(channel->Play(2, 0, -1, 100, 100));
    RKSoundAdvance(1000);
    EXPECT_FALSE(channel->IsPlaying());
    // Three plays of a quarter second each: three bursts of tone.
    const auto mixed = RKSoundCaptured(start, 44100);
    const auto energy = RKSoundEnergy(mixed, 441); // 10 ms windows
    int32_t loud = 0;
    for (double e : energy)
        loud += e > 1e6 ? 1 : 0;
    EXPECT_GE(loud, 75);
    EXPECT_LE(loud, 78);
    EXPECT_EQ(energy[80], 0.0);
    channel->Close();
    channel->Release();
}

TEST_F(RKDSChannelsTest, WholeBufferChannelsShareOneNoticeThreadAndEachEndsOnItsOwn)
{
    // Lengths and repeats whose ends fall apart; one is closed mid-play.
    const struct {
        int32_t to, repeat;
    } plays[] = {{100, 0}, {250, 1}, {300, 0}, {150, 2}, {600, 0}, {200, 1}, {120, 3}};
    constexpr size_t kClosed = 4;
    constexpr uint32_t kCloseAt = 320;
    auto* first = Make<RKDSWaveSourceChannel>("pcm16s44.wav", 0, 100);
    ASSERT_TRUE(first->Open());
    const size_t threads = ThreadCount();
    std::vector<RKDSWaveSourceChannel*> channels;
    for (const auto& play : plays) {
        channels.push_back(new RKDSWaveSourceChannel(m_device, first, 0, play.to));
        ASSERT_TRUE(channels.back()->Open());
    }
    // Opening starts no thread: the channels of a device share one.
    EXPECT_EQ(ThreadCount(), threads);
    RKSoundAlign();
    for (size_t i = 0; i < channels.size(); ++i)
        ASSERT_TRUE(channels[i]->Play(plays[i].repeat, 0, -1, 100, 100));
    // Each ends after its own plays, give or take the mix block in which a
    // repeat is started again.
    std::vector<uint32_t> ended(channels.size(), 0);
    for (uint32_t t = 10; t <= 800; t += 10) {
        RKSoundAdvance(10);
        if (t == kCloseAt) {
            channels[kClosed]->Close();
            ended[kClosed] = t;
        }
        for (size_t i = 0; i < channels.size(); ++i)
            if (!ended[i] && !channels[i]->IsPlaying())
                ended[i] = t;
    }
    for (size_t i = 0; i < channels.size(); ++i) {
        SCOPED_TRACE(i);
        const uint32_t end = uint32_t(plays[i].to * (plays[i].repeat + 1));
        if (i == kClosed) {
            EXPECT_EQ(ended[i], kCloseAt);
            continue;
        }
        EXPECT_GE(ended[i], end);
        EXPECT_LE(ended[i], end + 10 + 6 * uint32_t(plays[i].repeat + 1));
    }
    for (auto* channel : channels) {
        channel->Close();
        channel->Release();
    }
    first->Close();
    first->Release();
}

TEST_F(RKDSChannelsTest, AChannelReleasedInItsOwnNoticeLetsTheLastOfItsDeviceGo)
{
    // The manager releases a finished channel inside the notice; here that
    // channel holds the last reference to its device, so the device and
    // its notice thread end on that very thread.
    const size_t threads = ThreadCount();
    auto* manager = new RKSoundManager;
    m_app.SetSoundManager(manager);
    ASSERT_TRUE(manager->UseDirectSound(nullptr));
    auto* device = new RKDirectSound;
    ASSERT_TRUE(device->Init(nullptr));
    RKWaveSource* source = Source("pcm16s44.wav");
    auto* channel = new RKDSWaveSourceChannel(device, source, 0, 200);
    source->Release();
    int32_t number = -1;
    const int32_t play = manager->AddWaveChannel(channel, &number, nullptr);
    ASSERT_GT(play, 0);
    EXPECT_EQ(ThreadCount(), threads + 1);
    device->Close();
    device->Release();
    RKSoundAlign();
    EXPECT_EQ(manager->StartWave(play, 0, 0, -1, 100, 100), 200);
    manager->ReleaseWaveWhenDone(play);
    EXPECT_TRUE(RKSoundAdvanceUntil([&] {
        RKSoundManager::ChannelData* record = manager->FindWave(play, nullptr);
        return record && !record->channel;
    }));
    EXPECT_TRUE(RKSoundAdvanceUntil([&] { return ThreadCount() == threads; }));
    m_app.SetSoundManager(nullptr);
    delete manager;
}

TEST_F(RKDSChannelsTest, AForkedChildHearsTheEndsOfItsOwnPlays)
{
    // The parent's notice thread is not in the child: a channel the child
    // opens on the same device needs one of its own.
    auto* first = Make<RKDSWaveSourceChannel>("pcm16s44.wav", 0, 100);
    ASSERT_TRUE(first->Open());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's thread has an id of its own: it joins the same
        // application, whose notice thread the parent started.
        m_app.RegisterThread();
        auto* copy = new RKDSWaveSourceChannel(m_device, first, 0, 100);
        bool ok = copy->Open() && copy->Play(1, 0, -1, 100, 100);
        RKSoundAdvance(150);
        ok = ok && copy->IsPlaying();
        RKSoundAdvance(100);
        ok = ok && !copy->IsPlaying();
        copy->Close();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The parent's own thread still answers.
    ASSERT_TRUE(first->Play(0, 0, -1, 100, 100));
    RKSoundAdvance(150);
    EXPECT_FALSE(first->IsPlaying());
    first->Close();
    first->Release();
}

} // namespace
