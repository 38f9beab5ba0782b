#include "PLXCommon/Resources/PLXResourceBlock.h"

#include "PLXCommon/Resources/PLXResource.h"
#include "PLXCommon/Resources/PLXResourceFile.h"
#include "PLXCommon/Resources/PLXResourceManager.h"

PLXResourceBlock::PLXResourceBlock(const PLXResourceBlockKey& key, PLXResource* resource, uint32_t size,
                                   uint32_t offset, bool globalMemory)
    : m_resource(resource), m_key(key), m_offset(offset), m_size(size), m_global(globalMemory)
{
}

PLXResourceBlock::~PLXResourceBlock()
{
    // Out of the index first: an eviction that already found the block
    // holds its lock, and the unload below waits for it.
    m_resource->GetManager()->IndexBlock(this, false);
    RKCriticalSectionLock hold(m_lock);
    UnloadHeld();
}

void PLXResourceBlock::Stamp()
{
    m_lastUse = m_resource->GetManager()->Now();
}

void PLXResourceBlock::Reindex()
{
    m_resource->GetManager()->IndexBlock(this, m_loaded && m_lockCount == 0);
}

void PLXResourceBlock::SetLockCount(int32_t count)
{
    RKCriticalSectionLock hold(m_lock);
    m_lockCount = count;
    Reindex();
}

bool PLXResourceBlock::Lock(bool checkAvailability)
{
    RKCriticalSectionLock hold(m_lock);
    Stamp();
    if (!m_loaded && !Load(checkAvailability))
        return false;
    ++m_lockCount;
    Reindex();
    return true;
}

void PLXResourceBlock::Unlock()
{
    RKCriticalSectionLock hold(m_lock);
    if (m_lockCount <= 0)
        return;
    --m_lockCount;
    Stamp();
    Reindex();
}

bool PLXResourceBlock::Load(bool checkAvailability)
{
    RKCriticalSectionLock hold(m_lock);
    if (m_loaded)
        return true;
    PLXResourceFile* file = m_resource->GetFile();
    if (!file || !file->Open(checkAvailability))
        return false;
    PLXResourceManager* manager = m_resource->GetManager();
    uint8_t* data = nullptr;
    bool ok = false;
    try {
        if (m_size == kWhole) {
            uint32_t length = 0;
            file->GetLength(&length);
            m_size = length > m_offset ? length - m_offset : 0;
            m_resource->SetLength(length);
        }
        const uint32_t size = m_size;
        data = static_cast<uint8_t*>(manager->Allocate(size, m_global));
        if (data && file->Seek(int32_t(m_offset), 0)) {
            // A stream may hand the bytes over in pieces; only all of them count.
            uint32_t done = 0;
            ok = true;
            while (done < size) {
                uint32_t got = 0;
                if (!file->Read(data + done, size - done, &got) || got == 0) {
                    ok = false;
                    break;
                }
                done += got;
            }
        }
    } catch (...) {
        if (data)
            manager->Free(data, m_size);
        file->Close();
        throw;
    }
    if (!ok && data) {
        manager->Free(data, m_size);
        data = nullptr;
    }
    file->Close();
    if (ok) {
        m_data = data;
        m_loaded = true;
        Reindex();
    }
    return ok;
}

void PLXResourceBlock::UnloadHeld()
{
    if (!m_loaded)
        return;
    m_resource->GetManager()->Free(m_data.load(), m_size);
    m_loaded = false;
    m_data = nullptr;
}

void PLXResourceBlock::Unload()
{
    RKCriticalSectionLock hold(m_lock);
    UnloadHeld();
    Reindex();
}

bool PLXResourceBlock::TryEvict()
{
    RKSysCriticalSection* section = m_lock;
    if (!section->TryEnter())
        return false;
    bool done = false;
    if (m_loaded && m_lockCount == 0) {
        UnloadHeld();
        done = true;
    }
    section->Leave();
    return done;
}
