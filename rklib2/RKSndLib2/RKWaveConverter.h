#pragma once
// Converts wave data between formats through conversion streams: one stage
// when the system converts the pair directly, else two with 16-bit PCM of
// the source's channels and rate in between. Used under its channel's lock.
#include <cstdint>
#include <vector>

#include "platform/RKSysAcm.h"
#include "rklib2/RKSndLib2/RKWaveFormatCopy.h"

class RKWaveConverter {
public:
    RKWaveConverter(const RKSysWaveFormatEx* source, const RKSysWaveFormatEx* destination);
    ~RKWaveConverter();
    RKWaveConverter(const RKWaveConverter&) = delete;
    RKWaveConverter& operator=(const RKWaveConverter&) = delete;

    // The open count; 0 = failed.
    int32_t Open();
    bool Close();
    // Both out pointers may be null. With last, the block ends the data:
    // what the streams still hold (a parsed frame, a resampler's tail)
    // comes out too.
    bool Convert(const uint8_t* source, uint32_t sourceBytes, uint8_t* destination, uint32_t capacity,
                 uint32_t* sourceUsed, uint32_t* produced, bool last = false);
    // 0 on failure.
    uint32_t GetOutputSize(uint32_t sourceBytes);
    uint32_t GetSourceSize(uint32_t destinationBytes);

    bool IsConvertible() const { return m_convertible; }

    // Whether the sound buffers take the format as it is: PCM of 8 or 16
    // bits, mono or stereo.
    static bool IsPlayable(const RKSysWaveFormatEx* format);
    // What a format converts to for them: 16-bit PCM of its rate, with more
    // than two channels folded to stereo.
    static void AssignPlayable(const RKSysWaveFormatEx* format, RKWaveFormatCopy& out);
    bool HasIntermediate() const { return !m_intermediate.IsEmpty(); }
    const RKSysWaveFormatEx* GetIntermediateFormat() const { return m_intermediate.Get(); }

private:
    bool ConvertStage(RKSysHACMSTREAM stream, const uint8_t* source, uint32_t sourceBytes, uint8_t* destination,
                      uint32_t capacity, uint32_t* sourceUsed, uint32_t* produced, uint32_t flags);
    void CloseStreams();

    RKWaveFormatCopy m_source;
    RKWaveFormatCopy m_intermediate;
    RKWaveFormatCopy m_destination;
    RKSysHACMSTREAM m_first = nullptr;
    RKSysHACMSTREAM m_second = nullptr;
    bool m_convertible = false;
    int32_t m_openCount = 0;
    std::vector<uint8_t> m_buffer;
};
