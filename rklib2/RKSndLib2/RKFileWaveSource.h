#pragma once
// The pull source of a RIFF WAVE file on disk: the head is read once, the
// samples block by block on demand. Lent blocks live until ReleaseData or
// Close.
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "platform/RKSysFile.h"
#include "rklib2/RKSndLib2/RKWaveFormatCopy.h"
#include "rklib2/RKSndLib2/RKWaveSource.h"
#include "rklib2/RKUtil2/RKString.h"

class RKFileWaveSource : public RKWaveSource {
public:
    explicit RKFileWaveSource(const char* path);
    ~RKFileWaveSource() override;

    bool Open() override;
    void Close() override;
    // 8 buffers of one second each.
    void GetBufferInfo(int32_t& count, int32_t& size) override;
    const RKSysWaveFormatEx* GetFormat() override { return m_format.Get(); }
    uint32_t GetLength() override { return m_dataLength; }
    int32_t GetData(uint32_t position, const uint8_t*& data, uint32_t& size) override;
    void ReleaseData(int32_t id) override;
    RKWaveSource* Clone() override;

    uint32_t GetDataOffset() const { return m_dataOffset; }
    int32_t GetLentBlockCount() const { return int32_t(m_blocks.size()); }

private:
    struct WaveBlock {
        int32_t id = 0;
        uint32_t position = 0;
        uint32_t size = 0;
        std::vector<uint8_t> bytes;
    };

    std::list<std::unique_ptr<WaveBlock>> m_blocks;
    int32_t m_nextId = 0;
    RKString m_path;
    RKSysFile m_file;
    RKWaveFormatCopy m_format;
    uint32_t m_dataLength = 0;
    uint32_t m_dataOffset = 0;
    bool m_open = false;
};
