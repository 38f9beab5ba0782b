#include "rklib2/RKFile2/RKCompressedFileStreamWrite.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "platform/RKSysError.h"
#include "rklib2/RKFile2/RKBlockCodec.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFileStreamSlave.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {
std::atomic<RKCompressedFileStreamWrite::IdleHandler> g_idle{nullptr};

using RKFileBytes::Put32;
} // namespace

uint32_t RKCompressedFileStreamWrite::BlockSizeOfLevel(int32_t level)
{
    static const uint32_t sizes[10] = {0x8000, 0x4000, 0x8000, 0x10000, 0x20000, 0x40000, 0x80000, 0xC0000, 0x100000, 0x200000};
    return sizes[std::clamp(level, 0, 9)];
}

void RKCompressedFileStreamWrite::SetIdleHandler(IdleHandler handler)
{
    g_idle.store(handler);
}

RKCompressedFileStreamWrite::RKCompressedFileStreamWrite(RKFileStream* target, bool ownsTarget, int32_t level,
                                                         RKFileWriteHandler* handler, bool blocked)
    : m_target(target), m_ownsTarget(ownsTarget), m_level(std::clamp(level, 0, 9)), m_blocked(blocked),
      m_blockSize(BlockSizeOfLevel(level)), m_packing(m_level != 0), m_handler(handler)
{
    m_totalPlace = m_target->Tell();
    m_nextBlock = m_totalPlace;
    // A throw here leaves the target with the caller: the destructor of an
    // object whose constructor threw never runs.
    WriteWord(0);
    m_written = 4;
    m_nextBlock = m_totalPlace + 4;
}

RKCompressedFileStreamWrite::~RKCompressedFileStreamWrite()
{
    if (m_ownsTarget)
        delete m_target;
}

bool RKCompressedFileStreamWrite::Read(void*, uint32_t, uint32_t* countRead, bool)
{
    if (countRead)
        *countRead = 0;
    return false;
}

void RKCompressedFileStreamWrite::Grow(size_t needed)
{
    if (m_block.size() >= needed)
        return;
    // Room doubles, so that a long folder is not copied again for every
    // few kilobytes; new room holds 0xAF until written.
    size_t room = std::max(needed + 2048, m_block.size() * 2);
    m_block.resize(room, 0xAF);
}

bool RKCompressedFileStreamWrite::Write(const void* data, uint32_t length, uint32_t* countWritten)
{
    if (countWritten)
        *countWritten = 0;
    if (!m_target || m_flushed)
        return false;
    if (uint64_t(m_position) + length > 0xFFFFFFFFu)
        return false;
    if (length == 0)
        return true;
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t done = 0;
    if (!m_blocked) {
        Grow(size_t(m_position) + length);
        std::memcpy(m_block.data() + m_position, bytes, length);
        m_position += length;
        m_blockBytes = std::max(m_blockBytes, m_position);
        done = length;
    } else {
        while (done < length) {
            // Earlier blocks are gone: a write there is a use the stream
            // does not offer (a retry could never succeed).
            if (m_position < m_blockStart || m_position - m_blockStart > m_blockBytes)
                throw RKFileNotSupportedException("a blocked compressed stream cannot go back to an earlier block");
            uint32_t offset = m_position - m_blockStart;
            uint32_t chunk = std::min(length - done, m_blockSize - offset);
            if (m_block.size() < m_blockSize)
                m_block.resize(m_blockSize);
            std::memcpy(m_block.data() + offset, bytes + done, chunk);
            done += chunk;
            m_position += chunk;
            m_blockBytes = std::max(m_blockBytes, offset + chunk);
            if (m_blockBytes == m_blockSize)
                CommitBlock();
        }
    }
    m_total = std::max(m_total, m_position);
    if (countWritten)
        *countWritten = done;
    return done == length;
}

bool RKCompressedFileStreamWrite::CreateSlave(RKFileStream** out)
{
    *out = new (std::nothrow) RKFileStreamSlave(this);
    return *out != nullptr;
}

void RKCompressedFileStreamWrite::WriteTarget(const void* data, uint32_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t done = 0;
    while (done < length) {
        uint32_t n = 0;
        if (!m_target->Write(bytes + done, length - done, &n)) {
            if (!m_handler || !m_handler->OnWriteProblem(RK_WRITE_PROBLEM_FAILED, RKSysGetLastError()))
                throw RKFileErrorException("a compressed block could not be written");
            continue;
        }
        done += n;
        if (done < length && (!m_handler || !m_handler->OnWriteProblem(RK_WRITE_PROBLEM_SHORT, 0)))
            throw RKFileIncompleteWriteException("a compressed block was written in part");
    }
}

