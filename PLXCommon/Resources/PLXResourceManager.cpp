#include "PLXCommon/Resources/PLXResourceManager.h"

#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXExternalResourceFile.h"
#include "PLXCommon/Resources/PLXInternalResourceFile.h"
#include "PLXCommon/Resources/PLXResource.h"
#include "platform/RKSysGlobalMemory.h"
#include "platform/RKSysMemoryStatus.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKStringHash.h"

namespace PLXResourceMemory {

// Every allocation carries its pool and size in front of the data, so Free
// never has to guess the pool from a count the caller passes.
constexpr uint32_t kHeapTag = 0x50414548;   // "HEAP"
constexpr uint32_t kGlobalTag = 0x424F4C47; // "GLOB"
constexpr size_t kHeader = 16;

struct Header {
    uint32_t tag;
    uint32_t size;
    uint64_t lead; // bytes of the allocation in front of the header
};
static_assert(sizeof(Header) == kHeader);

// Blocks of pages of their own start a little past a page's start; the
// data of a big block goes half a page further in. A block is mostly read
// from a file's start, whose bytes lie at page starts in the system's
// cache, and a copy whose stores fall just past its loads' places in the
// page runs markedly slower.
constexpr size_t kPagedFrom = 32 * 1024;
constexpr size_t kHalfPage = 2048;

size_t LeadFor(uint32_t size, bool global)
{
    return global && size >= kPagedFrom ? kHalfPage : 0;
}

// While an allocation evicts to make room, the first freed allocation of
// the very size and pool it asks for is kept for it instead of going back
// to the system: the evicted block's memory takes the new data. Only the
// allocating thread's own evictions are kept, and only until it returns.
struct Reuse {
    uint32_t size = 0;
    uint32_t tag = 0;
    uint8_t* kept = nullptr;
};
thread_local Reuse* t_reuse = nullptr;

} // namespace PLXResourceMemory

PLXResourceManager::PLXResourceManager(RKApp* clock) : m_clock(clock) {}

PLXResourceManager::~PLXResourceManager()
{
    std::unordered_map<int32_t, std::shared_ptr<PLXResource>> resources;
    {
        RKCriticalSectionLock hold(m_lock);
        resources.swap(m_resources);
        m_ids.clear();
    }
    resources.clear();
}

bool PLXResourceManager::IndexKey::operator<(const IndexKey& o) const
{
    return std::tie(stamp, bucket, resource, newer, block) < std::tie(o.stamp, o.bucket, o.resource, o.newer, o.block);
}

PLXResourceManager::IndexKey PLXResourceManager::KeyOf(PLXResourceBlock* block, uint64_t stamp)
{
    const PLXResourceBlockKey& key = block->GetKey();
    // Ties go as a walk of the resource table would find them: by the
    // id's bucket, then in order of creation, newest block first.
    uint32_t bucket = RKStringHashKey(uint32_t(key.resource)) % kBuckets;
    return IndexKey{stamp, bucket, key.resource, -key.block, block};
}

uint64_t PLXResourceManager::Now()
{
    RKApp* app = m_clock ? m_clock : RKApp::GetCurrent();
    uint32_t raw = app ? app->GetCurrentTime() : 0;
    std::lock_guard<std::mutex> hold(m_clockLock);
    if (!m_clockStarted) {
        m_clockStarted = true;
        m_lastRaw = raw;
        m_last = (uint64_t(1) << 32) + raw;
        return m_last;
    }
    // The 32-bit clock wraps every 49.7 days; its steps never do.
    int32_t step = int32_t(raw - m_lastRaw);
    m_lastRaw = raw;
    m_last = uint64_t(int64_t(m_last) + step);
    return m_last;
}

void PLXResourceManager::IndexBlock(PLXResourceBlock* block, bool evictable)
{
    std::lock_guard<std::mutex> hold(m_indexLock);
    PLXResourceBlock::IndexEntry& entry = block->GetIndexEntry();
    // Nodes taken out are kept for the next insertion: a lock and an
    // unlock move a block in the index, which then allocates nothing.
    std::set<IndexKey>::node_type node;
    if (entry.indexed) {
        IndexKey old = KeyOf(block, entry.stamp);
        node = m_large.extract(old);
        if (node.empty())
            node = m_small.extract(old);
        entry.indexed = false;
    }
    if (!evictable) {
        if (!node.empty() && m_spareNodes.size() < kSpareNodes)
            m_spareNodes.push_back(std::move(node));
        return;
    }
    entry.stamp = block->GetLastUse();
    entry.indexed = true;
    std::set<IndexKey>& to = block->GetSize() > kSmallLimit ? m_large : m_small;
    if (node.empty() && !m_spareNodes.empty()) {
        node = std::move(m_spareNodes.back());
        m_spareNodes.pop_back();
    }
    if (node.empty()) {
        to.insert(KeyOf(block, entry.stamp));
        return;
    }
    node.value() = KeyOf(block, entry.stamp);
    to.insert(std::move(node));
}

