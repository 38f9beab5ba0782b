#pragma once
// A Flash movie's sound in the player's mix: the blocks of samples the
// movie's page hands over (16-bit stereo, each starting some time ahead of
// the moment it is handed over) play on the wave-output line at that time.
// Blocks that follow one another are joined without a gap or overlap, also
// when a block comes after its time (the page's buffers end only when its
// clock steps): the sound then plays that much later, and nothing is lost.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/RKSysAudioMixer.h"

class RKSysFlashSound final : public RKSysAudioMixerSource {
public:
    RKSysFlashSound() = default;
    ~RKSysFlashSound() override;
    RKSysFlashSound(const RKSysFlashSound&) = delete;
    RKSysFlashSound& operator=(const RKSysFlashSound&) = delete;

    // A block from the page: AHEAD microseconds after now, FRAMES frames at
    // RATE (resampled to the mixer's), interleaved left and right; empty
    // SAMPLES is silence. False when the mixer cannot play.
    bool Queue(int64_t aheadUs, uint32_t rate, uint32_t frames, const std::vector<int16_t>& samples);
    // Paused, the queued sound waits where it is.
    void SetPaused(bool paused);
    // Queued frames not yet mixed.
    size_t GetQueuedFrames();

    void MixInto(int32_t* accumulator, uint32_t frames) override;

    // The page's text form of a block ("AHEAD RATE FRAMES" and base64 of
    // the little-endian samples); false for text that does not make one.
    static bool Parse(const std::string& head, const std::string& data, int64_t& aheadUs, uint32_t& rate,
                      uint32_t& frames, std::vector<int16_t>& samples);

private:
    bool m_added = false;
    bool m_paused = false;
    // The queue's first frame plays at this mixer frame.
    uint64_t m_start = 0;
    std::deque<int16_t> m_queue;
};
