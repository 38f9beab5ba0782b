#include "PLXCommon/Files/PLXCompiledFilePool.h"

#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKStringHash.h"
#include "rklib2/RKUtil2/RKUrlParts.h"

PLXCompiledFilePool::PLXCompiledFilePool(const PLXResourceIdentifier& publication, PLXFileManager* fileManager)
    : m_publication(publication), m_fileManager(fileManager), m_parts(kBuckets)
{
}

PLXCompiledFilePool::~PLXCompiledFilePool()
{
    RKCriticalSectionLock lock(m_lock);
    for (auto& bucket : m_parts) {
        for (PartEntry& e : bucket) {
            DropPooled(e.firstHandle);
            for (int32_t k = 0; k < kSlots; ++k) {
                DropPooled(e.slotHandles[size_t(k)]);
                if (e.slotFiles[size_t(k)].IsValid())
                    e.slotFiles[size_t(k)]->Close();
                e.slotFiles[size_t(k)].Release();
            }
            e.partFile.Release();
        }
        bucket.clear();
    }
}

RKString PLXCompiledFilePool::GetPartName(int32_t part) const
{
    if (part == 0)
        return m_publication.GetName();
    RKUrlParts u;
    u.Split(m_publication.GetName().GetText());
    RKString name;
    name.Format("%s%s%s%s%s_%08x%s", u.scheme, u.host, u.drive, u.directory, u.fileName, unsigned(part), u.extension);
    return name;
}

PLXCompiledFilePool::PartEntry* PLXCompiledFilePool::FindEntry(int32_t part)
{
    uint32_t key = uint32_t(part);
    auto& bucket = m_parts[RKStringHash(&key, 4) % kBuckets];
    for (PartEntry& e : bucket)
        if (e.part == part)
            return &e;
    return nullptr;
}

PLXCompiledFilePool::PartEntry& PLXCompiledFilePool::Entry(int32_t part)
{
    if (PartEntry* e = FindEntry(part))
        return *e;
    uint32_t key = uint32_t(part);
    auto& bucket = m_parts[RKStringHash(&key, 4) % kBuckets];
    bucket.emplace_back();
    bucket.back().part = part;
    return bucket.back();
}

void PLXCompiledFilePool::DropPooled(PLXCompiledFile*& handle)
{
    if (!handle)
        return;
    PLXCompiledFile* h = handle;
    handle = nullptr;
    h->Release();
}

