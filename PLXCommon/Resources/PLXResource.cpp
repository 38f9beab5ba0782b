#include "PLXCommon/Resources/PLXResource.h"

#include <algorithm>

#include "PLXCommon/Resources/PLXResourceFile.h"
#include "PLXCommon/Resources/PLXResourceManager.h"
#include "PLXCommon/Resources/PLXResourceUser.h"

PLXResource::PLXResource(PLXResourceManager* manager, int32_t handle, PLXResourceFile* file,
                         const PLXResourceIdentifier& identifier, uint32_t initialBlockSize)
    : m_manager(manager), m_handle(handle), m_identifier(identifier), m_file(file)
{
    if (initialBlockSize != 0)
        CreateBlock(initialBlockSize, 0, false, false);
}

PLXResource::~PLXResource()
{
    RKCriticalSectionLock hold(m_blockLock);
    m_blocks.clear();
    m_file.reset();
    m_objectCodes.clear();
    m_users.clear();
}

PLXResourceBlock* PLXResource::FindBlockHeld(const PLXResourceBlockKey& key)
{
    for (auto& b : m_blocks)
        if (b->GetKey() == key)
            return b.get();
    return nullptr;
}

PLXResourceBlockKey PLXResource::CreateBlock(uint32_t size, uint32_t offset, bool exactOffset, bool globalMemory)
{
    RKCriticalSectionLock hold(m_blockLock);
    // Ends in 64 bits: a size of -1 runs to the end of the resource, which
    // an unknown length puts past every end.
    const uint32_t length = m_length.load(std::memory_order_acquire);
    auto end = [length](uint32_t from, uint32_t count) -> uint64_t {
        if (count != PLXResourceBlock::kWhole)
            return uint64_t(from) + count;
        return length != PLXResourceBlock::kWhole ? std::max<uint64_t>(length, from) : UINT64_MAX;
    };
    for (auto& b : m_blocks) {
        bool candidate = exactOffset ? b->GetOffset() == offset : b->GetOffset() <= offset;
        if (candidate && end(b->GetOffset(), b->GetSize()) >= end(offset, size))
            return b->GetKey();
    }
    PLXResourceBlockKey key{m_handle, ++m_lastBlockNumber};
    auto block = std::make_unique<PLXResourceBlock>(key, this, size, offset, globalMemory);
    block->SetLockCount(m_useCount);
    m_blocks.push_front(std::move(block));
    return key;
}

PLXResourceBlock* PLXResource::FindBlock(const PLXResourceBlockKey& key)
{
    RKCriticalSectionLock hold(m_blockLock);
    return FindBlockHeld(key);
}

PLXResourceBlock* PLXResource::GetBlockAt(int32_t index)
{
    RKCriticalSectionLock hold(m_blockLock);
    if (index < 0)
        return nullptr;
    for (auto& b : m_blocks)
        if (index-- == 0)
            return b.get();
    return nullptr;
}

bool PLXResource::LockBlock(const PLXResourceBlockKey& key, bool checkAvailability)
{
    RKCriticalSectionLock hold(m_blockLock);
    PLXResourceBlock* b = FindBlockHeld(key);
    return b && b->Lock(checkAvailability);
}

void PLXResource::UnlockBlock(const PLXResourceBlockKey& key)
{
    RKCriticalSectionLock hold(m_blockLock);
    if (PLXResourceBlock* b = FindBlockHeld(key))
        b->Unlock();
}

bool PLXResource::GetBlockInfo(const PLXResourceBlockKey& key, uint8_t** data, uint32_t* size, uint32_t* offset)
{
    RKCriticalSectionLock hold(m_blockLock);
    PLXResourceBlock* b = FindBlockHeld(key);
    if (!b)
        return false;
    if (data)
        *data = b->GetData();
    if (size)
        *size = b->GetSize();
    if (offset)
        *offset = b->GetOffset();
    return true;
}

void PLXResource::GetData(uint8_t** data, uint32_t* size)
{
    RKCriticalSectionLock hold(m_blockLock);
    PLXResourceBlock* b = m_wholeData.IsValid() ? FindBlockHeld(m_wholeData) : nullptr;
    if (!b && !m_blocks.empty())
        b = m_blocks.front().get();
    *data = b ? b->GetData() : nullptr;
    *size = b && b->IsLoaded() ? b->GetSize() : 0;
}

void PLXResource::UnloadBlock(const PLXResourceBlockKey& key)
{
    RKCriticalSectionLock hold(m_blockLock);
    if (PLXResourceBlock* b = FindBlockHeld(key))
        b->Unload();
}

