#pragma once
// An uncompressed RIFF WAVE resource of the publication, inside the compiled
// file or beside it, served block by block: each block handed out is read
// straight into a buffer of its own, which lives until it is released or
// the source closes. One thread uses a source at a time.
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/Sound/PLXWaveSource.h"
#include "rklib2/RKSndLib2/RKWaveFormatCopy.h"

class PLXResourceFile;

class PLXInternalFileWaveSource : public PLXWaveSource {
public:
    explicit PLXInternalFileWaveSource(const PLXResourceIdentifier& identifier);
    ~PLXInternalFileWaveSource() override;

    // Reads the file's head (at most its first 4,608 bytes) and finds the
    // format and the samples in it.
    bool Open() override;
    // Deletes the format and every block still handed out.
    void Close() override;
    // 8 buffers of one second's bytes.
    void GetBufferInfo(int32_t& count, int32_t& size) override;
    const RKSysWaveFormatEx* GetFormat() override { return m_format.Get(); }
    uint32_t GetLength() override { return m_dataLength; }
    // A block of at most size bytes at position, cut at the end of the data;
    // -1 (and no block) when nothing can be read there.
    int32_t GetData(uint32_t position, const uint8_t*& data, uint32_t& size) override;
    // An unknown id does nothing.
    void ReleaseData(int32_t id) override;
    // A closed source for the same resource.
    RKWaveSource* Clone() override;

    bool IsOpen() const { return m_open != 0; }
    int32_t GetLentBlockCount() const { return int32_t(m_blocks.size()); }
    uint32_t GetDataOffset() const { return m_dataOffset; }

private:
    struct WaveBlock {
        int32_t number = 0;
        uint32_t offset = 0;
        uint32_t count = 0;
        std::vector<uint8_t> buffer;
    };

    std::list<std::unique_ptr<WaveBlock>> m_blocks;
    PLXResourceIdentifier m_identifier;
    std::unique_ptr<PLXResourceFile> m_file;
    RKWaveFormatCopy m_format;
    uint32_t m_dataLength = 0;
    uint32_t m_dataOffset = 0;
    uint8_t m_open = 0;
    int32_t m_counter = 0;
};
