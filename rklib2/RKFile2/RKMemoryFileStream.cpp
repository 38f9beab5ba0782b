#include "rklib2/RKFile2/RKMemoryFileStream.h"

#include <algorithm>
#include <cstring>
#include <new>

RKMemoryFileStream::RKMemoryFileStream(RKFileStream* over, uint32_t regionLength)
    : m_regionLength(regionLength), m_owner(true), m_source(nullptr)
{
    RKFileStream* slave = nullptr;
    if (over && over->CreateSlave(&slave))
        m_source = slave;
    if (m_source)
        m_base = m_source->Tell();
}

RKMemoryFileStream::RKMemoryFileStream(RKMemoryFileStream* owner)
    : m_regionLength(owner->m_regionLength), m_owner(false), m_source(owner), m_base(owner->Tell())
{
    m_file = owner->m_file;
}

RKMemoryFileStream::~RKMemoryFileStream()
{
    if (m_owner)
        delete m_source;
}

bool RKMemoryFileStream::Refill(uint32_t at, bool streaming)
{
    if (at >= m_regionLength)
        return false;
    uint32_t size = std::min(kCacheSize, m_regionLength - at);
    if (!m_cache) {
        m_cache.reset(new (std::nothrow) uint8_t[std::min(kCacheSize, m_regionLength)]);
        if (!m_cache)
            return false;
    }
    uint32_t from;
    if (!Moved(m_base, at, from) || !m_source->Seek(from, 0))
        return false;
    uint32_t n = 0;
    if (!m_source->Read(m_cache.get(), size, &n, streaming))
        return false;
    m_cacheStart = at;
    m_cacheBytes = n;
    return n > 0;
}

bool RKMemoryFileStream::ReadOwned(void* data, uint32_t length, uint32_t* countRead, bool streaming)
{
    auto* out = static_cast<uint8_t*>(data);
    uint32_t done = 0;
    while (done < length) {
        if (m_position >= m_cacheStart && m_position < m_cacheStart + m_cacheBytes) {
            uint32_t n = std::min(length - done, m_cacheStart + m_cacheBytes - m_position);
            std::memcpy(out + done, m_cache.get() + (m_position - m_cacheStart), n);
            done += n;
            m_position += n;
            m_extent += n;
        } else if (!Refill(m_position, streaming)) {
            break;
        }
    }
    if (countRead)
        *countRead = done;
    return true;
}

bool RKMemoryFileStream::Read(void* data, uint32_t length, uint32_t* countRead, bool streaming)
{
    if (countRead)
        *countRead = 0;
    if (!m_source)
        return false;
    if (m_owner)
        return ReadOwned(data, length, countRead, streaming);
    uint32_t saved = m_source->Tell();
    uint32_t at, n = 0;
    bool ok = Moved(m_base, m_position, at) && m_source->Seek(at, 0) && m_source->Read(data, length, &n, streaming);
    m_source->Seek(saved, 0);
    if (!ok)
        return false;
    m_position += n;
    m_extent += n;
    if (countRead)
        *countRead = n;
    return true;
}

bool RKMemoryFileStream::Write(const void*, uint32_t, uint32_t* countWritten)
{
    if (countWritten)
        *countWritten = 0;
    return false;
}

bool RKMemoryFileStream::CreateSlave(RKFileStream** out)
{
    *out = m_source ? new (std::nothrow) RKMemoryFileStream(this) : nullptr;
    return *out != nullptr;
}
