#pragma once
// Turns the bytes a folder writer produces into a compressed stream: the
// 4-byte total length T, then blocks stored ("NC") or packed by the block
// codec ("JC"), and an optional block index ("ID").
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rklib2/RKFile2/RKFileStream.h"
#include "rklib2/RKFile2/RKFileWriteHandler.h"

class RKCompressedFileStreamWrite : public RKFileStream {
public:
    // Block size and packing of a compression level (0 to 9).
    static uint32_t BlockSizeOfLevel(int32_t level);

    // Writes the placeholder T at the target's position at once; failures
    // throw as the folder writes do (RKFileErrorException,
    // RKFileIncompleteWriteException), and the target then stays the
    // caller's even when ownsTarget is set. In blocked mode the data is cut
    // into blocks of the level's size as it comes; otherwise the whole
    // stream is one block, packed when the stream is flushed.
    RKCompressedFileStreamWrite(RKFileStream* target, bool ownsTarget, int32_t level, RKFileWriteHandler* handler,
                                bool blocked);
    ~RKCompressedFileStreamWrite() override;

    bool Read(void* data, uint32_t length, uint32_t* countRead, bool streaming = false) override;
    // In blocked mode a write outside the block being filled (earlier blocks
    // are gone) throws RKFileNotSupportedException.
    bool Write(const void* data, uint32_t length, uint32_t* countWritten) override;
    bool CreateSlave(RKFileStream** out) override;
    // Finishes the stream: the last block, T, the index. Once.
    void Flush() override;
    // Bytes written to the target so far, T and index included.
    uint32_t GetExtent() override;

    // Reserves a block index for a declared data length and writes its "ID"
    // block now. Only blocked streams describe blocks of exactly the block
    // size, so an unblocked stream reserves nothing.
    void ReserveIndex(uint32_t declaredLength);

    bool IsBlocked() const { return m_blocked; }
    uint32_t GetBlockSize() const { return m_blockSize; }
    uint32_t GetTotalLength() const { return m_total; }

    // Called while a block is being packed for a stream without a progress
    // handler, so that the application can keep its window painted. No
    // handler: nothing is done.
    using IdleHandler = void (*)();
    static void SetIdleHandler(IdleHandler handler);

private:
    static bool OnPackProgress(void* context, uint32_t inputDone, uint32_t outputDone);
    void CommitBlock();
    void WriteTarget(const void* data, uint32_t length);
    void WriteWord(uint32_t value);
    void WriteIndexBlock();
    void Grow(size_t needed);

    std::vector<uint8_t> m_block;
    uint32_t m_blockStart = 0;  // logical position of the buffered block
    uint32_t m_blockBytes = 0;  // bytes in it
    RKFileStream* m_target;
    bool m_ownsTarget;
    int32_t m_level;
    uint32_t m_written = 0;     // bytes written to the target, from the T field on
    uint32_t m_nextBlock = 0;   // target position of the next block
    bool m_blocked;
    uint32_t m_committed = 0;   // data bytes already committed
    uint32_t m_blockSize;
    bool m_packing;
    uint32_t m_totalPlace = 0;  // target position of T
    uint32_t m_total = 0;       // data length (furthest logical position written)
    RKFileWriteHandler* m_handler;
    bool m_cancelled = false;
    bool m_packFailed = false;
    bool m_flushed = false;
    std::vector<uint32_t> m_index; // reserved entries
    uint32_t m_indexCount = 0;     // entries filled
    uint32_t m_indexPlace = 0;     // target position of the "ID" block
};