bool PLXResourceManager::EvictOne(bool large, bool small)
{
    std::lock_guard<std::mutex> hold(m_indexLock);
    auto l = large ? m_large.begin() : m_large.end();
    auto s = small ? m_small.begin() : m_small.end();
    while (l != m_large.end() || s != m_small.end()) {
        bool takeLarge = s == m_small.end() || (l != m_large.end() && *l < *s);
        auto& it = takeLarge ? l : s;
        std::set<IndexKey>& from = takeLarge ? m_large : m_small;
        PLXResourceBlock* block = it->block;
        // A resource reading its data, or a block busy in another thread,
        // is passed over rather than waited for.
        if (!block->GetResource()->IsLoading() && block->TryEvict()) {
            auto node = from.extract(it);
            if (m_spareNodes.size() < kSpareNodes)
                m_spareNodes.push_back(std::move(node));
            block->GetIndexEntry().indexed = false;
            return true;
        }
        ++it;
    }
    return false;
}

uint64_t PLXResourceManager::ComputeBudget()
{
    uint64_t used = m_used.load();
    uint64_t available = RKSysGetAvailableMemory();
    uint64_t figure = used + available < used ? UINT64_MAX : used + available;
    uint64_t budget = figure / 3 * 2 + (figure % 3) * 2 / 3;
    return budget < kMinimumBudget ? kMinimumBudget : budget;
}

bool PLXResourceManager::UpdateBudget()
{
    uint64_t budget = ComputeBudget();
    m_budget.store(budget);
    uint64_t used = m_used.load();
    if (used > budget) {
        uint64_t over = used - budget;
        uint64_t target = budget > over ? budget - over : 0;
        while (m_used.load() > target && EvictOne(true, true)) {
        }
    }
    return false;
}

void* PLXResourceManager::Allocate(uint32_t size, bool globalMemory)
{
    using namespace PLXResourceMemory;
    uint64_t budget = ComputeBudget();
    m_budget.store(budget);
    // The bytes are claimed before evicting, so threads allocating at once
    // each see the others' claims and together stay within the budget.
    m_used += size;
    struct Claim {
        std::atomic<uint64_t>& used;
        uint32_t size;
        bool kept = false;
        ~Claim()
        {
            if (!kept)
                used -= size;
        }
    } claim{m_used, size};
    bool global = size > kSmallLimit || globalMemory;
    Reuse reuse{size, global ? kGlobalTag : kHeapTag, nullptr};
    struct Offer {
        Reuse& reuse;
        Reuse* before = t_reuse;
        explicit Offer(Reuse& r) : reuse(r) { t_reuse = &reuse; }
        ~Offer()
        {
            t_reuse = before;
            if (reuse.kept)
                Release(reuse.kept);
        }
    } offer(reuse);
    if (budget < m_used.load())
        while (m_used.load() > m_budget.load() && EvictOne(true, true)) {
        }
    while (m_allocationCount.load() > kAllocationCap && EvictOne(true, true)) {
    }
    uint8_t* base = nullptr;
    if (global) {
        while (m_globalCount.load() > kGlobalCap && EvictOne(true, false)) {
        }
    } else {
        while (m_heapCount.load() > kHeapCap && EvictOne(false, true)) {
        }
    }
    t_reuse = offer.before;
    // A kept block of the same size and pool has the same lead.
    const size_t lead = LeadFor(size, global);
    if (reuse.kept) {
        base = reuse.kept;
        reuse.kept = nullptr;
    } else if (global) {
        RKSysHGLOBAL handle = RKSysGlobalAlloc(RK_GMEM_MOVEABLE, lead + size_t(size) + kHeader);
        base = handle ? static_cast<uint8_t*>(RKSysGlobalLock(handle)) : nullptr;
        if (!base) {
            if (handle)
                RKSysGlobalFree(handle);
            throw RKNewFailException(size);
        }
        base += lead;
    } else {
        base = static_cast<uint8_t*>(std::malloc(size_t(size) + kHeader));
        if (!base)
            throw RKNewFailException(size);
    }
    Header header{global ? kGlobalTag : kHeapTag, size, lead};
    std::memcpy(base, &header, sizeof header);
    ++m_allocationCount;
    ++(global ? m_globalCount : m_heapCount);
    claim.kept = true;
    return base + kHeader;
}

