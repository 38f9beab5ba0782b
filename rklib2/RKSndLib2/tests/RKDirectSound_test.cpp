// The DirectSound device and its buffers on the headless mixer: the mix is
// measured against sox's and FFmpeg's decodes of real files.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/RKSysEvent.h"
#include "platform/RKSysHandleTable.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKSndLib2/RKDirectSound.h"
#include "rklib2/RKSndLib2/RKDirectSoundBuffer.h"
#include "rklib2/RKSndLib2/RKFileWaveSource.h"
#include "rklib2/RKSndLib2/tests/RKSoundTestFiles.h"

namespace {

std::vector<uint8_t> FileData(const char* name, RKWaveFormatCopy& format)
{
    auto* source = new RKFileWaveSource(RKSoundFixture(name).c_str());
    EXPECT_TRUE(source->Open());
    format.Assign(source->GetFormat());
    std::vector<uint8_t> data;
    const uint8_t* p = nullptr;
    uint32_t size = source->GetLength();
    const int32_t id = source->GetData(0, p, size);
    if (id >= 0)
        data.assign(p, p + size);
    source->Release();
    return data;
}

class RKDirectSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_device = new RKDirectSound;
        ASSERT_TRUE(m_device->Init(nullptr));
        ASSERT_TRUE(m_device->AcquireDevice());
    }
    void TearDown() override
    {
        m_device->ReleaseDevice();
        m_device->Close();
        m_device->Release();
    }

    RKTestApp m_app;
    RKDirectSound* m_device = nullptr;
};

TEST_F(RKDirectSoundTest, InitKeepsTheDefaultFormatAndOwnsItsWindow)
{
    const RKSysWaveFormatEx* f = m_device->GetFormat();
    EXPECT_EQ(f->wFormatTag, 1);
    EXPECT_EQ(f->nChannels, 2);
    EXPECT_EQ(f->nSamplesPerSec, 44100u);
    EXPECT_EQ(f->nAvgBytesPerSec, 176400u);
    EXPECT_EQ(f->nBlockAlign, 4);
    EXPECT_EQ(f->wBitsPerSample, 16);
    EXPECT_EQ(f->cbSize, 0);
    EXPECT_NE(RKDirectSound::GetModule(), nullptr);
    ASSERT_TRUE(RKSysIsWindow(m_device->GetWindow()));
    const uint32_t data = uint32_t(RKSysGetWindowLong(m_device->GetWindow(), RK_GWL_USERDATA));
    EXPECT_EQ(RKSysHandleTable::Global().Get(data), m_device);
}

TEST_F(RKDirectSoundTest, AcquiresAreCounted)
{
    EXPECT_EQ(m_device->GetAcquireCount(), 1);
    ASSERT_TRUE(m_device->AcquireDevice());
    m_device->ReleaseDevice();
    EXPECT_NE(m_device->GetDirectSound(), nullptr);
    m_device->ReleaseDevice();
    EXPECT_EQ(m_device->GetDirectSound(), nullptr);
    EXPECT_EQ(m_device->CreateBuffer(m_device->GetFormat(), 1000), nullptr);
    ASSERT_TRUE(m_device->AcquireDevice());
}

TEST(RKDirectSoundBuffer, VolumesBecomeAttenuations)
{
    const struct {
        int32_t left, right, attenuation;
    } cases[] = {{0, 0, -10000}, {100, 100, 0}, {50, 50, -693}, {10, 10, -2302}, {100, 0, -693},
                 {-5, -5, -10000}, {200, 200, 0}, {1, 1, -4605}};
    for (const auto& c : cases)
        EXPECT_EQ(RKDirectSoundBuffer::AttenuationOf(c.left, c.right), c.attenuation) << c.left << "," << c.right;
}

