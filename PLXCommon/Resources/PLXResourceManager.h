#pragma once
// The player's single owner of resource data: one resource per distinct
// identifier, numbered from 2, whose blocks are loaded on demand and given
// back least recently used first when the memory budget (two thirds of
// what the machine can give) is exceeded. All resource memory is taken and
// freed here and counted against the budget.
//
// Locks: the manager's lock guards the tables and the id counter; the
// index lock guards the index of evictable blocks and is taken last (a
// block that loads holds its own lock and may evict others, whose locks
// are only tried, never waited for). Counters are atomic.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "PLXCommon/Resources/PLXResourceBlock.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"

class PLXResource;
class PLXResourceFile;
class PLXResourceUser;
class RKApp;

class PLXResourceManager {
public:
    static constexpr uint32_t kSmallLimit = 0x7FFF;
    static constexpr uint64_t kMinimumBudget = 0x400000;
    static constexpr int32_t kHeapCap = 99;
    static constexpr int32_t kGlobalCap = 199;
    static constexpr int32_t kAllocationCap = 9999;
    static constexpr uint32_t kBuckets = 11;

    // Times come from the application (its main loop's clock); null: the
    // calling thread's application.
    explicit PLXResourceManager(RKApp* clock = nullptr);
    virtual ~PLXResourceManager();
    PLXResourceManager(const PLXResourceManager&) = delete;
    PLXResourceManager& operator=(const PLXResourceManager&) = delete;

    // Size 0: no block; -1: a block over the whole resource; else over its first size bytes.
    virtual int32_t OpenResource(const PLXResourceIdentifier& identifier, int32_t size);
    virtual PLXResourceBlockKey AllocateBlock(int32_t resource, uint32_t offset, uint32_t size, bool exactOffset,
                                              bool globalMemory);
    virtual int32_t OpenResourceFile(int32_t resource);
    virtual int32_t CloseResourceFile(int32_t resource);
    virtual bool RemoveResource(int32_t resource);
    virtual bool LockResource(int32_t resource);
    virtual void UnlockResource(int32_t resource);
    // The whole data while the resource is locked; null and 0 otherwise.
    virtual void GetResourceData(int32_t resource, const uint8_t** data, uint32_t* size);
    virtual bool LockBlock(const PLXResourceBlockKey& key);
    virtual void UnlockBlock(const PLXResourceBlockKey& key);
    virtual bool UpdateBudget();
    virtual bool IsActive() { return true; }
    virtual void* Allocate(uint32_t size, bool globalMemory);
    virtual void Free(void* data, uint32_t size);
    virtual void NotifyResourceChanged(PLXResource* resource);

    std::shared_ptr<PLXResource> FindResource(int32_t resource);
    std::shared_ptr<PLXResource> FindByIdentifier(const PLXResourceIdentifier& identifier);
    void AddUser(int32_t resource, PLXResourceUser* user);
    // -1: from every resource.
    void RemoveUser(int32_t resource, PLXResourceUser* user);
    bool IdleHook() { return false; }
    bool GetBlockInfo(const PLXResourceBlockKey& key, const uint8_t** data, uint32_t* size, uint32_t* offset);
    uint32_t GetResourceType(int32_t resource);
    uint32_t GetResourceSize(int32_t resource);
    PLXResourceFile* GetResourceFile(int32_t resource);
    // Whether the free budget plus the unlocked, fully loaded resources exceed the count.
    bool HasRoomFor(uint32_t size);

    uint64_t GetBudget() const { return m_budget.load(); }
    uint64_t GetUsed() const { return m_used.load(); }
    int32_t GetAllocationCount() const { return m_allocationCount.load(); }
    int32_t GetGlobalCount() const { return m_globalCount.load(); }
    int32_t GetHeapCount() const { return m_heapCount.load(); }
    int32_t GetResourceCount();
    // Two thirds of Used plus the machine's available memory, at least 4 MiB.
    uint64_t ComputeBudget();
    // One least recently used unlocked loaded block of an allowed class
    // unloaded; false when there is none.
    bool EvictOne(bool large, bool small);

    // Block bookkeeping: a wrap-free millisecond stamp, and whether a block
    // may be evicted now.
    uint64_t Now();
    void IndexBlock(PLXResourceBlock* block, bool evictable);

private:
    struct IndexKey {
        uint64_t stamp;
        uint32_t bucket;
        int32_t resource;
        int32_t newer; // newer blocks of a resource come first
        PLXResourceBlock* block;
        bool operator<(const IndexKey& o) const;
    };
    static IndexKey KeyOf(PLXResourceBlock* block, uint64_t stamp);
    struct IdentifierHash {
        size_t operator()(const PLXResourceIdentifier& id) const { return id.GetHashKey(); }
    };
    void Evict(uint64_t target, uint32_t extra, bool large, bool small);
    // Gives the memory of an allocation (its header first) back to its pool.
    static void Release(uint8_t* base);

    RKApp* m_clock;
    std::unordered_map<int32_t, std::shared_ptr<PLXResource>> m_resources;
    std::unordered_map<PLXResourceIdentifier, int32_t, IdentifierHash> m_ids;
    int32_t m_lastId = 1;
    std::atomic<uint64_t> m_budget{kMinimumBudget};
    std::atomic<uint64_t> m_used{0};
    std::atomic<int32_t> m_allocationCount{0};
    std::atomic<int32_t> m_globalCount{0};
    std::atomic<int32_t> m_heapCount{0};
    RKCriticalSection m_lock;

    std::mutex m_indexLock;
    std::set<IndexKey> m_large, m_small;
    static constexpr size_t kSpareNodes = 64;
    std::vector<std::set<IndexKey>::node_type> m_spareNodes;

    std::mutex m_clockLock;
    bool m_clockStarted = false;
    uint32_t m_lastRaw = 0;
    uint64_t m_last = 0;
};
