#pragma once
// The sound tests' fixture files (made by make-fixtures.sh) and small
// measuring helpers.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

inline std::string RKSoundFixture(const std::string& name)
{
    const char* folder = std::getenv("RK_SOUND_FIXTURES");
    return std::string(folder ? folder : ".") + "/" + name;
}

inline std::vector<uint8_t> RKSoundReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<int16_t> RKSoundSamples(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return out;
}

inline std::vector<int16_t> RKSoundRawFixture(const std::string& name)
{
    return RKSoundSamples(RKSoundReadBytes(RKSoundFixture(name)));
}

// The largest difference over the first count samples of both.
inline int32_t RKSoundMaxDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t count)
{
    int32_t worst = 0;
    for (size_t i = 0; i < count && i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, std::abs(int32_t(a[i]) - int32_t(b[i])));
    return worst;
}

// Root mean square of samples [from, from + count) taking every step-th.
inline double RKSoundRms(const std::vector<int16_t>& s, size_t from, size_t count, size_t step = 1)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = from; i < from + count && i < s.size(); i += step, ++n)
        sum += double(s[i]) * s[i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// The headless mix: frames [from, from + count) of the capture, interleaved.
#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysClock.h"

inline std::vector<int16_t> RKSoundCaptured(uint64_t fromFrame, size_t frames)
{
    const std::vector<int16_t> all = RKSysAudioMixer::Get().GetCapture();
    std::vector<int16_t> out(frames * 2, 0);
    for (size_t i = 0; i < frames * 2 && fromFrame * 2 + i < all.size(); ++i)
        out[i] = all[size_t(fromFrame * 2 + i)];
    return out;
}

// Moves the virtual clock on; the mixer renders up to it.
inline void RKSoundAdvance(uint32_t milliseconds)
{
    RKSysAdvanceVirtualClock(milliseconds);
}

// Moves the clock on until done() holds: the sound threads act on what the
// mixer did in their own time, so each step also gives them a moment. False
// when it does not hold within 20 s of real time.
inline bool RKSoundAdvanceUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        RKSysAdvanceVirtualClock(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Moves the clock to the next whole millisecond that starts a frame, so that
// a play begins on a known frame; answers that frame.
inline uint64_t RKSoundAlign()
{
    RKSysAdvanceVirtualClock(10);
    return RKSysAudioMixer::Get().GetFrame();
}

// Mean square energy per window of the given frames, both sides.
inline std::vector<double> RKSoundEnergy(const std::vector<int16_t>& frames, size_t window)
{
    std::vector<double> out;
    for (size_t at = 0; at + window * 2 <= frames.size(); at += window * 2) {
        double sum = 0;
        for (size_t i = 0; i < window * 2; ++i)
            sum += double(frames[at + i]) * frames[at + i];
        out.push_back(sum / double(window * 2));
    }
    return out;
}