TEST_F(RKDirectSoundTest, NotificationsAndCutWrites)
{
    RKDirectSoundBuffer* buffer = m_device->CreateBuffer(m_device->GetFormat(), 705600);
    ASSERT_NE(buffer, nullptr);
    RKSysEvent event(false);
    ASSERT_TRUE(buffer->SetNotifications(5, &event));
    EXPECT_EQ(buffer->GetSysBuffer()->GetNotificationOffsets(),
              (std::vector<uint32_t>{0, 176400, 352800, 529200, RKSYS_DSBPN_OFFSETSTOP}));
    ASSERT_TRUE(buffer->SetNotifications(1, &event));
    EXPECT_EQ(buffer->GetSysBuffer()->GetNotificationOffsets(), (std::vector<uint32_t>{RKSYS_DSBPN_OFFSETSTOP}));

    // A write that would pass the end is cut there.
    std::vector<uint8_t> ones(100, 1);
    EXPECT_TRUE(buffer->Write(705600 - 10, ones.data(), 100));
    void* region = nullptr;
    uint32_t bytes = 0;
    ASSERT_EQ(buffer->GetSysBuffer()->Lock(705600 - 20, 20, &region, &bytes, nullptr, nullptr, 0), RKSYS_DS_OK);
    const auto* p = static_cast<const uint8_t*>(region);
    EXPECT_EQ(p[9], 0);
    EXPECT_EQ(p[10], 1);
    EXPECT_EQ(p[19], 1);
    buffer->GetSysBuffer()->Unlock(region, bytes, nullptr, 0);
    EXPECT_FALSE(buffer->Write(705600, ones.data(), 4));
    buffer->Release();
}

