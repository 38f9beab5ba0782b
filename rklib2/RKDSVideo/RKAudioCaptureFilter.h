#pragma once
// The sound renderer of the export stream: decoded PCM blocks queued as they
// arrive (converted to the output target's format when one is set) and read
// by the export stream's thread in pieces of the size it asks for.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/RKSysWaveFormat.h"
#include "rklib2/RKDSVideo/RKCaptureFilter.h"
#include "rklib2/RKUtil2/RKGUID.h"

class RKWaveConverter;

// FORMAT_WaveFormatEx.
inline constexpr RKGUID RKFormatWaveFormatEx = RKMakeGUID("{05589F81-C356-11CE-BF01-00AA0055595A}");
inline constexpr RKGUID IID_IRKAudioCaptureFilter = RKMakeGUID("{C5F5ADFF-B4D4-460A-8F90-F05E9E17DAF1}");

// Gives the wanted output format.
class IRKCaptureOutputTarget {
public:
    virtual const RKSysWaveFormatEx* GetOutputFormat() = 0;

protected:
    ~IRKCaptureOutputTarget() = default;
};

class RKAudioCaptureFilter : public RKCaptureFilter {
public:
    static constexpr int32_t kOk = 0, kFalse = 1;

    RKAudioCaptureFilter();
    ~RKAudioCaptureFilter() override;
    // IID_IRKAudioCaptureFilter gives the filter's IRKUnknown part (cast to the class).
    bool QueryInterface(RKREFIID iid, void** out) override;

    // The renderer's side (the media layer's threads).
    int32_t CheckMediaType(const RKGUID& formatType, const uint8_t* format, uint32_t formatSize);
    int32_t DoRenderSample(const uint8_t* data, uint32_t size);

    void SetLevelLeft(int32_t level) { m_levelLeft = level; }
    void SetLevelRight(int32_t level) { m_levelRight = level; }
    // The converter's open count; 0 without a target or a conversion.
    int32_t SetOutputTarget(IRKCaptureOutputTarget* target);
    bool HasFormat() const { return m_formatKnown; }

    // The export wave source: count bytes in, delivered out; the data stays
    // valid until the next call.
    void ReadData(void* reserved, const uint8_t** data, uint32_t* count, const RKSysWaveFormatEx** format);
    void GetLevels(int32_t* left, int32_t* right) const;

    size_t GetQueuedBlockCount();

protected:
    void Empty() override;

private:
    RKSysWaveFormatEx m_format{};
    bool m_formatKnown = false;
    std::deque<std::vector<uint8_t>> m_blocks;
    // What the last read handed out, kept until the next.
    std::vector<uint8_t> m_lastRead;
    int32_t m_levelLeft = 100, m_levelRight = 100;
    IRKCaptureOutputTarget* m_target = nullptr;
    std::unique_ptr<RKWaveConverter> m_converter;
};

// The module's creator for the filter's class id.
IRKUnknown* RKCreateAudioCaptureFilter(void*);
