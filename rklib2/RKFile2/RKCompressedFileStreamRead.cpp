#include "rklib2/RKFile2/RKCompressedFileStreamRead.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "rklib2/RKFile2/RKBlockCodec.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileStreamSlave.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {
std::atomic<uint32_t> g_blockLimit{0x20000000};
constexpr uint32_t kReadChunk = 0x100000;
// Packed blocks that unpack to more than this and more than kCheckRatio times
// their size are followed through once before they are unpacked.
constexpr uint32_t kCheckAbove = 0x40000;
constexpr uint32_t kCheckRatio = 8;

using RKFileBytes::Get32;
} // namespace

void RKCompressedFileStreamRead::SetBlockLimit(uint32_t bytes)
{
    g_blockLimit.store(bytes);
}

uint32_t RKCompressedFileStreamRead::GetBlockLimit()
{
    return g_blockLimit.load();
}

RKCompressedFileStreamRead::RKCompressedFileStreamRead(RKFileStream* source, bool ownsSource, uint32_t length)
    : m_length(length), m_source(source), m_ownsSource(ownsSource)
{
    if (m_length > 3) {
        uint8_t b[4];
        uint32_t n = 0;
        if (m_source->Read(b, 4, &n) && n == 4)
            m_total = Get32(b);
        m_consumed = 4;
    }
    m_afterTotal = m_source->Tell();
}

RKCompressedFileStreamRead::~RKCompressedFileStreamRead()
{
    if (m_ownsSource)
        delete m_source;
}

bool RKCompressedFileStreamRead::Write(const void*, uint32_t, uint32_t* countWritten)
{
    if (countWritten)
        *countWritten = 0;
    return false;
}

bool RKCompressedFileStreamRead::CreateSlave(RKFileStream** out)
{
    *out = new (std::nothrow) RKFileStreamSlave(this);
    return *out != nullptr;
}

void RKCompressedFileStreamRead::Restart()
{
    m_source->Seek(m_afterTotal, 0);
    m_consumed = 4;
    m_blockStart = 0;
    m_blockBytes = 0;
    m_ready = 0;
    m_packed = false;
}

bool RKCompressedFileStreamRead::ReadSource(void* data, uint32_t length, bool streaming)
{
    uint32_t n = 0;
    return m_source->Read(data, length, &n, streaming) && n == length;
}

bool RKCompressedFileStreamRead::Damaged()
{
    m_damaged = true;
    return false;
}

bool RKCompressedFileStreamRead::ReadNextBlock(bool streaming)
{
    if (uint64_t(m_consumed) + 4 >= m_length) {
        RKTRACE("Read Next block...failed!\n");
        return false;
    }
    m_blockStart += m_blockBytes;
    m_blockBytes = 0;
    m_ready = 0;
    m_packed = false;
    uint8_t word[4];
    if (!ReadSource(word, 4, streaming))
        return Damaged();
    const uint32_t size = Get32(word);
    if (size <= 1)
        return Damaged();
    m_consumed += 4;
    if (uint64_t(m_consumed) + size > m_length)
        return Damaged();

    // The payload comes in chunks, so a damaged length costs no more memory
    // than the bytes that are really there.
    m_payload.clear();
    for (uint32_t got = 0; got < size;) {
        uint32_t chunk = std::min(size - got, kReadChunk);
        try {
            m_payload.resize(size_t(got) + chunk);
        } catch (...) {
            return Damaged();
        }
        if (!ReadSource(m_payload.data() + got, chunk, streaming))
            return Damaged();
        got += chunk;
    }
    const uint8_t* p = m_payload.data();
    const uint32_t limit = g_blockLimit.load();
    uint32_t bytes = 0;
    if (p[0] == 'N' && p[1] == 'C') {
        bytes = size - 2;
        if (bytes > limit)
            return Damaged();
        if (m_block.size() < bytes)
            m_block.resize(bytes);
        if (bytes)
            std::memcpy(m_block.data(), p + 2, bytes);
        m_ready = bytes;
        RKTRACE("Read Next block...uncompressed, size=%ld, offset=%ld\n", long(bytes), long(m_blockStart));
    } else if (p[0] == 'J' && p[1] == 'C') {
        uint32_t unpacked = RKBlockUnpackedLength(p, size);
        if (unpacked == 0 || unpacked > limit)
            return Damaged();
        // No block holds bytes beyond the stream's total; and one that claims
        // far more than its packed size is checked before room is made, so
        // that a damaged length costs no memory.
        if (uint64_t(m_blockStart) + unpacked > m_total)
            return Damaged();
        // Nor more than the index's block size, where there is an index.
        if (m_indexBlockSize && unpacked > m_indexBlockSize)
            return Damaged();
        if (unpacked > kCheckAbove && unpacked / kCheckRatio > size && RKBlockCheck(p, size) != unpacked)
            return Damaged();
        // Unpacked as it is read (Read): a block whose bits give far more
        // than its size costs memory only for the bytes asked of it.
        m_unpack = RKBlockUnpackState();
        m_packed = true;
        bytes = unpacked;
        RKTRACE("Read Next block...compressed, size=%ld, offset=%ld\n", long(bytes), long(m_blockStart));
    } else if (p[0] == 'I' && p[1] == 'D') {
        // An index of blocks of exactly S bytes; S = 0 or a short block
        // describes nothing.
        if (size >= 6) {
            uint32_t blockSize = Get32(p + 2);
            if (blockSize == 0)
                return Damaged(); // no block holds anything
            m_indexBlockSize = blockSize;
            m_index.assign((size - 6) / 4, 0);
            for (size_t i = 0; i < m_index.size(); ++i)
                m_index[i] = Get32(p + 6 + 4 * i);
        }
    }
    m_blockBytes = bytes;
    m_consumed += size;
    return true;
}

