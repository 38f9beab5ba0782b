#include "rklib2/RKSndLib2/RKDSWaveSource.h"

#include <mutex>


#include "platform/RKSysMulDiv.h"
#include "rklib2/RKSndLib2/RKAudioPushTarget.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace RKDSWaveSourceImpl {

// Blocks of closed sources wait here for the next source to decode into, so
// that a sound played again does not allocate and fault in its pages again;
// at most two sources' worth are kept.
struct BlockPool {
    std::mutex lock;
    std::vector<std::unique_ptr<uint8_t[]>> free;
};

BlockPool& Pool()
{
    static BlockPool* pool = new BlockPool; // outlives every source
    return *pool;
}

std::unique_ptr<uint8_t[]> TakeBlock()
{
    BlockPool& pool = Pool();
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        if (!pool.free.empty()) {
            std::unique_ptr<uint8_t[]> block = std::move(pool.free.back());
            pool.free.pop_back();
            return block;
        }
    }
    // Only the bytes a decode produced are ever read.
    return std::make_unique_for_overwrite<uint8_t[]>(RKDSWaveSource::kBlockSize);
}

void GiveBlock(std::unique_ptr<uint8_t[]> block)
{
    if (!block)
        return;
    BlockPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    if (pool.free.size() < 2 * size_t(RKDSWaveSource::kBlocks + 1))
        pool.free.push_back(std::move(block));
}

} // namespace RKDSWaveSourceImpl

RKDSWaveSource::RKDSWaveSource() = default;

RKDSWaveSource::~RKDSWaveSource()
{
    CloseAll();
}

int32_t RKDSWaveSource::DurationMs(int64_t units)
{
    const uint64_t u = uint64_t(units);
    return int32_t(uint32_t(u >> 32) * 429497u + uint32_t(u & 0xFFFFFFFFu) / 10000u);
}

bool RKDSWaveSource::Open()
{
    RKCriticalSectionLock lock(m_lock);
    if (m_open) {
        ++m_openCount;
        m_ended = false;
        return true;
    }
    auto stream = std::make_unique<RKSysAudioStream>();
    if (!OpenStream(*stream) || !stream->GetFormat(m_format) || m_format.nBlockAlign == 0)
        return false;
    ReturnBlocks();
    // A block's memory is taken when a decode first fills it.
    m_blocks.resize(kBlocks);
    for (Block& b : m_blocks)
        b.capacity = kBlockSize;
    m_stream = std::move(stream);
    m_fill = 0;
    m_total = 0;
    m_ended = false;
    m_open = true;
    m_openCount = 1;
    m_stream->SetRunning(true);
    return true;
}

void RKDSWaveSource::ReturnBlocks()
{
    using namespace RKDSWaveSourceImpl;
    GiveBlock(std::move(m_decodeBuffer));
    for (Block& b : m_blocks)
        GiveBlock(std::move(b.data));
    m_blocks.clear();
}

void RKDSWaveSource::CloseAll()
{
    // The stream's worker stops first: it may still be decoding into the spare.
    m_stream.reset();
    ReturnBlocks();
    m_open = false;
    m_openCount = 0;
}

void RKDSWaveSource::Close()
{
    RKCriticalSectionLock lock(m_lock);
    if (!m_open)
        return;
    if (m_openCount > 1) {
        // Another user still reads: this one starts the sound again from 0.
        --m_openCount;
        m_stream->SetRunning(false);
        m_stream->Seek(0);
        m_stream->SetRunning(true);
        m_total = 0;
        m_ended = false;
        return;
    }
    CloseAll();
}

void RKDSWaveSource::GetBufferInfo(int32_t& count, int32_t& size)
{
    count = kBlocks;
    size = int32_t(kBlockSize);
}

const RKSysWaveFormatEx* RKDSWaveSource::GetFormat()
{
    return m_open ? &m_format : nullptr;
}

uint32_t RKDSWaveSource::GetLength()
{
    if (!m_stream)
        return 0;
    const int64_t duration = m_stream->GetDuration();
    const uint64_t samples = uint64_t(duration) * m_format.nSamplesPerSec / 10000000u;
    return uint32_t(samples * m_format.nChannels * (m_format.wBitsPerSample / 8));
}

