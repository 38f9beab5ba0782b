#pragma once
// A region of another stream read through a 32 KB cache. The first stream
// over a region owns the cache; its slaves (clones) read through it with
// positions of their own. Writes are refused.
#include <cstdint>
#include <memory>

#include "rklib2/RKFile2/RKFileStream.h"

class RKMemoryFileStream : public RKFileStream {
public:
    static constexpr uint32_t kCacheSize = 0x8000;

    // The region starts at the stream's position and is regionLength long.
    RKMemoryFileStream(RKFileStream* over, uint32_t regionLength);
    ~RKMemoryFileStream() override;

    bool Read(void* data, uint32_t length, uint32_t* countRead, bool streaming = false) override;
    bool Write(const void* data, uint32_t length, uint32_t* countWritten) override;
    bool CreateSlave(RKFileStream** out) override;

    bool IsValid() const { return m_source != nullptr; }

private:
    // A clone over an owner, starting at the owner's position.
    explicit RKMemoryFileStream(RKMemoryFileStream* owner);
    bool Refill(uint32_t at, bool streaming);
    bool ReadOwned(void* data, uint32_t length, uint32_t* countRead, bool streaming);

    std::unique_ptr<uint8_t[]> m_cache;
    uint32_t m_regionLength;
    bool m_owner;
    RKFileStream* m_source; // owned slave of the stream below, or the owner of a clone
    uint32_t m_cacheStart = 0;
    uint32_t m_cacheBytes = 0;
    uint32_t m_base = 0;
};
