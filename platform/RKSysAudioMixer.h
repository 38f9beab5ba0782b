#pragma once
// The process's one software mixer: 44,100 Hz, 16-bit, stereo. Its sources
// (sound buffers, wave-out devices, MIDI streams, the beep) add their frames
// with their own gains; the sum is clamped to 16 bits.
//
// On SDL2 audio the device's callback renders. Headless, the mixer renders
// as the virtual clock moves, frame N at virtual time N / 44.1 ms, and waits
// after every block in which a source signalled an event (a position
// notification, a finished buffer) until that event's consumer thread waits
// again: so a refill always lands before the mix goes on, and a capture of a
// headless run is the same on every run. With RK_AUDIO=FILE a headless run
// writes everything mixed from time 0 as a WAVE file at exit.
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class RKSysEvent;

class RKSysAudioMixerSource {
public:
    virtual ~RKSysAudioMixerSource() = default;
    // Adds the next frames (interleaved left, right) to the accumulator.
    // Called under the mixer's lock.
    virtual void MixInto(int32_t* accumulator, uint32_t frames) = 0;
    // The mixer line whose gain applies: wave output (0x1008), synthesizer
    // (0x1004) or compact disc (0x1005).
    virtual uint32_t GetLine() const { return 0x1008; }
};

// The lines of the mixer, each a software gain per side (0..65535, full at
// start-up) over the sources of that line; the desktop's mixer is never
// touched. False for a line the mixer does not have.
bool RKSysSetMixerLineVolume(uint32_t componentType, uint32_t left, uint32_t right);
bool RKSysGetMixerLineVolume(uint32_t componentType, uint32_t& left, uint32_t& right);

enum class RKSysAudioBackend { Automatic, Headless, SDL, None };

class RKSysAudioMixer {
public:
    static constexpr uint32_t kRate = 44100;
    static constexpr uint32_t kBlockFrames = 256;

    static RKSysAudioMixer& Get();
    // Before the first Start: the backend (Automatic: SDL2 when the display
    // is a real one, headless otherwise; None: no device at all).
    static void Configure(RKSysAudioBackend backend);

    // Opens the output on the first call; false when there is no device.
    bool Start();
    bool IsStarted() const { return m_started; }
    bool IsHeadless() const { return m_headless; }

    void AddSource(RKSysAudioMixerSource* source);
    void RemoveSource(RKSysAudioMixerSource* source);
    // Held while sources mix; a source's own state changes take it too.
    std::recursive_mutex& GetLock() { return m_lock; }

    // Sets the event; headless, when a thread waits on it, the render then
    // waits until that consumer waits again. Called under the lock.
    void Signal(RKSysEvent* event);
    // An event about to be destroyed: the render no longer waits on it.
    void ForgetEvent(RKSysEvent* event);
    // A buffer's notifications name the event, and no longer do: an event
    // several buffers share stays waited on until the last lets it go.
    void UseEvent(RKSysEvent* event);
    void StopUsingEvent(RKSysEvent* event);

    // Headless: renders up to the clock's time now, unless another thread
    // is rendering already. Sources call it before a change that must land
    // at the present frame (play, stop, volume, cursor reads).
    void CatchUp();
    void RenderTo(uint64_t milliseconds);
    // Frames mixed since time 0 (headless: the present frame).
    uint64_t GetFrame() const;

    // Everything mixed from frame 0, interleaved; frames before the output
    // started are silence.
    void SetCapture(bool on);
    std::vector<int16_t> GetCapture();
    void ClearCapture();
    bool WriteCapture(const std::string& path);

    // One block into out (the device callback; tests).
    void Render(int16_t* out, uint32_t frames);

private:
    RKSysAudioMixer() = default;
    // Under the lock: the device opened paused, or the virtual clock's mixing.
    bool StartSDL();
    bool StartHeadless();
    void WaitForConsumers(bool& stop);
    void AddFired(RKSysEvent* event);

    std::recursive_mutex m_lock;
    std::mutex m_renderLock;
    std::mutex m_firedLock;
    std::vector<RKSysAudioMixerSource*> m_sources;
    struct Fired {
        RKSysEvent* event;
        uint64_t waits; // the event's wait count when it fired
    };
    std::vector<Fired> m_fired;
    // Events named by live buffers' notifications, with their counts.
    std::vector<std::pair<RKSysEvent*, uint32_t>> m_eventUses;
    std::vector<int32_t> m_accumulator;
    std::vector<int32_t> m_lineAccumulator;
    bool m_started = false;
    bool m_tried = false;
    bool m_headless = false;
    uint32_t m_device = 0;
    uint64_t m_frame = 0;
    bool m_capture = false;
    std::vector<int16_t> m_captured;
};

// Writes 16-bit stereo 44,100 Hz frames as a RIFF WAVE file.
bool RKSysWriteWaveFile(const std::string& path, const std::vector<int16_t>& frames);
// The display's start-up of a headless run: with RK_AUDIO set, starts the
// mixer and its capture, written at exit.
void RKSysStartAudioCapture();