void PLXResource::FreeBlocks()
{
    RKCriticalSectionLock hold(m_blockLock);
    // A block someone has locked through its key stays: deleting it would
    // pull the memory from under that holder.
    m_blocks.remove_if([](const std::unique_ptr<PLXResourceBlock>& b) { return b->GetLockCount() == 0; });
    if (!FindBlockHeld(m_wholeData))
        m_wholeData = PLXResourceBlockKey();
    m_length.store(kUnknownLength, std::memory_order_release);
}

uint32_t PLXResource::GetLength()
{
    uint32_t length = m_length.load(std::memory_order_acquire);
    if (length == kUnknownLength && m_file) {
        m_file->GetLength(&length);
        m_length.store(length, std::memory_order_release);
    }
    return length;
}

int32_t PLXResource::GetUseCount()
{
    RKCriticalSectionLock hold(m_blockLock);
    return m_useCount;
}

PLXResourceBlockKey PLXResource::GetWholeDataKey()
{
    RKCriticalSectionLock hold(m_blockLock);
    return m_wholeData;
}

int32_t PLXResource::GetBlockCount()
{
    RKCriticalSectionLock hold(m_blockLock);
    return int32_t(m_blocks.size());
}

bool PLXResource::IsInUse()
{
    RKCriticalSectionLock hold(m_blockLock);
    if (m_useCount > 0)
        return true;
    for (auto& b : m_blocks)
        if (b->GetLockCount() > 0)
            return true;
    return false;
}

bool PLXResource::IsLoaded()
{
    PLXResourceBlockKey key = CreateBlock(m_length.load(std::memory_order_acquire), 0, false, false);
    RKCriticalSectionLock hold(m_blockLock);
    m_wholeData = key;
    PLXResourceBlock* b = FindBlockHeld(key);
    return b && b->IsLoaded();
}

bool PLXResource::HasFileChanged()
{
    return m_file && m_file->HasChanged();
}

bool PLXResource::Lock(bool checkAvailability)
{
    // The stale test under the load lock: another thread's load keeps its
    // block until it has finished.
    RKCriticalSectionLock loading(m_loadLock);
    {
        RKCriticalSectionLock hold(m_blockLock);
        if (m_useCount == 0 && m_stale.load()) {
            FreeBlocks();
            m_stale.store(false);
        }
    }
    PLXResourceBlock* block = nullptr;
    {
        RKCriticalSectionLock hold(m_blockLock);
        if (m_useCount == 0) {
            // The field, not the file: an unknown length makes a
            // whole-resource block that its first load measures.
            m_wholeData = CreateBlock(m_length.load(std::memory_order_acquire), 0, false, false);
            if (m_wholeData.IsValid()) {
                block = FindBlockHeld(m_wholeData);
                m_loading.store(true);
            }
        } else if (m_wholeData.IsValid()) {
            ++m_useCount;
            return true;
        } else {
            return false;
        }
    }
    if (!block) {
        m_loading.store(false);
        return false;
    }
    bool ok = false;
    try {
        ok = block->Lock(checkAvailability);
    } catch (...) {
        RKCriticalSectionLock hold(m_blockLock);
        m_loading.store(false);
        throw;
    }
    RKCriticalSectionLock hold(m_blockLock);
    m_loading.store(false);
    if (!ok)
        return false;
    ++m_useCount;
    return true;
}

void PLXResource::Unlock()
{
    RKCriticalSectionLock hold(m_blockLock);
    if (m_useCount <= 0)
        return;
    if (--m_useCount == 0)
        if (PLXResourceBlock* b = FindBlockHeld(m_wholeData))
            b->Unlock();
}

void PLXResource::AddUser(PLXResourceUser* user)
{
    RKCriticalSectionLock hold(m_blockLock);
    if (std::find(m_users.begin(), m_users.end(), user) == m_users.end())
        m_users.push_back(user);
}

void PLXResource::RemoveUser(PLXResourceUser* user)
{
    RKCriticalSectionLock hold(m_blockLock);
    m_users.erase(std::remove(m_users.begin(), m_users.end(), user), m_users.end());
}

void PLXResource::NotifyUsers()
{
    std::vector<PLXResourceUser*> users;
    {
        RKCriticalSectionLock hold(m_blockLock);
        m_stale.store(true);
        users = m_users;
    }
    for (PLXResourceUser* u : users)
        u->ResourceStateChanged(m_handle);
}

void PLXResource::AddObjectCode(const PLXObjectCode& code)
{
    RKCriticalSectionLock hold(m_blockLock);
    if (std::find(m_objectCodes.begin(), m_objectCodes.end(), code) == m_objectCodes.end())
        m_objectCodes.push_back(code);
}
