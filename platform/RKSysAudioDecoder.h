#pragma once
// The primary audio stream of a media file or source, decoded in stream
// order into interleaved 16-bit PCM at a rate and channel count of the
// caller's choice (0: the stream's own; more than two channels are mixed
// down to two). Times are in 100-ns units.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RKSysMediaSource;

class RKSysAudioDecoder {
public:
    RKSysAudioDecoder();
    ~RKSysAudioDecoder();
    RKSysAudioDecoder(const RKSysAudioDecoder&) = delete;
    RKSysAudioDecoder& operator=(const RKSysAudioDecoder&) = delete;

    // A Windows path in the ANSI code page, found case-insensitively.
    bool OpenFile(const char* path, uint32_t rate, uint32_t channels);
    // The source must outlive the decoder; its hint is tried first, then the content decides.
    bool OpenSource(RKSysMediaSource* source, uint32_t rate, uint32_t channels);
    void Close();
    bool IsOpen() const;

    uint32_t GetRate() const;
    uint32_t GetChannels() const;
    // The stream's length; 0 when it does not tell.
    int64_t GetDuration() const;
    std::string GetFormatName() const;

    // Appends the next decoded frames to out; false at the end of the stream.
    bool Decode(std::vector<int16_t>& out);
    // Output frames before the target are dropped by the next decodes.
    bool Seek(int64_t time);
    bool IsEnded() const;

private:
    struct State;
    bool Finish(std::unique_ptr<State> state, uint32_t rate, uint32_t channels);
    std::unique_ptr<State> m_state;
};
