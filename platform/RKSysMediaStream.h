#pragma once
// A multimedia stream read from a file or a source: its primary video
// decoded in stream order into a picture of the caller's pixel format, its
// primary audio played through the process's mixer (or read and dropped),
// run and stop states, and times in 100-ns units on the millisecond clock.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class RKSysMediaSource;

// Where a frame is written: the top row, the step between rows (negative for
// bottom-up storage) and the format (a four-character code, or RGB masks).
struct RKSysMediaPicture {
    uint8_t* data = nullptr;
    int32_t pitch = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t fourCC = 0;
    int32_t bitsPerPixel = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    // Bytes of memory after the last row's end that a converter may use,
    // putting back what lay there.
    size_t slack = 0;
};

class RKSysMediaStream {
public:
    // Answers of UpdateSample.
    static constexpr int32_t kOk = 0, kEndOfStream = 0x40003, kFailed = -1;
    // Bytes after a picture's last row that let a conversion write in place.
    static constexpr size_t kConverterSlack = 512;
    // How audio comes with the picture.
    enum class Audio { None, Render, Discard };

    RKSysMediaStream();
    ~RKSysMediaStream();
    RKSysMediaStream(const RKSysMediaStream&) = delete;
    RKSysMediaStream& operator=(const RKSysMediaStream&) = delete;

    // A Windows path in the ANSI code page, found case-insensitively.
    bool OpenFile(const char* path, Audio audio);
    // The source must outlive the stream; its hint is tried before probing
    // by content when tryHint is set.
    bool OpenSource(RKSysMediaSource* source, Audio audio, bool tryHint = true);
    void Close();
    bool IsOpen() const;
    bool HasVideo() const;
    bool HasAudio() const;

    int32_t GetWidth() const;
    int32_t GetHeight() const;
    int64_t GetDuration() const;
    // 0 when the stream does not tell.
    int64_t GetTimePerFrame() const;
    // The name of the container read.
    std::string GetFormatName() const;

    void SetRunning(bool run);
    bool IsRunning() const;
    // The stream time: where a run stands now, or where it stopped.
    int64_t GetTime() const;
    bool Seek(int64_t time);

    // The next frame in stream order into the picture. Continuous and
    // running: a frame is taken only once its start time has come, else the
    // sample keeps the frame it holds; otherwise the next frame is taken.
    int32_t UpdateSample(const RKSysMediaPicture& picture, bool continuous);
    // A running stream that catches up passes over, in UpdateSample, the
    // frames whose time is already over, so the picture is the one due now
    // (the last frame is never passed over); off, every frame is shown in
    // turn however late.
    void SetCatchUp(bool catchUp);
    // As UpdateSample, but the frame taken is only kept (taken is set), to be
    // converted later, as often as asked, by ConvertTakenSample: a picture of
    // that shape (its data unused) names the size and format it will go to.
    int32_t TakeSample(const RKSysMediaPicture& shape, bool continuous, bool& taken);
    bool ConvertTakenSample(const RKSysMediaPicture& picture);
    // True when a conversion writes the picture in place: rows as far apart
    // as the converter's own picture has them, aligned, with room after the
    // last row. Two pictures converted in place hold the same bytes.
    static bool ConvertsInPlace(const RKSysMediaPicture& picture);
    // The times of the frame last taken.
    void GetSampleTimes(int64_t& start, int64_t& end, int64_t& current) const;

    // Hundredths of a decibel, -10000 (silence) to 0; balance likewise.
    void SetVolume(int32_t volume);
    int32_t GetVolume() const;
    void SetBalance(int32_t balance);
    int32_t GetBalance() const;

    // Frames decoded but not shown since the open (tests, traces).
    int32_t GetFramesDecoded() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// True when the pixel format is one the media layer writes.
bool RKSysMediaPictureFormatSupported(const RKSysMediaPicture& picture);

// A top-down 32-bit picture, blue first, of that size (no memory yet).
inline RKSysMediaPicture RKSysMediaBgrxPicture(int32_t width, int32_t height)
{
    RKSysMediaPicture p;
    p.width = width;
    p.height = height;
    p.pitch = width * 4;
    p.bitsPerPixel = 32;
    p.redMask = 0xFF0000;
    p.greenMask = 0xFF00;
    p.blueMask = 0xFF;
    return p;
}
