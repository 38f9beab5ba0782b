#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Sound/PLXInternalFileWaveSource.h"
#include "PLXCommon/Sound/PLXOggWaveSource.h"
#include "PLXTestSupport.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "testsupport/RKTestImages.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

namespace WaveSourcesTest {

PLXResourceIdentifier Internal(int32_t number, int32_t part = 0)
{
    PLXResourceIdentifier id;
    id.SetResource(number, part);
    id.SetType(PLXResourceType::File);
    return id;
}

PLXResourceIdentifier External(const std::string& path)
{
    PLXResourceIdentifier id;
    id.SetFileName(path.c_str(), -1);
    return id;
}

// The tool-made sounds stored in a writer-made publication (the Ogg one in
// part 1), reached through the application's pool as the player reaches it.
class WaveSourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = RKTestWritePublication(dir, "container plain version 0x5000100\n"
                                           "resource 7 file \"" + RKTestImagePath("tone.wav") + "\"\n"
                                           "resource 8 file \"" + RKTestImagePath("tiny.wav") + "\"\n"
                                           "resource 9 chars \"RIFF, but not a wave\"\n"
                                           "part 1\n"
                                           "  resource 10 file \"" + RKTestImagePath("tone.ogg") + "\"\n");
        ASSERT_FALSE(path.empty());
        pool = std::make_unique<PLXCompiledFilePool>(External(path), &files);
        app.SetCompiledFile(pool.get());
        app.SetFileManager(&files);
        wave = RKTestReadBytes(RKTestImagePath("tone.wav"));
        ASSERT_EQ(wave.size(), 44144u);
    }
    void TearDown() override { app.SetCompiledFile(nullptr); }

    RKTestTempDir dir;
    std::string path;
    PLXTestApp app;
    PLXFileManager files;
    std::unique_ptr<PLXCompiledFilePool> pool;
    std::vector<uint8_t> wave;
};

TEST_F(WaveSourcesTest, InternalWaveServesBlocksOfItsData)
{
    PLXInternalFileWaveSource source(Internal(7));
    EXPECT_EQ(source.GetReferenceCount(), 1);
    EXPECT_EQ(source.GetFormat(), nullptr);
    ASSERT_TRUE(source.Open());
    ASSERT_NE(source.GetFormat(), nullptr);
    EXPECT_EQ(source.GetFormat()->nChannels, 1);
    EXPECT_EQ(source.GetFormat()->nSamplesPerSec, 22050u);
    EXPECT_EQ(source.GetFormat()->wBitsPerSample, 16);
    EXPECT_EQ(source.GetLength(), 44100u);
    EXPECT_EQ(source.GetDataOffset(), 44u);
    EXPECT_EQ(source.GetDuration(), 1000);
    int32_t count = 0, size = 0;
    source.GetBufferInfo(count, size);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(size, 44100);

    const uint8_t* data = nullptr;
    uint32_t want = 1000;
    EXPECT_EQ(source.GetData(0, data, want), 0); // the first block is number 0
    ASSERT_EQ(want, 1000u);
    EXPECT_EQ(std::memcmp(data, wave.data() + 44, 1000), 0);
    // 10,000 bytes asked 2,000 before the end give the last 2,000.
    want = 10000;
    const int32_t tail = source.GetData(44100 - 2000, data, want);
    EXPECT_EQ(tail, 1);
    ASSERT_EQ(want, 2000u);
    EXPECT_EQ(std::memcmp(data, wave.data() + 44 + 42100, 2000), 0);
    EXPECT_EQ(source.GetLentBlockCount(), 2);
    // Nothing at or past the end.
    want = 10;
    EXPECT_EQ(source.GetData(44100, data, want), -1);
    EXPECT_EQ(source.GetLentBlockCount(), 2);
    // An unknown number changes nothing; a known one goes.
    source.ReleaseData(77);
    EXPECT_EQ(source.GetLentBlockCount(), 2);
    source.ReleaseData(tail);
    EXPECT_EQ(source.GetLentBlockCount(), 1);
    want = 4;
    EXPECT_EQ(source.GetData(4, data, want), 2);

    // A clone is closed and serves the same sound.
    std::unique_ptr<RKWaveSource, void (*)(RKWaveSource*)> clone(source.Clone(), [](RKWaveSource* s) { s->Release(); });
    ASSERT_NE(clone, nullptr);
    auto* internal = dynamic_cast<PLXInternalFileWaveSource*>(clone.get());
    ASSERT_NE(internal, nullptr);
    EXPECT_FALSE(internal->IsOpen());
    EXPECT_EQ(clone->GetFormat(), nullptr);
    ASSERT_TRUE(clone->Open());
    EXPECT_EQ(clone->GetLength(), 44100u);

    // Closing deletes the blocks still handed out; a closed source reads nothing.
    source.Close();
    EXPECT_EQ(source.GetLentBlockCount(), 0);
    EXPECT_EQ(source.GetFormat(), nullptr);
    want = 100;
    EXPECT_EQ(source.GetData(0, data, want), -1); // a failed read is -1, not a block
    EXPECT_EQ(source.GetLentBlockCount(), 0);
}

