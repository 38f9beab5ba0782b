// Wave sources over real files: the RIFF head, lent blocks, Ogg Vorbis
// decoding, and the format converter against the tools' own decodes.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/RKSysAcm.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKSndLib2/RKFileWaveSource.h"
#include "rklib2/RKSndLib2/RKOggVorbisSource.h"
#include "rklib2/RKSndLib2/RKParseWaveHeader.h"
#include "rklib2/RKSndLib2/RKWaveConverter.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "rklib2/RKSndLib2/tests/RKSoundTestFiles.h"

namespace {

// Reads the whole data of a source block by block (each block released).
std::vector<uint8_t> ReadAll(RKWaveSource& source, uint32_t request)
{
    std::vector<uint8_t> all;
    uint32_t at = 0;
    for (;;) {
        const uint8_t* data = nullptr;
        uint32_t size = request;
        const int32_t id = source.GetData(at, data, size);
        if (id < 0)
            break;
        all.insert(all.end(), data, data + size);
        at += size;
        source.ReleaseData(id);
    }
    return all;
}

struct HeadBytes {
    std::vector<uint8_t> bytes;
    void Put(const char* four) { bytes.insert(bytes.end(), four, four + 4); }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void U16(uint16_t v)
    {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    void Fmt(uint32_t size, uint16_t tag, uint16_t block, uint32_t rate, uint16_t cb = 0)
    {
        Put("fmt ");
        U32(size);
        U16(tag);
        U16(2);
        U32(rate);
        U32(rate * block);
        U16(block);
        U16(16);
        if (size >= 18)
            U16(cb);
        for (uint32_t i = 18; i < size; ++i)
            bytes.push_back(uint8_t(i));
        if (size & 1)
            bytes.push_back(0);
    }
};

HeadBytes Riff(uint32_t riffSize)
{
    HeadBytes h;
    h.Put("RIFF");
    h.U32(riffSize);
    h.Put("WAVE");
    return h;
}

TEST(RKParseWaveHeader, CanonicalHeadAndItsFaults)
{
    struct Case {
        const char* what;
        HeadBytes head;
        uint32_t fileSize;
        bool ok;
        uint32_t offset;
        uint16_t cbSize;
    };
    std::vector<Case> cases;
    {
        HeadBytes h = Riff(36 + 100);
        h.Fmt(16, 1, 4, 44100);
        h.Put("data");
        h.U32(100);
        cases.push_back({"canonical 44-byte head", h, 144, true, 44, 0});
    }
    {
        HeadBytes h = Riff(1000);
        h.Fmt(16, 1, 4, 44100);
        h.Put("data");
        h.U32(100);
        cases.push_back({"RIFF size above the file size", h, 144, false, 0, 0});
    }
    {
        HeadBytes h = Riff(100);
        h.Fmt(16, 1, 4, 44100);
        h.Put("data");
        h.U32(200);
        cases.push_back({"data larger than the RIFF size", h, 300, false, 0, 0});
    }
    {
        HeadBytes h = Riff(100);
        h.Fmt(16, 1, 0, 44100);
        h.Put("data");
        h.U32(10);
        cases.push_back({"block size 0", h, 300, false, 0, 0});
    }
    {
        HeadBytes h = Riff(100);
        h.Fmt(20, 2, 4, 22050, 200);
        h.Put("data");
        h.U32(10);
        cases.push_back({"extra-byte count beyond the chunk is cut", h, 300, true, 48, 2});
    }
    {
        HeadBytes h = Riff(100);
        h.Put("JUNK");
        h.U32(0xFFFFFFF0u);
        h.Fmt(16, 1, 4, 44100);
        cases.push_back({"a huge chunk cannot wrap the walk", h, 300, false, 0, 0});
    }
    {
        HeadBytes h = Riff(100);
        h.Put("data");
        h.U32(10);
        cases.push_back({"no fmt chunk", h, 300, false, 0, 0});
    }
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Samples after the head, as a real file has them.
        c.head.bytes.resize(c.head.bytes.size() + 16, 0);
        RKWaveFormatCopy format;
        uint32_t length = 0, offset = 0;
        const bool ok = RKParseWaveHeader(c.head.bytes.data(), uint32_t(c.head.bytes.size()), c.fileSize, format,
                                          length, offset);
        EXPECT_EQ(ok, c.ok);
        if (ok) {
            EXPECT_EQ(offset, c.offset);
            EXPECT_GE(format.GetByteSize(), 18u);
            EXPECT_EQ(format.Get()->cbSize, c.cbSize);
        }
    }
    // A head cut inside the "fmt " chunk fails without reading past it.
    HeadBytes h = Riff(100);
    h.Fmt(16, 1, 4, 44100);
    RKWaveFormatCopy format;
    uint32_t length = 0, offset = 0;
    EXPECT_FALSE(RKParseWaveHeader(h.bytes.data(), 30, 300, format, length, offset));
    // A file cut inside its samples: the data ends with the file.
    h.Put("data");
    h.U32(100);
    h.bytes.resize(h.bytes.size() + 16, 0);
    ASSERT_TRUE(RKParseWaveHeader(h.bytes.data(), uint32_t(h.bytes.size()), 100, format, length, offset));
    EXPECT_EQ(offset, 44u);
    EXPECT_EQ(length, 56u);
}

TEST(RKFileWaveSource, OpensRealFilesAndLendsBlocks)
{
    auto* source = new RKFileWaveSource(RKSoundFixture("pcm16s44.wav").c_str());
    ASSERT_TRUE(source->Open());
    EXPECT_EQ(source->GetDataOffset(), 44u);
    const RKSysWaveFormatEx* f = source->GetFormat();
    EXPECT_EQ(f->nChannels, 2);
    EXPECT_EQ(f->nSamplesPerSec, 44100u);
    EXPECT_EQ(f->cbSize, 0);
    EXPECT_EQ(source->GetLength(), 352800u);
    EXPECT_EQ(source->GetDuration(), 2000);
    int32_t count = 0, size = 0;
    source->GetBufferInfo(count, size);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(size, 176400);

    const uint8_t* data = nullptr;
    uint32_t want = 1001;
    const int32_t first = source->GetData(0, data, want);
    ASSERT_GE(first, 0);
    EXPECT_EQ(want, 1000u);
    // Near the end only the bytes up to the end of the data.
    want = 4000;
    const int32_t last = source->GetData(352800 - 400, data, want);
    ASSERT_GE(last, 0);
    EXPECT_EQ(want, 400u);
    EXPECT_NE(first, last);
    EXPECT_EQ(source->GetLentBlockCount(), 2);
    want = 4;
    EXPECT_EQ(source->GetData(352800, data, want), -1);

    // A clone keeps the lent blocks and reads the same data on its own handle.
    RKWaveSource* clone = source->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(static_cast<RKFileWaveSource*>(clone)->GetLentBlockCount(), 2);
    source->ReleaseData(first);
    source->ReleaseData(first); // unknown now: nothing
    EXPECT_EQ(source->GetLentBlockCount(), 1);
    const auto a = ReadAll(*source, 65536);
    const auto b = ReadAll(*clone, 10000);
    EXPECT_EQ(a.size(), 352800u);
    EXPECT_EQ(a, b);
    // The samples are sox's.
    EXPECT_EQ(RKSoundSamples(a), RKSoundRawFixture("pcm16s44.raw"));
    clone->Release();
    source->Release();
}

TEST(RKFileWaveSource, HeadsThatOpenAndHeadsThatDoNot)
{
    auto* odd = new RKFileWaveSource(RKSoundFixture("oddlist.wav").c_str());
    ASSERT_TRUE(odd->Open());
    EXPECT_EQ(odd->GetDataOffset(), 12u + 24 + 16 + 8);
    EXPECT_EQ(odd->GetLength(), 4096u);
    odd->Release();
    for (const char* name : {"latedata.wav", "missing.wav", "stereo.ogg"}) {
        auto* s = new RKFileWaveSource(RKSoundFixture(name).c_str());
        EXPECT_FALSE(s->Open()) << name;
        const uint8_t* data = nullptr;
        uint32_t size = 100;
        EXPECT_EQ(s->GetData(0, data, size), -1);
        s->Release();
    }
}

TEST(RKWaveSource, BaseDurationOfTenSeconds)
{
    auto* source = new RKFileWaveSource(RKSoundFixture("pcm16s44_10s.wav").c_str());
    ASSERT_TRUE(source->Open());
    EXPECT_EQ(source->GetLength(), 1764000u);
    EXPECT_EQ(source->GetDuration(), 10000);
    source->Release();
}

RKOggVorbisSource* OggSource(const char* name)
{
    auto* file = new RKWin32File(RKSoundFixture(name).c_str());
    auto* source = new RKOggVorbisSource(file);
    file->Release();
    return source;
}

TEST(RKOggVorbisSource, DecodesAsOggdecWithinOne)
{
    RKOggVorbisSource* source = OggSource("stereo.ogg");
    ASSERT_TRUE(source->Open());
    const RKSysWaveFormatEx* f = source->GetFormat();
    EXPECT_EQ(f->wFormatTag, 1);
    EXPECT_EQ(f->nChannels, 2);
    EXPECT_EQ(f->nSamplesPerSec, 44100u);
    EXPECT_EQ(f->wBitsPerSample, 16);
    EXPECT_EQ(f->nBlockAlign, 4);
    EXPECT_EQ(f->nAvgBytesPerSec, 176400u);
    EXPECT_EQ(source->GetLength(), 352800u);
    EXPECT_EQ(source->GetDuration(), 2000);
    int32_t count = 0, size = 0;
    source->GetBufferInfo(count, size);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(size, 32768);

    const uint8_t* data = nullptr;
    uint32_t want = 100000;
    const int32_t id = source->GetData(0, data, want);
    ASSERT_GE(id, 0);
    EXPECT_LE(want, 65536u);
    source->ReleaseData(id);
    const int32_t seeks = source->GetSeekCount();
    // Asking where the last block ended decodes on; elsewhere seeks.
    uint32_t next = 4096;
    const int32_t id2 = source->GetData(want, data, next);
    ASSERT_GE(id2, 0);
    EXPECT_EQ(source->GetSeekCount(), seeks);
    source->ReleaseData(id2);
    uint32_t back = 4096;
    source->ReleaseData(source->GetData(0, data, back));
    EXPECT_EQ(source->GetSeekCount(), seeks + 1);

    const auto all = RKSoundSamples(ReadAll(*source, 32768));
    // oggdec rounds f × 32,768; the source truncates f × 32,767.
    auto oracle = RKSoundRawFixture("stereo.ogg.raw");
    for (int16_t& s : oracle)
        s = int16_t(int32_t(s) * 32767 / 32768);
    ASSERT_EQ(all.size(), oracle.size());
    EXPECT_LE(RKSoundMaxDifference(all, oracle, all.size()), 1);
    // At the end: no data, size 0.
    want = 100;
    EXPECT_EQ(source->GetData(source->GetLength(), data, want), -1);
    EXPECT_EQ(want, 0u);
    EXPECT_EQ(source->GetLentBlockCount(), 0);
    source->Close();
    source->Release();
}

TEST(RKOggVorbisSource, ChainedStreamStopsAtTheChannelChange)
{
    RKOggVorbisSource* source = OggSource("chained.ogg");
    ASSERT_TRUE(source->Open());
    EXPECT_EQ(source->GetFormat()->nChannels, 1);
    const auto all = ReadAll(*source, 65536);
    // One second of the mono link; the stereo link would not fit its blocks.
    EXPECT_EQ(all.size(), 88200u);
    source->Release();

    RKOggVorbisSource* bad = OggSource("pcm16s44.wav");
    EXPECT_FALSE(bad->Open());
    bad->Release();
    auto* none = new RKOggVorbisSource(nullptr);
    EXPECT_FALSE(none->Open());
    none->Release();
}

TEST(RKOggVorbisSource, SampleConversionClampsAndTruncates)
{
    EXPECT_EQ(RKOggVorbisSource::ToSample(1.5f), 32767);
    EXPECT_EQ(RKOggVorbisSource::ToSample(-1.5f), -32767);
    EXPECT_EQ(RKOggVorbisSource::ToSample(0.5f), 16383);
    EXPECT_EQ(RKOggVorbisSource::ToSample(-0.5f), -16383);
    EXPECT_EQ(RKOggVorbisSource::ToSample(std::nanf("")), 0);
}

// Converts a whole file's data in blocks of the given source size.
std::vector<int16_t> ConvertFile(const char* name, const RKSysWaveFormatEx* to, int32_t* stages, uint32_t block)
{
    auto* source = new RKFileWaveSource(RKSoundFixture(name).c_str());
    EXPECT_TRUE(source->Open());
    RKWaveConverter converter(source->GetFormat(), to);
    *stages = !converter.IsConvertible() ? 0 : converter.HasIntermediate() ? 2 : 1;
    std::vector<uint8_t> out;
    if (converter.Open() == 1) {
        const auto data = ReadAll(*source, 1u << 30);
        for (size_t at = 0; at < data.size(); at += block) {
            const uint32_t n = uint32_t(std::min<size_t>(block, data.size() - at));
            const uint32_t room = converter.GetOutputSize(n) + 65536;
            std::vector<uint8_t> buffer(room);
            uint32_t used = 0, made = 0;
            EXPECT_TRUE(converter.Convert(data.data() + at, n, buffer.data(), room, &used, &made));
            EXPECT_EQ(used, n);
            out.insert(out.end(), buffer.begin(), buffer.begin() + made);
        }
    }
    source->Release();
    return RKSoundSamples(out);
}

TEST(RKWaveConverter, DecodesLikeSoxAndFfmpeg)
{
    struct Case {
        const char* file;
        const char* oracle;
        uint16_t channels;
        uint32_t rate;
        int32_t stages;
        int32_t tolerance;
    };
    const Case cases[] = {
        {"adpcm_ms.wav", "adpcm_ms.ff.raw", 2, 22050, 1, 0},
        {"adpcm_ima.wav", "adpcm_ima.ff.raw", 1, 22050, 1, 0},
        {"alaw.wav", "alaw.raw", 1, 8000, 1, 0},
        {"mulaw.wav", "mulaw.raw", 2, 11025, 1, 0},
        {"pcm8m11.wav", "pcm8m11.raw", 1, 11025, 1, 0},
        {"mp3.wav", "mp3.raw", 2, 44100, 1, 1},
        {"pcm16m22.wav", "pcm16m22.44s.raw", 2, 44100, 1, 1},
        {"pcm16s48.wav", "pcm16s48.44s.raw", 2, 44100, 1, 1},
        {"pcm8m11.wav", "pcm8m11.44s.raw", 2, 44100, 1, 1},
        // A codec decodes to its own rate: the mixer's rate needs two stages.
        {"adpcm_ms.wav", nullptr, 2, 44100, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " to " + std::to_string(c.rate));
        RKWaveFormatCopy to;
        to.AssignPcm16(c.channels, c.rate);
        int32_t stages = -1;
        const auto got = ConvertFile(c.file, to.Get(), &stages, 5000);
        EXPECT_EQ(stages, c.stages);
        if (!c.oracle) {
            // Two seconds of 22,050 Hz stereo made 44.1 kHz: about twice the samples.
            EXPECT_NEAR(double(got.size()), 44100.0 * 2, 2000.0);
            continue;
        }
        const auto oracle = RKSoundRawFixture(c.oracle);
        ASSERT_FALSE(got.empty());
        // A resampler holds back its last few samples until the end.
        EXPECT_NEAR(double(got.size()), double(oracle.size()), double(oracle.size()) * 0.02 + 64);
        EXPECT_LE(RKSoundMaxDifference(got, oracle, std::min(got.size(), oracle.size()) - 64), c.tolerance);
    }
}

TEST(RKWaveConverter, SizesAndPairsThatDoNotConvert)
{
    RKWaveFormatCopy pcm22, pcm44;
    pcm22.AssignPcm16(1, 22050);
    pcm44.AssignPcm16(2, 44100);
    RKWaveConverter up(pcm22.Get(), pcm44.Get());
    ASSERT_EQ(up.Open(), 1);
    EXPECT_FALSE(up.HasIntermediate());
    EXPECT_EQ(up.GetOutputSize(44100), 176400u);
    EXPECT_EQ(up.GetSourceSize(176400), 44100u);
    EXPECT_EQ(up.GetSourceSize(2), 0u); // less than one frame
    EXPECT_TRUE(up.Close());

    // No codec encodes: PCM to ADPCM is not possible, and neither is a
    // format tag no decoder knows.
    RKSysWaveFormatEx adpcm{2, 2, 22050, 11155, 1024, 4, 0};
    RKWaveConverter encode(pcm44.Get(), &adpcm);
    EXPECT_FALSE(encode.IsConvertible());
    EXPECT_EQ(encode.Open(), 0);
    // It says which tag it could not convert.
    std::string traced;
    RKSetTraceCapture([&](const std::string& text) { traced += text; });
    RKSysWaveFormatEx unknown{0x4A7B, 2, 44100, 264600, 6, 24, 0};
    RKWaveConverter deep(&unknown, pcm44.Get());
    RKSetTraceCapture({});
    EXPECT_NE(traced.find("format tag 0x4A7B"), std::string::npos) << traced;
    EXPECT_EQ(deep.Open(), 0);
    uint32_t used = 1, made = 1;
    uint8_t b[8] = {};
    EXPECT_FALSE(deep.Convert(b, 8, b, 8, &used, &made));
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(made, 0u);
}

} // namespace
