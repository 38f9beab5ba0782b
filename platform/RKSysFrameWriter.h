#pragma once
// Frames of headless runs (RK_FRAMES=DIR): each presented client area as
// DIR/NNNNNN.png (RGB, numbered from 000001) and a line
// "NNNNNN TIME_MS WIDTHxHEIGHT TITLE" in DIR/frames.txt, which is started
// afresh by the run's first frame.
#include <cstdint>
#include <cstdio>
#include <string>

class RKSysFrameWriter {
public:
    explicit RKSysFrameWriter(std::string folder);
    ~RKSysFrameWriter();
    RKSysFrameWriter(const RKSysFrameWriter&) = delete;
    RKSysFrameWriter& operator=(const RKSysFrameWriter&) = delete;

    // 32-bit BGRX pixels, top-down; the title in UTF-8. False when a file
    // could not be written (the reason in GetError).
    bool Write(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes, uint64_t timeMs,
               const std::string& titleUtf8);
    uint32_t GetCount() const { return m_count; }
    const std::string& GetError() const { return m_error; }

    // One PNG, with the settings frames use.
    static bool WritePng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitchBytes,
                         std::string& error);

private:
    std::string m_folder;
    std::FILE* m_list = nullptr;
    uint32_t m_count = 0;
    std::string m_error;
};