PLXCompiledFile* PLXCompiledFilePool::Open(int32_t part, bool wait)
{
    enum class Kind { First, Slot, NewSlot, Unpooled };
    Kind kind = Kind::Unpooled;
    int32_t slot = -1;
    PLXCompiledFile* handle = nullptr;
    RKInterfacePtr<IRKFile> duplicate;

    {
        RKCriticalSectionLock lock(m_lock);
        PartEntry& e = Entry(part);
        if (!e.partFile.IsValid()) {
            // The part's name is made only when the file manager is asked for it.
            PLXResourceIdentifier id = m_publication;
            id.SetFileName(GetPartName(part).GetText(), -1);
            PLXFileManager* files = m_fileManager;
            if (!files)
                if (PLXApp* app = PLXApp::GetCurrent())
                    files = app->GetFileManager();
            if (files)
                e.partFile.Attach(files->OpenFile(id));
            // The part file is opened and closed with each first handle: its
            // descriptor stays open between them while the path names the
            // same file unchanged (a file replaced or changed is opened anew).
            if (auto* disk = dynamic_cast<RKWin32File*>(e.partFile.Get()))
                disk->SetKeepDescriptor(true);
        }
        if (!e.partFile.IsValid()) {
            DropPooled(e.firstHandle);
            return nullptr;
        }
        // Choose under the lock; the opens that may wait come after it.
        if (!e.firstHandle && e.openCount == 0 && e.pending == 0) {
            kind = Kind::First;
            handle = new PLXCompiledFile(e.partFile.Get(), 0, RKFileSignature("plxc"));
            handle->AddRef();
            e.firstHandle = handle;
        } else {
            for (int32_t k = 0; k < kSlots && kind == Kind::Unpooled; ++k) {
                if (e.slotFiles[size_t(k)].IsValid() && !e.busy[size_t(k)]) {
                    kind = Kind::Slot;
                    slot = k;
                    handle = new PLXCompiledFile(e.slotFiles[size_t(k)].Get(), 0, RKFileSignature("plxc"));
                    handle->AddRef();
                    e.slotHandles[size_t(k)] = handle;
                    e.busy[size_t(k)] = 1;
                }
            }
            for (int32_t k = 0; k < kSlots && kind == Kind::Unpooled; ++k) {
                if (!e.slotFiles[size_t(k)].IsValid() && !e.busy[size_t(k)]) {
                    kind = Kind::NewSlot;
                    slot = k;
                    e.busy[size_t(k)] = 1; // reserved while its duplicate opens
                }
            }
        }
        if (kind == Kind::NewSlot || kind == Kind::Unpooled)
            duplicate.Attach(e.partFile->Clone());
        ++e.pending;
    }

    if (kind == Kind::NewSlot || kind == Kind::Unpooled) {
        bool opened = kind == Kind::NewSlot && duplicate.IsValid() &&
                      duplicate->Open(RK_OPEN_READ | (wait ? 0 : RK_OPEN_NO_WAIT));
        RKCriticalSectionLock lock(m_lock);
        PartEntry& e = Entry(part);
        if (kind == Kind::NewSlot && opened) {
            e.slotFiles[size_t(slot)] = duplicate;
            handle = new PLXCompiledFile(duplicate.Get(), 0, RKFileSignature("plxc"));
            handle->AddRef();
            e.slotHandles[size_t(slot)] = handle;
        } else {
            if (kind == Kind::NewSlot)
                e.busy[size_t(slot)] = 0;
            kind = Kind::Unpooled;
            slot = -1;
            if (!duplicate.IsValid()) {
                --e.pending;
                return nullptr;
            }
            handle = new PLXCompiledFile(duplicate.Get(), 0, RKFileSignature("plxc"));
        }
    }

    const bool ok = handle->Open(false, false, !wait);

    RKCriticalSectionLock lock(m_lock);
    PartEntry& e = Entry(part);
    --e.pending;
    if (ok) {
        ++e.openCount;
        return handle;
    }
    if (kind == Kind::First && e.firstHandle == handle)
        DropPooled(e.firstHandle);
    if (kind == Kind::Slot || kind == Kind::NewSlot) {
        if (e.slotHandles[size_t(slot)] == handle)
            DropPooled(e.slotHandles[size_t(slot)]);
        e.busy[size_t(slot)] = 0;
    }
    handle->Release();
    if (e.openCount == 0 && e.pending == 0)
        EmptyPart(e);
    return nullptr;
}

void PLXCompiledFilePool::EmptyPart(PartEntry& e)
{
    for (int32_t k = 0; k < kSlots; ++k) {
        DropPooled(e.slotHandles[size_t(k)]);
        e.busy[size_t(k)] = 0;
        if (e.slotFiles[size_t(k)].IsValid())
            e.slotFiles[size_t(k)]->Close();
        e.slotFiles[size_t(k)].Release();
    }
    DropPooled(e.firstHandle);
}

void PLXCompiledFilePool::Release(PLXCompiledFile* handle, int32_t part)
{
    if (!handle)
        return;
    RKCriticalSectionLock lock(m_lock);
    PartEntry* e = FindEntry(part);
    if (!e)
        return;
    --e->openCount;
    handle->Close();
    for (int32_t k = 0; k < kSlots; ++k) {
        if (e->slotHandles[size_t(k)] == handle) {
            DropPooled(e->slotHandles[size_t(k)]);
            e->busy[size_t(k)] = 0;
        }
    }
    if (e->openCount <= 0 && e->pending == 0) {
        e->openCount = 0;
        EmptyPart(*e);
    }
}

PLXCompiledFilePool::PartState PLXCompiledFilePool::GetPartState(int32_t part)
{
    RKCriticalSectionLock lock(m_lock);
    PartState s;
    if (PartEntry* e = FindEntry(part)) {
        s.openCount = e->openCount;
        s.firstHandle = e->firstHandle != nullptr;
        for (int32_t k = 0; k < kSlots; ++k) {
            s.slotBusy[size_t(k)] = e->busy[size_t(k)] != 0;
            s.slotFile[size_t(k)] = e->slotFiles[size_t(k)].IsValid();
        }
    }
    return s;
}
