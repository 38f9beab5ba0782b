#pragma once
// One cached stretch of a resource's data. Its memory comes from the
// resource manager and counts against its budget; an unlocked loaded
// block is what the budget may take back.
#include <atomic>
#include <cstdint>

#include "rklib2/RKUtil2/RKCriticalSection.h"

class PLXResource;
class PLXResourceManager;

struct PLXResourceBlockKey {
    int32_t resource = -1;
    int32_t block = -1;
    bool IsValid() const { return resource != -1 || block != -1; }
    bool operator==(const PLXResourceBlockKey& o) const { return resource == o.resource && block == o.block; }
    bool operator!=(const PLXResourceBlockKey& o) const { return !(*this == o); }
};

class PLXResourceBlock {
public:
    // Size kWhole: the rest of the resource from the offset, fixed at the first load.
    static constexpr uint32_t kWhole = 0xFFFFFFFFu;

    PLXResourceBlock(const PLXResourceBlockKey& key, PLXResource* resource, uint32_t size, uint32_t offset,
                     bool globalMemory);
    ~PLXResourceBlock();
    PLXResourceBlock(const PLXResourceBlock&) = delete;
    PLXResourceBlock& operator=(const PLXResourceBlock&) = delete;

    // Stamps the last use, loads when empty (false when that fails), counts the lock.
    bool Lock(bool checkAvailability);
    void Unlock();
    bool Load(bool checkAvailability);
    void Unload();
    // The budget's unload: only when the block's own lock is free at once
    // and it is still loaded and unlocked. Called with the manager's index
    // lock held, so the block cannot go away meanwhile.
    bool TryEvict();

    const PLXResourceBlockKey& GetKey() const { return m_key; }
    PLXResource* GetResource() const { return m_resource; }
    uint32_t GetOffset() const { return m_offset; }
    uint32_t GetSize() const { return m_size.load(std::memory_order_acquire); }
    uint8_t* GetData() const { return m_data.load(std::memory_order_acquire); }
    bool IsLoaded() const { return m_loaded.load(std::memory_order_acquire); }
    int32_t GetLockCount() const { return m_lockCount.load(std::memory_order_acquire); }
    void SetLockCount(int32_t count);
    uint64_t GetLastUse() const { return m_lastUse; }
    bool IsGlobalMemory() const { return m_global; }

    // The manager's place for the block in its index of evictable blocks.
    struct IndexEntry {
        bool indexed = false;
        uint64_t stamp = 0;
    };
    IndexEntry& GetIndexEntry() { return m_index; }

private:
    void Stamp();
    // Tells the manager whether the block may now be evicted; under the own lock.
    void Reindex();
    void UnloadHeld();

    PLXResource* m_resource;
    PLXResourceBlockKey m_key;
    // Changed under the block's own lock; the resource and the budget also
    // look at them from outside it.
    uint64_t m_lastUse = 0;
    std::atomic<int32_t> m_lockCount{0};
    std::atomic<bool> m_loaded{false};
    std::atomic<uint8_t*> m_data{nullptr};
    uint32_t m_offset;
    std::atomic<uint32_t> m_size;
    bool m_global;
    IndexEntry m_index;
    RKCriticalSection m_lock;
};