void PLXResourceManager::Free(void* data, uint32_t size)
{
    using namespace PLXResourceMemory;
    (void)size; // the header holds the size that was counted
    if (!data)
        return;
    uint8_t* base = static_cast<uint8_t*>(data) - kHeader;
    Header header;
    std::memcpy(&header, base, sizeof header);
    m_used -= header.size;
    --(header.tag == kGlobalTag ? m_globalCount : m_heapCount);
    --m_allocationCount;
    // Counted as freed all the same: the allocation waiting for it counts it again.
    if (Reuse* r = t_reuse; r && !r->kept && r->size == header.size && r->tag == header.tag) {
        r->kept = base;
        return;
    }
    Release(base);
}

void PLXResourceManager::Release(uint8_t* base)
{
    using namespace PLXResourceMemory;
    Header header;
    std::memcpy(&header, base, sizeof header);
    if (header.tag == kGlobalTag) {
        RKSysHGLOBAL handle = RKSysGlobalHandle(base - header.lead);
        while (RKSysGlobalUnlock(handle)) {
        }
        RKSysGlobalFree(handle);
    } else {
        std::free(base);
    }
}

std::shared_ptr<PLXResource> PLXResourceManager::FindResource(int32_t resource)
{
    RKCriticalSectionLock hold(m_lock);
    auto it = m_resources.find(resource);
    return it == m_resources.end() ? nullptr : it->second;
}

std::shared_ptr<PLXResource> PLXResourceManager::FindByIdentifier(const PLXResourceIdentifier& identifier)
{
    RKCriticalSectionLock hold(m_lock);
    auto id = m_ids.find(identifier);
    if (id == m_ids.end())
        return nullptr;
    auto it = m_resources.find(id->second);
    return it == m_resources.end() ? nullptr : it->second;
}

int32_t PLXResourceManager::GetResourceCount()
{
    RKCriticalSectionLock hold(m_lock);
    return int32_t(m_resources.size());
}

int32_t PLXResourceManager::OpenResource(const PLXResourceIdentifier& identifier, int32_t size)
{
    if (identifier.IsEmpty())
        return -1;
    auto reuse = [&](PLXResource& r) {
        if (r.HasFileChanged())
            NotifyResourceChanged(&r);
        if (size != 0)
            r.CreateBlock(size == -1 ? r.GetKnownLength() : uint32_t(size), 0, false, false);
        return r.GetHandle();
    };
    if (auto r = FindByIdentifier(identifier))
        return reuse(*r);

    std::unique_ptr<PLXResourceFile> file;
    if (identifier.HasResourceNumber()) {
        file = std::make_unique<PLXInternalResourceFile>(identifier);
    } else {
        auto outside = std::make_unique<PLXExternalResourceFile>(identifier);
        while (!outside->IsAvailable()) {
            RKString path;
            outside->GetPath(path);
            PLXApp* app = PLXApp::GetCurrent();
            if (!app || app->AskRetryMissingFile(path.GetText(), 1, 1) != 2)
                return -1;
        }
        file = std::move(outside);
    }

    std::shared_ptr<PLXResource> existing;
    int32_t id = -1;
    {
        RKCriticalSectionLock hold(m_lock);
        // Another thread may have registered the identifier meanwhile.
        auto found = m_ids.find(identifier);
        if (found != m_ids.end()) {
            auto it = m_resources.find(found->second);
            if (it != m_resources.end())
                existing = it->second;
        }
        if (!existing) {
            id = ++m_lastId;
            auto resource = std::make_shared<PLXResource>(this, id, file.release(), identifier,
                                                          size == 0 ? 0u : uint32_t(size));
            m_resources[id] = resource;
            m_ids[identifier] = id;
        }
    }
    if (existing)
        return reuse(*existing);
    return id;
}

PLXResourceBlockKey PLXResourceManager::AllocateBlock(int32_t resource, uint32_t offset, uint32_t size,
                                                      bool exactOffset, bool globalMemory)
{
    auto r = FindResource(resource);
    if (!r)
        return PLXResourceBlockKey();
    return r->CreateBlock(size, offset, exactOffset, globalMemory);
}