TEST_F(WaveSourcesTest, ShortWavesOpenAndOthersDoNot)
{
    PLXInternalFileWaveSource tiny(Internal(8)); // 244 bytes: read whole
    ASSERT_TRUE(tiny.Open());
    EXPECT_EQ(tiny.GetLength(), 200u);
    PLXInternalFileWaveSource notWave(Internal(9));
    EXPECT_FALSE(notWave.Open());
    EXPECT_FALSE(notWave.IsOpen());
    EXPECT_EQ(notWave.GetFormat(), nullptr);
    PLXInternalFileWaveSource missing(Internal(555));
    EXPECT_FALSE(missing.Open());
    // A source dropped while open closes itself.
    auto* dropped = new PLXInternalFileWaveSource(Internal(7));
    ASSERT_TRUE(dropped->Open());
    const uint8_t* data = nullptr;
    uint32_t want = 16;
    EXPECT_EQ(dropped->GetData(0, data, want), 0);
    dropped->Release();
}

std::vector<uint8_t> ReadAll(RKWaveSource& source)
{
    std::vector<uint8_t> out;
    const uint32_t length = source.GetLength();
    while (out.size() < length) {
        const uint8_t* data = nullptr;
        uint32_t want = 4096;
        const int32_t id = source.GetData(uint32_t(out.size()), data, want);
        if (id < 0 || want == 0)
            break;
        out.insert(out.end(), data, data + want);
        source.ReleaseData(id);
    }
    return out;
}

TEST_F(WaveSourcesTest, OggInsideAPartAndBesideThePublication)
{
    const std::vector<uint8_t> decoded = RKTestReadBytes(RKTestImagePath("tone.ogg.raw"));
    ASSERT_FALSE(decoded.empty());
    PLXOggWaveSource inside(Internal(10, 1));
    EXPECT_TRUE(inside.HoldsPartFile());
    EXPECT_EQ(pool->GetPartState(1).openCount, 0);
    ASSERT_TRUE(inside.Open());
    EXPECT_EQ(pool->GetPartState(1).openCount, 1);
    ASSERT_NE(inside.GetFormat(), nullptr);
    EXPECT_EQ(inside.GetFormat()->nChannels, 1);
    EXPECT_EQ(inside.GetFormat()->nSamplesPerSec, 22050u);
    EXPECT_EQ(inside.GetLength(), decoded.size());
    ASSERT_TRUE(inside.Open()); // again: the same file stays taken
    EXPECT_EQ(pool->GetPartState(1).openCount, 1);
    const std::vector<uint8_t> insideBytes = ReadAll(inside);
    inside.Close();
    EXPECT_EQ(pool->GetPartState(1).openCount, 0); // the part's file went back

    PLXOggWaveSource beside(External(RKTestImagePath("tone.ogg")));
    EXPECT_FALSE(beside.HoldsPartFile());
    ASSERT_TRUE(beside.Open());
    EXPECT_EQ(ReadAll(beside), insideBytes);
    beside.Close();
    // oggdec's decode, to a sample's rounding.
    ASSERT_EQ(insideBytes.size(), decoded.size());
    int32_t worst = 0;
    for (size_t i = 0; i + 1 < decoded.size(); i += 2) {
        const int16_t a = int16_t(insideBytes[i] | insideBytes[i + 1] << 8);
        const int16_t b = int16_t(decoded[i] | decoded[i + 1] << 8);
        worst = std::max(worst, std::abs(int32_t(a) - int32_t(b)));
    }
    EXPECT_LE(worst, 1);

    // A sound of no entry does not open; its file's exception reaches the caller.
    PLXOggWaveSource absent(Internal(99, 1));
    bool threw = false;
    try {
        EXPECT_FALSE(absent.Open());
    } catch (const RKFileNonFatalException&) {
        threw = true;
    }
    EXPECT_TRUE(threw);
    absent.Close();
    EXPECT_EQ(pool->GetPartState(1).openCount, 0);
    // Not a part of the publication: nothing opens.
    PLXOggWaveSource noPart(Internal(10, 4));
    EXPECT_FALSE(noPart.Open());
}

} // namespace WaveSourcesTest