void RKCompressedFileStreamWrite::WriteWord(uint32_t value)
{
    uint8_t b[4];
    Put32(b, value);
    WriteTarget(b, 4);
}

bool RKCompressedFileStreamWrite::OnPackProgress(void* context, uint32_t inputDone, uint32_t)
{
    auto* self = static_cast<RKCompressedFileStreamWrite*>(context);
    RKFileProgressHandler* handler = self->GetProgress();
    if (!handler) {
        if (IdleHandler idle = g_idle.load())
            idle();
        return true;
    }
    try {
        handler->OnStreamProgress(self->m_committed + inputDone, self->GetExpectedTotal());
    } catch (const RKUserExitException&) {
        self->m_cancelled = true;
        return false;
    } catch (...) {
        self->m_packFailed = true; // the block is stored instead
        return false;
    }
    return true;
}

void RKCompressedFileStreamWrite::CommitBlock()
{
    const uint32_t bytes = m_blockBytes;
    if (bytes == 0)
        return;
    if (uint64_t(m_written) + bytes + 6 > 0xFFFFFFFFu)
        throw RKFileErrorException("a compressed folder cannot pass 4 GB");
    if (!m_target->Seek(m_nextBlock, 0))
        throw RKFileErrorException("the compressed stream could not be positioned");
    if (m_indexCount < m_index.size())
        m_index[m_indexCount++] = m_written;

    bool packed = false;
    if (m_packing) {
        std::vector<uint8_t> out;
        try {
            out.resize(size_t(bytes) + 14);
        } catch (...) {
            out.clear();
        }
        uint32_t r = 0;
        if (!out.empty()) {
            m_packFailed = false;
            r = RKBlockPack(m_block.data(), bytes, out.data(), m_blockSize + 1, nullptr, nullptr, OnPackProgress, this);
        }
        if (m_cancelled) {
            if (m_ownsTarget)
                delete m_target;
            m_target = nullptr;
            m_ownsTarget = false;
            throw RKUserExitException();
        }
        if (r) {
            WriteWord(r);
            WriteTarget(out.data(), r);
            m_written += r + 4;
            m_nextBlock += r + 4;
            packed = true;
            RKTRACE("Compressed Folder: in size=%ld, out = %ld\n", long(bytes), long(r));
        }
    }
    if (!packed) {
        WriteWord(bytes + 2);
        WriteTarget("NC", 2);
        WriteTarget(m_block.data(), bytes);
        m_written += bytes + 6;
        m_nextBlock += bytes + 6;
        RKTRACE("CommitBlock.. uncompressed. Size=%ld\n", long(bytes));
    }
    m_committed += bytes;
    if (RKFileProgressHandler* handler = GetProgress())
        handler->OnStreamProgress(m_committed, GetExpectedTotal());
    m_blockStart = m_position;
    m_blockBytes = 0;
}

void RKCompressedFileStreamWrite::WriteIndexBlock()
{
    const uint32_t payload = 6 + 4 * uint32_t(m_index.size());
    std::vector<uint8_t> b(4 + size_t(payload));
    Put32(b.data(), payload);
    b[4] = 'I';
    b[5] = 'D';
    Put32(b.data() + 6, m_blockSize);
    for (size_t i = 0; i < m_index.size(); ++i)
        Put32(b.data() + 10 + 4 * i, m_index[i]);
    WriteTarget(b.data(), uint32_t(b.size()));
}

void RKCompressedFileStreamWrite::ReserveIndex(uint32_t declaredLength)
{
    if (!m_target || !m_blocked || !m_index.empty())
        return;
    m_index.assign(declaredLength / m_blockSize + 1, 0);
    m_indexPlace = m_nextBlock;
    if (!m_target->Seek(m_indexPlace, 0))
        throw RKFileErrorException("the compressed stream could not be positioned");
    WriteIndexBlock();
    const uint32_t size = 4 + 6 + 4 * uint32_t(m_index.size());
    m_written += size;
    m_nextBlock += size;
}

void RKCompressedFileStreamWrite::Flush()
{
    if (!m_target || m_flushed)
        return;
    m_flushed = true;
    CommitBlock();
    std::vector<uint8_t>().swap(m_block);
    if (!m_target->Seek(m_totalPlace, 0))
        throw RKFileErrorException("the compressed stream could not be positioned");
    WriteWord(m_total);
    if (!m_index.empty()) {
        if (!m_target->Seek(m_indexPlace, 0))
            throw RKFileErrorException("the compressed stream could not be positioned");
        WriteIndexBlock();
    }
    if (m_ownsTarget) {
        delete m_target;
        m_target = nullptr;
        m_ownsTarget = false;
    }
}

uint32_t RKCompressedFileStreamWrite::GetExtent()
{
    return m_written;
}