int32_t PLXResourceManager::OpenResourceFile(int32_t resource)
{
    auto r = FindResource(resource);
    if (!r || !r->GetFile())
        return 0;
    int32_t ok = r->GetFile()->Open(false) ? 1 : 0;
    if (!ok)
        if (PLXApp* app = PLXApp::GetCurrent())
            app->ReportResourceFailure(1);
    return ok;
}

int32_t PLXResourceManager::CloseResourceFile(int32_t resource)
{
    auto r = FindResource(resource);
    if (!r || !r->GetFile())
        return 0;
    r->GetFile()->Close();
    return 1;
}

bool PLXResourceManager::RemoveResource(int32_t resource)
{
    std::shared_ptr<PLXResource> r;
    {
        RKCriticalSectionLock hold(m_lock);
        auto it = m_resources.find(resource);
        if (it == m_resources.end())
            return false;
        r = std::move(it->second);
        m_resources.erase(it);
        m_ids.erase(r->GetIdentifier());
    }
    // Deleted here, outside the lock, or by the last caller still holding it.
    r.reset();
    return true;
}

bool PLXResourceManager::LockResource(int32_t resource)
{
    auto r = FindResource(resource);
    if (!r)
        return false;
    try {
        return r->Lock(true);
    } catch (...) {
        return false;
    }
}

void PLXResourceManager::UnlockResource(int32_t resource)
{
    if (auto r = FindResource(resource))
        r->Unlock();
}

void PLXResourceManager::GetResourceData(int32_t resource, const uint8_t** data, uint32_t* size)
{
    *data = nullptr;
    *size = 0;
    if (auto r = FindResource(resource)) {
        uint8_t* bytes = nullptr;
        r->GetData(&bytes, size);
        *data = bytes;
    }
}

bool PLXResourceManager::LockBlock(const PLXResourceBlockKey& key)
{
    auto r = FindResource(key.resource);
    if (!r)
        return false;
    try {
        return r->LockBlock(key, true);
    } catch (...) {
        return false;
    }
}

void PLXResourceManager::UnlockBlock(const PLXResourceBlockKey& key)
{
    if (auto r = FindResource(key.resource))
        r->UnlockBlock(key);
}

void PLXResourceManager::NotifyResourceChanged(PLXResource* resource)
{
    if (resource)
        resource->NotifyUsers();
}

void PLXResourceManager::AddUser(int32_t resource, PLXResourceUser* user)
{
    if (auto r = FindResource(resource))
        r->AddUser(user);
}

void PLXResourceManager::RemoveUser(int32_t resource, PLXResourceUser* user)
{
    if (resource != -1) {
        if (auto r = FindResource(resource))
            r->RemoveUser(user);
        return;
    }
    std::vector<std::shared_ptr<PLXResource>> all;
    {
        RKCriticalSectionLock hold(m_lock);
        for (auto& [id, r] : m_resources)
            all.push_back(r);
    }
    for (auto& r : all)
        r->RemoveUser(user);
}

bool PLXResourceManager::GetBlockInfo(const PLXResourceBlockKey& key, const uint8_t** data, uint32_t* size,
                                      uint32_t* offset)
{
    uint8_t* bytes = nullptr;
    auto r = FindResource(key.resource);
    bool found = r && r->GetBlockInfo(key, &bytes, size, offset);
    if (data)
        *data = found ? bytes : nullptr;
    if (!found) {
        if (size)
            *size = 0;
        if (offset)
            *offset = 0;
    }
    return found;
}

uint32_t PLXResourceManager::GetResourceType(int32_t resource)
{
    auto r = FindResource(resource);
    if (!r || !r->GetFile())
        return 0;
    PLXResourceIdentifier id;
    r->GetFile()->GetIdentifier(id);
    return id.GetType().GetCode();
}

uint32_t PLXResourceManager::GetResourceSize(int32_t resource)
{
    auto r = FindResource(resource);
    return r ? r->GetLength() : 0;
}

PLXResourceFile* PLXResourceManager::GetResourceFile(int32_t resource)
{
    auto r = FindResource(resource);
    return r ? r->GetFile() : nullptr;
}

bool PLXResourceManager::HasRoomFor(uint32_t size)
{
    uint64_t budget = m_budget.load(), used = m_used.load();
    uint64_t room = budget > used ? budget - used : 0;
    std::vector<std::shared_ptr<PLXResource>> all;
    {
        RKCriticalSectionLock hold(m_lock);
        for (auto& [id, r] : m_resources)
            all.push_back(r);
    }
    for (auto& r : all)
        if (!r->IsInUse() && r->IsLoaded())
            room += r->GetLength();
    return room > size;
}
