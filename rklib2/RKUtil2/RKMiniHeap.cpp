#include "rklib2/RKUtil2/RKMiniHeap.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "rklib2/RKUtil2/RKException.h"

namespace {

constexpr size_t kAlignment = alignof(std::max_align_t);

}

RKMiniHeap::RKMiniHeap(uint32_t blockSize, uint32_t blocksPerChunk)
    : m_blockSize(blockSize),
      m_blocksPerChunk(blocksPerChunk ? blocksPerChunk : 1),
      m_stride((std::max<size_t>(blockSize, 1) + kAlignment - 1) / kAlignment * kAlignment)
{
}

RKMiniHeap::~RKMiniHeap()
{
    RKCriticalSectionLock lock(m_lock);
    for (Segment* s = m_firstSegment; s;) {
        Segment* next = s->next;
        delete s;
        s = next;
    }
    m_firstSegment = m_currentSegment = nullptr;
    while (!m_chunks.IsEmpty()) {
        Chunk* c = m_chunks.RemoveHead();
        std::free(c->memory);
        delete c;
    }
}

void* RKMiniHeap::Allocate(size_t size)
{
    RKASSERT(size <= m_blockSize);
    RKCriticalSectionLock lock(m_lock);
    if (void* block = Pop())
        return block;
    if (m_chunks.IsEmpty() || m_chunks.GetTail()->handedOut >= m_blocksPerChunk) {
        size_t bytes = m_stride * m_blocksPerChunk;
        uint8_t* memory = static_cast<uint8_t*>(std::malloc(bytes));
        if (!memory)
            throw RKNewFailException(bytes);
        Chunk* chunk = nullptr;
        try {
            chunk = new Chunk{0, memory};
            m_chunks.AddTail(chunk);
        } catch (...) {
            delete chunk;
            std::free(memory);
            throw;
        }
    }
    Chunk* tail = m_chunks.GetTail();
    return tail->memory + m_stride * tail->handedOut++;
}

void RKMiniHeap::Free(void* block)
{
    if (!block)
        return;
    RKCriticalSectionLock lock(m_lock);
    Push(block);
}

int32_t RKMiniHeap::GetChunkCount()
{
    RKCriticalSectionLock lock(m_lock);
    return m_chunks.GetCount();
}

bool RKMiniHeap::Owns(const void* block)
{
    RKCriticalSectionLock lock(m_lock);
    auto p = static_cast<const uint8_t*>(block);
    for (auto pos = m_chunks.GetHeadPosition(); pos;) {
        Chunk* c = m_chunks.GetNext(pos);
        if (p >= c->memory && p < c->memory + m_stride * m_blocksPerChunk)
            return true;
    }
    return false;
}

void RKMiniHeap::Push(void* block)
{
    if (!m_currentSegment) {
        if (!m_firstSegment)
            m_firstSegment = new Segment{{}, 0, nullptr, nullptr};
        m_currentSegment = m_firstSegment;
    }
    if (m_currentSegment->count == kSegmentSize) {
        if (!m_currentSegment->next)
            m_currentSegment->next = new Segment{{}, 0, m_currentSegment, nullptr};
        m_currentSegment = m_currentSegment->next;
    }
    m_currentSegment->blocks[m_currentSegment->count++] = block;
}

void* RKMiniHeap::Pop()
{
    while (m_currentSegment) {
        if (m_currentSegment->count > 0)
            return m_currentSegment->blocks[--m_currentSegment->count];
        m_currentSegment = m_currentSegment->previous;
    }
    return nullptr;
}
