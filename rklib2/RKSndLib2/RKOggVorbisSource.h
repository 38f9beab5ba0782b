#pragma once
// The pull source of an Ogg Vorbis stream read through a file of the file
// layer, decoded to 16-bit PCM on demand by vorbisfile. A chained stream
// plays while its links keep the first link's channel count; a link with
// another count ends the data.
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "rklib2/RKFile2/IRKFileRead.h"
#include "rklib2/RKSndLib2/RKWaveSource.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class RKOggVorbisSource : public RKWaveSource {
public:
    // The file may be null and be given later.
    explicit RKOggVorbisSource(IRKFileRead* file = nullptr);
    ~RKOggVorbisSource() override;

    void SetFile(IRKFileRead* file) { m_file = file; }
    IRKFileRead* GetFile() const { return m_file.Get(); }

    bool Open() override;
    void Close() override;
    // 4 buffers of 32,768 bytes.
    void GetBufferInfo(int32_t& count, int32_t& size) override;
    const RKSysWaveFormatEx* GetFormat() override { return m_open ? &m_format : nullptr; }
    uint32_t GetLength() override;
    int32_t GetDuration() override;
    int32_t GetData(uint32_t position, const uint8_t*& data, uint32_t& size) override;
    void ReleaseData(int32_t id) override;
    RKWaveSource* Clone() override { return nullptr; }

    int32_t GetLentBlockCount() const { return int32_t(m_blocks.size()); }
    // Times the decoder was moved for a request (tests see the seeks).
    int32_t GetSeekCount() const { return m_seeks; }

    // The conversion of one float sample: clamped to −1..1, × 32,767,
    // truncated.
    static int16_t ToSample(float value)
    {
        // Without branches, so that the decoded blocks convert in vector
        // registers: NaN is silence, beyond full scale is full scale.
        value = value == value ? value : 0.0f;
        value = value < -1.0f ? -1.0f : value;
        value = value > 1.0f ? 1.0f : value;
        return int16_t(value * 32767.0f);
    }

private:
    struct Block {
        int32_t id = 0;
        std::vector<uint8_t> bytes;
    };

    int32_t m_nextId = 0;
    RKInterfacePtr<IRKFileRead> m_file;
    RKSysWaveFormatEx m_format{};
    OggVorbis_File m_decoder{};
    bool m_open = false;
    bool m_fileOpened = false;
    int32_t m_seeks = 0;
    std::list<std::unique_ptr<Block>> m_blocks;
    // The last block given back, kept for the next (no allocation, no
    // clearing of its bytes).
    std::unique_ptr<Block> m_spare;
};
