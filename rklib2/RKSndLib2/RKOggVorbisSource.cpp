#include "rklib2/RKSndLib2/RKOggVorbisSource.h"

#include <new>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "rklib2/RKFile2/IRKFile.h"

namespace RKOggVorbisSourceImpl {

size_t ReadCallback(void* buffer, size_t size, size_t count, void* context)
{
    auto* file = static_cast<IRKFileRead*>(context);
    const uint64_t want = uint64_t(size) * count;
    if (!file || want == 0)
        return 0;
    uint32_t read = 0;
    if (!file->Read(buffer, want > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(want), &read))
        return 0;
    return size ? read / size : 0;
}

int SeekCallback(void* context, ogg_int64_t offset, int whence)
{
    auto* file = static_cast<IRKFileRead*>(context);
    const uint32_t origin = whence == SEEK_CUR ? RK_SEEK_CUR : whence == SEEK_END ? RK_SEEK_END : RK_SEEK_SET;
    return file && file->Seek(int32_t(uint32_t(uint64_t(offset))), origin) ? 0 : -1;
}

int CloseCallback(void*)
{
    return 0;
}

long TellCallback(void* context)
{
    auto* file = static_cast<IRKFileRead*>(context);
    if (!file)
        return -1;
    const uint32_t at = file->Tell();
    return at == RK_FILE_NO_POSITION ? -1 : long(at);
}

// Both channels as interleaved 16-bit samples, as ToSample converts each;
// four frames at a time in vector registers (the conversion is most of the
// source's own cost beside the decoder's).
void InterleaveStereo(const float* l, const float* r, long n, int16_t* out)
{
    long i = 0;
#ifdef __SSE2__
    const __m128 low = _mm_set1_ps(-1.0f), high = _mm_set1_ps(1.0f), scale = _mm_set1_ps(32767.0f);
    auto convert = [&](__m128 v) {
        v = _mm_and_ps(v, _mm_cmpord_ps(v, v)); // NaN is silence
        v = _mm_min_ps(_mm_max_ps(v, low), high);
        return _mm_cvttps_epi32(_mm_mul_ps(v, scale));
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i a = convert(_mm_loadu_ps(l + i)), b = convert(_mm_loadu_ps(r + i));
        const __m128i packed = _mm_packs_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), packed);
    }
#endif
    for (; i < n; ++i) {
        out[2 * i] = RKOggVorbisSource::ToSample(l[i]);
        out[2 * i + 1] = RKOggVorbisSource::ToSample(r[i]);
    }
}

} // namespace RKOggVorbisSourceImpl

RKOggVorbisSource::RKOggVorbisSource(IRKFileRead* file)
{
    SetFile(file);
}

RKOggVorbisSource::~RKOggVorbisSource()
{
    Close();
    m_blocks.clear();
    m_spare.reset();
}

bool RKOggVorbisSource::Open()
{
    using namespace RKOggVorbisSourceImpl;
    if (m_open)
        return true;
    if (!m_file)
        return false;
    RKInterfacePtr<IRKFile> opener;
    if (m_file.QueryInto(IID_IRKFile, opener)) {
        if (!opener->Open(RK_OPEN_READ))
            return false;
        m_fileOpened = true;
        m_file->Seek(0, RK_SEEK_SET);
    }
    ov_callbacks callbacks{ReadCallback, SeekCallback, CloseCallback, TellCallback};
    if (ov_open_callbacks(m_file.Get(), &m_decoder, nullptr, 0, callbacks) < 0) {
        if (m_fileOpened)
            opener->Close();
        m_fileOpened = false;
        return false;
    }
    m_open = true;
    const vorbis_info* info = ov_info(&m_decoder, -1);
    if (!info || info->channels < 1 || info->channels > 255 || info->rate <= 0) {
        Close();
        return false;
    }
    m_format = {};
    m_format.wFormatTag = RKSYS_WAVE_FORMAT_PCM;
    m_format.nChannels = uint16_t(info->channels);
    m_format.nSamplesPerSec = uint32_t(info->rate);
    m_format.wBitsPerSample = 16;
    m_format.nBlockAlign = uint16_t(info->channels * 2);
    m_format.nAvgBytesPerSec = m_format.nBlockAlign * m_format.nSamplesPerSec;
    m_format.cbSize = 0;
    return true;
}