TEST_F(RKDirectSoundTest, PlaysAFileAsSoxDecodesIt)
{
    RKWaveFormatCopy format;
    const auto data = FileData("pcm16s44.wav", format);
    const struct {
        int32_t volume;
        const char* oracle;
        int32_t tolerance;
    } cases[] = {{100, "pcm16s44.raw", 0}, {50, "pcm16s44.vol693.raw", 1}, {10, "pcm16s44.vol2302.raw", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        RKDirectSoundBuffer* buffer = m_device->CreateBuffer(format.Get(), uint32_t(data.size()));
        ASSERT_NE(buffer, nullptr);
        RKSysEvent stop(false);
        ASSERT_TRUE(buffer->SetNotifications(1, &stop));
        ASSERT_TRUE(buffer->Write(0, data.data(), uint32_t(data.size())));
        ASSERT_TRUE(buffer->SetVolume(c.volume, c.volume));
        const uint64_t start = RKSoundAlign();
        ASSERT_TRUE(buffer->Play(false));
        RKSoundAdvance(1000);
        EXPECT_TRUE(buffer->IsPlaying());
        EXPECT_EQ(buffer->GetPlayPosition(), 176400);
        RKSoundAdvance(1100);
        // Played once: stopped, the stop signalled, the cursor back at 0.
        EXPECT_FALSE(buffer->IsPlaying());
        EXPECT_TRUE(stop.IsSet());
        EXPECT_EQ(buffer->GetPlayPosition(), 0);
        const auto mixed = RKSoundCaptured(start, 88200 + 4410);
        const auto oracle = RKSoundRawFixture(c.oracle);
        EXPECT_LE(RKSoundMaxDifference(mixed, oracle, oracle.size()), c.tolerance);
        // Silence after the end.
        EXPECT_EQ(RKSoundRms(mixed, oracle.size(), 4410 * 2), 0.0);
        buffer->Release();
    }
}

// Plays the file through a fresh buffer of the device (acquired for it)
// and measures the mix against sox's decode.
void ExpectPlaysAsSoxDecodes(RKDirectSound* device)
{
    ASSERT_TRUE(device->AcquireDevice());
    RKWaveFormatCopy format;
    const auto data = FileData("pcm16s44.wav", format);
    RKDirectSoundBuffer* buffer = device->CreateBuffer(format.Get(), uint32_t(data.size()));
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(buffer->Write(0, data.data(), uint32_t(data.size())));
    const uint64_t start = RKSoundAlign();
    ASSERT_TRUE(buffer->Play(false));
    RKSoundAdvance(2100);
    EXPECT_FALSE(buffer->IsPlaying());
    const auto oracle = RKSoundRawFixture("pcm16s44.raw");
    EXPECT_EQ(RKSoundMaxDifference(RKSoundCaptured(start, 88200), oracle, oracle.size()), 0);
    buffer->Release();
    device->ReleaseDevice();
}

// The loaded module is shared by every device: one device closing leaves it
// to the others still open, and the last to close unloads it.
TEST(RKDirectSoundDevices, OneClosingLeavesTheModuleToTheOthers)
{
    RKTestApp app;
    auto* first = new RKDirectSound;
    auto* second = new RKDirectSound;
    ASSERT_TRUE(first->Init(nullptr));
    ASSERT_TRUE(second->Init(nullptr));
    ASSERT_TRUE(second->AcquireDevice()); // held over the other's close
    first->Close();
    EXPECT_NE(RKDirectSound::GetModule(), nullptr);
    {
        SCOPED_TRACE("still open, acquired before the close");
        ExpectPlaysAsSoxDecodes(second);
    }
    second->ReleaseDevice();
    {
        SCOPED_TRACE("still open, acquired after the close");
        ExpectPlaysAsSoxDecodes(second);
    }
    // One opened after another closed, while the second is still open.
    auto* third = new RKDirectSound;
    ASSERT_TRUE(third->Init(nullptr));
    second->Close();
    {
        SCOPED_TRACE("opened later");
        ExpectPlaysAsSoxDecodes(third);
    }
    third->Close();
    EXPECT_EQ(RKDirectSound::GetModule(), nullptr);
    // Closing again, or releasing a closed device, gives back no use twice.
    auto* fourth = new RKDirectSound;
    ASSERT_TRUE(fourth->Init(nullptr));
    first->Close();
    third->Release();
    EXPECT_NE(RKDirectSound::GetModule(), nullptr);
    {
        SCOPED_TRACE("opened after all others closed");
        ExpectPlaysAsSoxDecodes(fourth);
    }
    first->Release();
    second->Release();
    fourth->Release(); // its destructor closes it: the last user
    EXPECT_EQ(RKDirectSound::GetModule(), nullptr);
}

// A duplicate plays the original's samples (kept after the original goes)
// with its own cursor, volume and stop notice; a write to either is heard
// in both.
TEST_F(RKDirectSoundTest, DuplicatesShareSamplesAndPlayOnTheirOwn)
{
    RKWaveFormatCopy format;
    const auto data = FileData("pcm16s44.wav", format);
    RKDirectSoundBuffer* original = m_device->CreateBuffer(format.Get(), uint32_t(data.size()));
    ASSERT_NE(original, nullptr);
    ASSERT_TRUE(original->Write(0, data.data(), uint32_t(data.size())));
    ASSERT_TRUE(original->SetVolume(50, 50));
    RKDirectSoundBuffer* copy = m_device->DuplicateBuffer(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSize(), original->GetSize());
    EXPECT_EQ(m_device->DuplicateBuffer(nullptr), nullptr);
    RKSysEvent stopOriginal(false), stopCopy(false);
    ASSERT_TRUE(original->SetNotifications(1, &stopOriginal));
    ASSERT_TRUE(copy->SetNotifications(1, &stopCopy));

    // The original plays alone at its own volume; the copy keeps still.
    uint64_t start = RKSoundAlign();
    ASSERT_TRUE(original->Play(false));
    RKSoundAdvance(500);
    EXPECT_FALSE(copy->IsPlaying());
    EXPECT_EQ(copy->GetPlayPosition(), 0);
    EXPECT_EQ(original->GetPlayPosition(), 88200);
    RKSoundAdvance(1600);
    EXPECT_TRUE(stopOriginal.IsSet());
    EXPECT_FALSE(stopCopy.IsSet());
    auto oracle = RKSoundRawFixture("pcm16s44.vol693.raw");
    EXPECT_LE(RKSoundMaxDifference(RKSoundCaptured(start, 88200), oracle, oracle.size()), 1);

    // The copy outlives the original and plays the same samples at full
    // volume, a write made through it included.
    original->Release();
    std::vector<uint8_t> silence(17640, 0);
    ASSERT_TRUE(copy->Write(0, silence.data(), uint32_t(silence.size())));
    ASSERT_TRUE(copy->SetVolume(100, 100));
    start = RKSoundAlign();
    ASSERT_TRUE(copy->Play(false));
    RKSoundAdvance(2100);
    EXPECT_TRUE(stopCopy.IsSet());
    oracle = RKSoundRawFixture("pcm16s44.raw");
    std::fill(oracle.begin(), oracle.begin() + 8820, int16_t(0));
    EXPECT_EQ(RKSoundMaxDifference(RKSoundCaptured(start, 88200), oracle, oracle.size()), 0);
    copy->Release();
}

TEST_F(RKDirectSoundTest, OtherRatesAreResampledAsSwresampleDoes)
{
    for (const char* name : {"pcm8m11", "pcm16m22"}) {
        SCOPED_TRACE(name);
        RKWaveFormatCopy format;
        const auto data = FileData((std::string(name) + ".wav").c_str(), format);
        RKDirectSoundBuffer* buffer = m_device->CreateBuffer(format.Get(), uint32_t(data.size()));
        ASSERT_NE(buffer, nullptr);
        ASSERT_TRUE(buffer->Write(0, data.data(), uint32_t(data.size())));
        const uint64_t start = RKSoundAlign();
        ASSERT_TRUE(buffer->Play(false));
        RKSoundAdvance(1200);
        EXPECT_FALSE(buffer->IsPlaying());
        const auto oracle = RKSoundRawFixture(std::string(name) + ".44s.raw");
        const auto mixed = RKSoundCaptured(start, oracle.size() / 2);
        EXPECT_LE(RKSoundMaxDifference(mixed, oracle, oracle.size() - 256), 1);
        buffer->Release();
    }
}

// The headless promise: a refill made on a notification lands before the
// mix goes on, however far the clock jumps at once.
TEST_F(RKDirectSoundTest, RefillsLandBeforeTheMixGoesOn)
{
    RKWaveFormatCopy format;
    format.AssignPcm16(2, 44100);
    const uint32_t half = 4410 * 4; // 100 ms
    RKDirectSoundBuffer* buffer = m_device->CreateBuffer(format.Get(), 2 * half);
    ASSERT_NE(buffer, nullptr);
    RKSysEvent event(false);
    ASSERT_TRUE(buffer->SetNotifications(3, &event));
    // Each half holds one level; the consumer writes the next level into the
    // half that has just played.
    std::atomic<bool> done{false};
    std::atomic<int32_t> level{1};
    auto fill = [&](uint32_t at, int16_t v) {
        std::vector<int16_t> samples(half / 2, v);
        buffer->Write(at, samples.data(), half);
    };
    fill(0, 1000);
    fill(half, 2000);
    level = 2;
    std::thread consumer([&] {
        RKSysSetPassiveVirtualWaits(true);
        while (!done) {
            event.Wait();
            if (done)
                break;
            const int32_t cursor = buffer->GetPlayPosition();
            const uint32_t played = cursor < int32_t(half) ? half : 0;
            const int32_t next = ++level;
            fill(played, int16_t(1000 * next));
        }
    });
    ASSERT_TRUE(event.WaitForWaiter(10000));
    const uint64_t start = RKSoundAlign();
    ASSERT_TRUE(buffer->Play(true));
    RKSoundAdvance(1000); // one jump over ten halves
    done = true;
    event.Set();
    consumer.join();
    buffer->Stop();
    const auto mixed = RKSoundCaptured(start, 44100);
    for (int32_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mixed[size_t(i) * 4410 * 2 + 100], 1000 * (i + 1));
        EXPECT_EQ(mixed[size_t(i) * 4410 * 2 + 4409 * 2], 1000 * (i + 1));
    }
    buffer->Release();
}

} // namespace
