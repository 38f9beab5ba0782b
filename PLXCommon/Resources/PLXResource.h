#pragma once
// One registered resource: its identifier, its file, and the blocks its
// data is cached in. The whole-data block is read at the first lock and
// stays cached after the last unlock until the budget or a change takes
// it. Counted: whoever finds it through the manager holds a reference, so
// removal never deletes it under a caller.
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "PLXCommon/Objects/PLXObjectCode.h"
#include "PLXCommon/Resources/PLXResourceBlock.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"

class PLXResourceFile;
class PLXResourceManager;
class PLXResourceUser;

class PLXResource {
public:
    static constexpr uint32_t kUnknownLength = 0xFFFFFFFFu;

    // Takes the file. An initial block size other than 0 makes a block at
    // offset 0 of that size (kUnknownLength: the whole resource).
    PLXResource(PLXResourceManager* manager, int32_t handle, PLXResourceFile* file,
                const PLXResourceIdentifier& identifier, uint32_t initialBlockSize);
    ~PLXResource();
    PLXResource(const PLXResource&) = delete;
    PLXResource& operator=(const PLXResource&) = delete;

    // The first lock reads the whole data (once; later locks only count).
    // A failure leaves the use count as it was; exceptions pass on.
    bool Lock(bool checkAvailability);
    void Unlock();

    PLXResourceBlockKey CreateBlock(uint32_t size, uint32_t offset, bool exactOffset, bool globalMemory);
    // Lock and unlock of one block, found under the block lock.
    bool LockBlock(const PLXResourceBlockKey& key, bool checkAvailability);
    void UnlockBlock(const PLXResourceBlockKey& key);
    PLXResourceBlock* FindBlock(const PLXResourceBlockKey& key);
    PLXResourceBlock* GetBlockAt(int32_t index);
    // Data pointer, size and offset of a block; false for a key it lacks.
    bool GetBlockInfo(const PLXResourceBlockKey& key, uint8_t** data, uint32_t* size, uint32_t* offset);
    // The whole-data block (or else the newest): its data and size.
    void GetData(uint8_t** data, uint32_t* size);
    void UnloadBlock(const PLXResourceBlockKey& key);
    // Deletes every block nobody has locked; the length is asked again.
    void FreeBlocks();

    // Asks the file when the length is not known yet.
    uint32_t GetLength();
    // What is known now: kUnknownLength until the file was asked or a load measured it.
    uint32_t GetKnownLength() const { return m_length.load(std::memory_order_acquire); }
    bool IsInUse();
    bool IsLoaded();
    bool HasFileChanged();
    int32_t GetBlockCount();

    void AddUser(PLXResourceUser* user);
    void RemoveUser(PLXResourceUser* user);
    // Marks the data stale and tells every user.
    void NotifyUsers();
    void AddObjectCode(const PLXObjectCode& code);

    int32_t GetHandle() const { return m_handle; }
    const PLXResourceIdentifier& GetIdentifier() const { return m_identifier; }
    PLXResourceFile* GetFile() const { return m_file.get(); }
    PLXResourceManager* GetManager() const { return m_manager; }
    int32_t GetUseCount();
    bool IsLoading() const { return m_loading.load(std::memory_order_acquire); }
    bool IsStale() const { return m_stale.load(std::memory_order_acquire); }
    PLXResourceBlockKey GetWholeDataKey();
    // Set by the first load of a whole-resource block.
    void SetLength(uint32_t length) { m_length.store(length, std::memory_order_release); }

private:
    PLXResourceBlock* FindBlockHeld(const PLXResourceBlockKey& key);

    PLXResourceManager* m_manager;
    int32_t m_handle;
    PLXResourceIdentifier m_identifier;
    std::unique_ptr<PLXResourceFile> m_file;
    std::atomic<uint32_t> m_length{kUnknownLength};
    int32_t m_useCount = 0;
    int32_t m_lastBlockNumber = -1;
    std::list<std::unique_ptr<PLXResourceBlock>> m_blocks; // newest first
    PLXResourceBlockKey m_wholeData;
    std::vector<PLXObjectCode> m_objectCodes;
    std::vector<PLXResourceUser*> m_users;
    RKCriticalSection m_blockLock;
    RKCriticalSection m_loadLock;
    std::atomic<bool> m_loading{false};
    std::atomic<bool> m_stale{false};
};