void RKOggVorbisSource::Close()
{
    if (!m_open && !m_fileOpened)
        return;
    if (m_open)
        ov_clear(&m_decoder);
    m_open = false;
    RKInterfacePtr<IRKFile> opener;
    if (m_fileOpened && m_file && m_file.QueryInto(IID_IRKFile, opener))
        opener->Close();
    m_fileOpened = false;
}

void RKOggVorbisSource::GetBufferInfo(int32_t& count, int32_t& size)
{
    count = 4;
    size = 32768;
}

uint32_t RKOggVorbisSource::GetLength()
{
    if (!m_open)
        return 0;
    const ogg_int64_t frames = ov_pcm_total(&m_decoder, -1);
    if (frames <= 0)
        return 0;
    const uint64_t bytes = uint64_t(frames) * (uint64_t(m_format.wBitsPerSample) * m_format.nChannels) / 8;
    return uint32_t(bytes);
}

int32_t RKOggVorbisSource::GetDuration()
{
    if (!m_open)
        return 0;
    const double seconds = ov_time_total(&m_decoder, -1);
    if (!(seconds > 0.0))
        return 0;
    const double ms = seconds * 1000.0;
    return ms >= 2147483647.0 ? 2147483647 : int32_t(ms);
}

int32_t RKOggVorbisSource::GetData(uint32_t position, const uint8_t*& data, uint32_t& size)
{
    data = nullptr;
    if (!m_open) {
        size = 0;
        return -1;
    }
    if (size > 65536)
        size = 65536;
    const uint32_t block = m_format.nBlockAlign;
    const uint32_t length = GetLength();
    if (position >= length) {
        size = 0;
        return -1;
    }
    if (size > length - position)
        size = length - position;
    const ogg_int64_t at = ov_pcm_tell(&m_decoder);
    if (at < 0 || uint64_t(at) * block != position) {
        ++m_seeks;
        if (ov_pcm_seek(&m_decoder, position / block) != 0) {
            size = 0;
            return -1;
        }
    }
    std::unique_ptr<Block> out = std::move(m_spare);
    if (!out)
        out.reset(new (std::nothrow) Block);
    if (!out) {
        size = 0;
        return -1;
    }
    out->bytes.resize(size);
    const uint64_t frames = uint64_t(size) * m_format.nSamplesPerSec / m_format.nAvgBytesPerSec;
    uint64_t left = frames;
    int16_t* write = reinterpret_cast<int16_t*>(out->bytes.data());
    const int channels = m_format.nChannels;
    while (left > 0) {
        float** pcm = nullptr;
        int link = 0;
        const long n = ov_read_float(&m_decoder, &pcm, int(left > 0x7FFFFFFF ? 0x7FFFFFFF : left), &link);
        if (n <= 0)
            break;
        // A link with another channel count would not fit the format.
        const vorbis_info* info = ov_info(&m_decoder, link);
        if (!info || info->channels != channels)
            break;
        if (channels == 2) {
            RKOggVorbisSourceImpl::InterleaveStereo(pcm[0], pcm[1], n, write);
            write += 2 * n;
        } else {
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    *write++ = ToSample(pcm[c][i]);
        }
        left -= uint64_t(n);
    }
    const uint64_t missing = left * m_format.nAvgBytesPerSec / m_format.nSamplesPerSec;
    const uint64_t produced = uint64_t(size) > missing ? size - missing : 0;
    if (left == frames || produced == 0) {
        size = 0;
        return -1;
    }
    size = uint32_t(produced);
    out->id = m_nextId++;
    data = out->bytes.data();
    const int32_t id = out->id;
    m_blocks.push_back(std::move(out));
    return id;
}

void RKOggVorbisSource::ReleaseData(int32_t id)
{
    for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
        if ((*it)->id == id) {
            if (!m_spare)
                m_spare = std::move(*it);
            m_blocks.erase(it);
            return;
        }
    }
}