int32_t RKDSWaveSource::GetDuration()
{
    return m_stream ? DurationMs(m_stream->GetDuration()) : 0;
}

int32_t RKDSWaveSource::FindBlock(uint32_t position)
{
    for (int32_t i = 0; i < int32_t(m_blocks.size()); ++i) {
        const Block& b = m_blocks[size_t(i)];
        if (b.start <= position && uint64_t(position) < uint64_t(b.start) + b.length)
            return i;
    }
    return -1;
}

int32_t RKDSWaveSource::GetData(uint32_t position, const uint8_t*& data, uint32_t& size)
{
    RKCriticalSectionLock lock(m_lock);
    // Look, decode one block, look again.
    for (int32_t attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1)
            DecodeBlock();
        const int32_t i = FindBlock(position);
        if (i >= 0) {
            Block& b = m_blocks[size_t(i)];
            if (b.length == 0)
                return -1;
            const uint32_t left = b.start + b.length - position;
            if (size > left)
                size = left;
            data = b.data.get() + (position - b.start);
            ++b.useCount;
            return i;
        }
    }
    return -1;
}

void RKDSWaveSource::ReleaseData(int32_t id)
{
    RKCriticalSectionLock lock(m_lock);
    if (id >= 0 && id < int32_t(m_blocks.size()) && m_blocks[size_t(id)].useCount > 0)
        --m_blocks[size_t(id)].useCount;
}

int32_t RKDSWaveSource::GetUseCount(int32_t index) const
{
    return index >= 0 && index < int32_t(m_blocks.size()) ? m_blocks[size_t(index)].useCount : 0;
}

void RKDSWaveSource::DecodeBlock()
{
    if (!m_open || m_blocks.empty())
        return;
    Block& b = m_blocks[size_t(m_fill)];
    if (b.useCount > 0)
        return;
    if (!m_decodeBuffer)
        m_decodeBuffer = RKDSWaveSourceImpl::TakeBlock();
    int32_t result = m_stream->BeginUpdate(m_decodeBuffer.get(), kBlockSize);
    uint32_t produced = 0;
    // A decode still under way from an earlier time-out is waited for again.
    if (result == RKSysAudioStream::kOk || result == RKSysAudioStream::kBusy)
        result = m_stream->CompletionStatus(kDecodeLimit, &produced);
    if (result == RKSysAudioStream::kOk) {
        if (produced == 0)
            return;
        // The spare buffer decoded into becomes the block's; its old data the next spare.
        b.data.swap(m_decodeBuffer);
        b.length = produced;
        b.start = m_total;
        m_total += produced;
        m_fill = (m_fill + 1) % kBlocks;
        if (m_target)
            m_target->Notify();
    } else if (result == RKSysAudioStream::kEndOfStream) {
        RKTRACE("Stream Ended!\n");
        m_ended = true;
        if (m_target)
            m_target->Notify();
    }
}

bool RKDSWaveSource::Start()
{
    RKTRACE("Begin Push Stream!");
    if (m_stream)
        m_stream->SetRunning(true);
    return true;
}

bool RKDSWaveSource::Stop()
{
    if (m_stream)
        m_stream->SetRunning(false);
    return true;
}

bool RKDSWaveSource::Seek(int32_t milliseconds)
{
    RKCriticalSectionLock lock(m_lock);
    if (!m_open)
        return false;
    if (milliseconds < 0)
        milliseconds = 0;
    const int32_t bytes = RKSysMulDiv(milliseconds, int32_t(m_format.nAvgBytesPerSec), 1000);
    uint32_t position = bytes < 0 ? 0u : uint32_t(bytes);
    position -= position % m_format.nBlockAlign;
    if (FindBlock(position) >= 0)
        return true;
    RKTRACE("Seek: %d\n", milliseconds);
    m_stream->SetRunning(false);
    m_stream->Seek(int64_t(uint64_t(uint32_t(milliseconds)) * 10000u));
    m_stream->SetRunning(true);
    m_total = position;
    m_ended = false;
    return true;
}
