#pragma once
// Serves the decompressed bytes of a compressed stream, block by block, with
// random access through the block index when there is one. Every length and
// offset of the stream is checked against the bytes that exist before it is
// used; an inconsistent block ends reading.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rklib2/RKFile2/RKBlockCodec.h"
#include "rklib2/RKFile2/RKFileStream.h"

class RKCompressedFileStreamRead : public RKFileStream {
public:
    // Over length bytes of the source from its position (T included).
    RKCompressedFileStreamRead(RKFileStream* source, bool ownsSource, uint32_t length);
    ~RKCompressedFileStreamRead() override;

    bool Read(void* data, uint32_t length, uint32_t* countRead, bool streaming = false) override;
    bool Write(const void* data, uint32_t length, uint32_t* countWritten) override;
    bool CreateSlave(RKFileStream** out) override;

    // T: the decompressed length the stream declares.
    uint32_t GetTotalLength() const { return m_total; }
    // Room held for the decoded block.
    size_t GetBufferCapacity() const { return m_block.capacity(); }
    // A block could not be read (rather than the stream having ended); T
    // may promise more than the blocks hold without that (files written
    // with rewrites counted twice).
    bool IsDamaged() const { return m_damaged; }

    // The largest block this reader decodes (512 MB unless changed; the
    // fuzz targets lower it).
    static void SetBlockLimit(uint32_t bytes);
    static uint32_t GetBlockLimit();

private:
    bool ReadNextBlock(bool streaming);
    bool Damaged();
    bool ReadSource(void* data, uint32_t length, bool streaming);
    void Restart();
    // Unpacks the buffered packed block until its first `wanted` bytes exist.
    bool UnpackUpTo(uint32_t wanted);

    std::vector<uint8_t> m_block; // decoded block (capacity never shrinks)
    uint32_t m_blockBytes = 0;     // the block's length
    uint32_t m_ready = 0;          // of which unpacked so far
    bool m_packed = false;         // a packed block, unpacked as it is read
    RKBlockUnpackState m_unpack;
    uint32_t m_blockStart = 0;    // logical position of the buffered block
    uint32_t m_length;            // stream length L
    uint32_t m_consumed = 0;      // from the T field on
    RKFileStream* m_source;
    bool m_ownsSource;
    uint32_t m_total = 0;
    uint32_t m_afterTotal = 0;    // source position just after T
    std::vector<uint32_t> m_index;
    uint32_t m_indexBlockSize = 0;
    std::vector<uint8_t> m_payload;
    bool m_damaged = false;
};
