#include "platform/RKSysFlashSound.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace {

constexpr uint32_t kRate = RKSysAudioMixer::kRate;
// A block starting within this after the queue's end joins it: the page's
// time and the mixer's are read a moment apart on the real clock.
constexpr uint64_t kJoinFrames = kRate / 20;
// Queued sound this far past where the page places a block is cut back.
constexpr uint64_t kResyncFrames = uint64_t(kRate) * 2;
// More than this queued is a page gone wrong: later blocks are dropped.
constexpr size_t kMaxQueuedFrames = size_t(kRate) * 20;
constexpr uint32_t kMaxBlockFrames = kRate * 10;

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool DecodeBase64(const std::string& text, std::vector<uint8_t>& out)
{
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=')
            break;
        const int v = Base64Value(c);
        if (v < 0)
            return false;
        bits = bits << 6 | uint32_t(v);
        if (++count == 4) {
            out.push_back(uint8_t(bits >> 16));
            out.push_back(uint8_t(bits >> 8));
            out.push_back(uint8_t(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 2) {
        out.push_back(uint8_t(bits >> 4));
    } else if (count == 3) {
        out.push_back(uint8_t(bits >> 10));
        out.push_back(uint8_t(bits >> 2));
    } else if (count == 1) {
        return false;
    }
    return true;
}

} // namespace

RKSysFlashSound::~RKSysFlashSound()
{
    if (m_added)
        RKSysAudioMixer::Get().RemoveSource(this);
}

bool RKSysFlashSound::Parse(const std::string& head, const std::string& data, int64_t& aheadUs, uint32_t& rate,
                            uint32_t& frames, std::vector<int16_t>& samples)
{
    char* end = nullptr;
    const char* p = head.c_str();
    aheadUs = std::strtoll(p, &end, 10);
    if (end == p)
        return false;
    p = end;
    const unsigned long r = std::strtoul(p, &end, 10);
    if (end == p || r < 1000 || r > 384000)
        return false;
    p = end;
    const unsigned long n = std::strtoul(p, &end, 10);
    if (end == p || n > kMaxBlockFrames)
        return false;
    rate = uint32_t(r);
    frames = uint32_t(n);
    samples.clear();
    if (data.empty())
        return true;
    std::vector<uint8_t> bytes;
    if (!DecodeBase64(data, bytes) || bytes.size() != size_t(frames) * 4)
        return false;
    samples.resize(size_t(frames) * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
    return true;
}

bool RKSysFlashSound::Queue(int64_t aheadUs, uint32_t rate, uint32_t frames, const std::vector<int16_t>& samples)
{
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    if (!mixer.Start())
        return false;
    if (!frames || !rate || (!samples.empty() && samples.size() != size_t(frames) * 2))
        return true;
    // The mixer's rate, by linear interpolation when the page's differs.
    std::vector<int16_t> block;
    const uint64_t count = uint64_t(frames) * kRate / rate;
    block.resize(size_t(count) * 2, 0);
    if (!samples.empty()) {
        if (rate == kRate) {
            block = samples;
        } else {
            for (uint64_t i = 0; i < count; ++i) {
                const double at = double(i) * rate / kRate;
                const size_t k = std::min<size_t>(size_t(at), frames - 1);
                const size_t k1 = std::min<size_t>(k + 1, frames - 1);
                const double f = at - double(k);
                for (size_t c = 0; c < 2; ++c)
                    block[2 * i + c] = int16_t(samples[2 * k + c] * (1 - f) + samples[2 * k1 + c] * f);
            }
        }
    }
    mixer.CatchUp();
    std::lock_guard<std::recursive_mutex> lock(mixer.GetLock());
    if (!m_added) {
        mixer.AddSource(this);
        m_added = true;
    }
    const uint64_t present = mixer.GetFrame();
    const int64_t ahead = aheadUs * int64_t(kRate) / 1000000;
    const uint64_t at = ahead < 0 && uint64_t(-ahead) > present ? 0 : uint64_t(int64_t(present) + ahead);
    if (m_queue.empty() && m_start < present)
        m_start = present;
    const uint64_t end = m_start + m_queue.size() / 2;
    if (at > end + kJoinFrames) {
        // A pause in the page's sound.
        m_queue.insert(m_queue.end(), size_t(at - end) * 2, 0);
    } else if (std::max(at, present) + kResyncFrames < end) {
        // Far behind what the page says: the clocks have drifted apart.
        const uint64_t keep = std::max(at, present) - m_start;
        m_queue.resize(size_t(keep) * 2);
    }
    // Otherwise it follows the block before, also when its time has passed
    // (the page's buffers end at its own steps): nothing is lost.
    if (m_queue.size() / 2 + count > kMaxQueuedFrames)
        return true;
    m_queue.insert(m_queue.end(), block.begin(), block.end());
    return true;
}

void RKSysFlashSound::SetPaused(bool paused)
{
    RKSysAudioMixer& mixer = RKSysAudioMixer::Get();
    if (m_added)
        mixer.CatchUp();
    std::lock_guard<std::recursive_mutex> lock(mixer.GetLock());
    m_paused = paused;
}

size_t RKSysFlashSound::GetQueuedFrames()
{
    std::lock_guard<std::recursive_mutex> lock(RKSysAudioMixer::Get().GetLock());
    return m_queue.size() / 2;
}

void RKSysFlashSound::MixInto(int32_t* accumulator, uint32_t frames)
{
    const uint64_t first = RKSysAudioMixer::Get().GetFrame();
    if (m_paused) {
        // Everything queued waits: it moves on with the mix.
        m_start += frames;
        return;
    }
    if (m_queue.empty())
        return;
    if (m_start < first) {
        const size_t late = std::min<size_t>(size_t(first - m_start), m_queue.size() / 2);
        m_queue.erase(m_queue.begin(), m_queue.begin() + ptrdiff_t(late * 2));
        m_start = first;
    }
    const uint64_t skip = m_start - first;
    if (skip >= frames)
        return;
    const size_t n = std::min<size_t>(size_t(frames - skip), m_queue.size() / 2);
    int32_t* out = accumulator + skip * 2;
    for (size_t i = 0; i < n * 2; ++i)
        out[i] += m_queue[i];
    m_queue.erase(m_queue.begin(), m_queue.begin() + ptrdiff_t(n * 2));
    m_start += n;
}