bool RKCompressedFileStreamRead::UnpackUpTo(uint32_t wanted)
{
    if (!m_packed)
        return false;
    // A little ahead of the caller, so that small reads do not each resume
    // the decoder; never past the block.
    constexpr uint32_t kAhead = 0x10000;
    const uint32_t until = uint32_t(std::min<uint64_t>(m_blockBytes, std::max<uint64_t>(wanted, uint64_t(m_ready) + kAhead)));
    int r = RKBlockUnpackSome(m_payload.data(), m_payload.size(), m_unpack, m_block, until);
    if (r == 0 || (r == 2 && m_unpack.produced != m_blockBytes) || m_unpack.produced < wanted) {
        std::vector<uint8_t>().swap(m_block);
        m_packed = false;
        m_ready = 0;
        m_blockBytes = 0;
        return Damaged();
    }
    m_ready = m_unpack.produced;
    return true;
}

bool RKCompressedFileStreamRead::Read(void* data, uint32_t length, uint32_t* countRead, bool streaming)
{
    if (countRead)
        *countRead = 0;
    if (m_total == 0)
        return false;
    // The source only moves forward within one read, but for one restart
    // from the first block, and index jumps never go back: a damaged index
    // cannot send the reader round in circles.
    bool restarted = false;
    if (m_position < m_blockStart) {
        Restart();
        restarted = true;
    }
    auto* out = static_cast<uint8_t*>(data);
    uint32_t done = 0;
    while (done < length) {
        if (m_position < m_blockStart || m_position - m_blockStart >= m_blockBytes) {
            if (m_indexBlockSize) {
                uint32_t k = m_position / m_indexBlockSize;
                // An entry points at a block after T, ahead in the stream.
                if (k < m_index.size() && m_index[k] >= 4 && m_index[k] >= m_consumed && m_index[k] < m_length &&
                    uint64_t(k) * m_indexBlockSize <= 0xFFFFFFFFu &&
                    !(m_blockStart == k * m_indexBlockSize && m_blockBytes == 0)) {
                    m_source->Seek(uint64_t(m_afterTotal) + m_index[k] - 4, 0);
                    m_consumed = m_index[k];
                    m_blockStart = k * m_indexBlockSize;
                    m_blockBytes = 0;
                }
            }
            if (m_position < m_blockStart) {
                if (restarted)
                    break;
                Restart();
                restarted = true;
            }
            // Blocks are read as they stand: a download is waited for.
            (void)streaming;
            if (!ReadNextBlock(false))
                break;
            continue;
        }
        const uint32_t offset = m_position - m_blockStart;
        uint32_t n = std::min(length - done, m_blockBytes - offset);
        if (offset + n > m_ready && !UnpackUpTo(offset + n))
            break;
        std::memcpy(out + done, m_block.data() + offset, n);
        done += n;
        m_position += n;
    }
    m_extent += done;
    if (countRead)
        *countRead = done;
    return done == length || done > 0;
}
