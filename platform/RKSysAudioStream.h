#pragma once
// A multimedia stream's primary audio, read as 16-bit PCM blocks in the
// stream's own rate and channel count (at most two): an update fills the
// caller's buffer on the stream's worker thread while the caller waits for
// its completion with a limit; the stream runs or stops, seeks in 100-ns
// units and reports the end of the stream.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/RKSysWaveFormat.h"

class RKSysAudioDecoder;
class RKSysMediaSource;

class RKSysAudioStream {
public:
    static constexpr int32_t kOk = 0, kPending = 0x40001, kEndOfStream = 0x40003,
                             kNotRunning = static_cast<int32_t>(0x80040413u),
                             kBusy = static_cast<int32_t>(0x80040411u), kFail = static_cast<int32_t>(0x80004005u);

    RKSysAudioStream();
    ~RKSysAudioStream();
    RKSysAudioStream(const RKSysAudioStream&) = delete;
    RKSysAudioStream& operator=(const RKSysAudioStream&) = delete;

    bool OpenFile(const char* path);
    // The source must outlive the stream.
    bool OpenSource(RKSysMediaSource* source);
    void Close();
    bool IsOpen() const { return m_decoder != nullptr; }

    // PCM, 16 bits, the stream's rate and channels.
    bool GetFormat(RKSysWaveFormatEx& format) const;
    // 100-ns units; 0 when the stream does not tell.
    int64_t GetDuration() const;

    void SetRunning(bool run);
    bool IsRunning() const;
    bool Seek(int64_t time);

    // Starts filling the buffer (all of it, or less at the end of the
    // stream); kBusy while an earlier update is still under way.
    int32_t BeginUpdate(uint8_t* buffer, uint32_t capacity);
    // Waits at most timeoutMs (real time) for the update: kOk with the bytes
    // produced, kEndOfStream when nothing was left, kPending when it is
    // still running, kNotRunning when the stream is stopped.
    int32_t CompletionStatus(uint32_t timeoutMs, uint32_t* produced);

private:
    void WorkerMain();
    int32_t Fill(uint8_t* buffer, uint32_t capacity, uint32_t& produced);

    std::unique_ptr<RKSysAudioDecoder> m_decoder;
    std::vector<int16_t> m_pending;
    size_t m_pendingAt = 0;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::thread m_worker;
    bool m_quit = false;
    bool m_running = false;
    // The update under way or finished and not yet collected.
    bool m_requested = false, m_finished = false;
    uint8_t* m_buffer = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_produced = 0;
    int32_t m_result = kOk;
};
