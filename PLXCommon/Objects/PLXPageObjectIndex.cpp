#include "PLXCommon/Objects/PLXPageObjectIndex.h"

#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXRecordBytes.h"
#include "PLXCommon/Files/PLXString.h"
#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"
#include "rklib2/RKUtil2/RKStringHash.h"

PLXPageObjectIndex::PLXPageObjectIndex(PLXRecursiveObjectContainer* page, RKCriticalSection* pageLock)
    : m_page(page), m_pageLock(pageLock)
{
}

uint32_t PLXPageObjectIndex::Hash(const PLXObjectCode& code)
{
    uint8_t b[8];
    code.ToBytes(b);
    return RKStringHash(b, 8);
}

void PLXPageObjectIndex::RemoveAll()
{
    for (auto& bucket : m_buckets)
        bucket.clear();
    m_count = 0;
}

const PLXPageObjectIndex::Entry* PLXPageObjectIndex::Lookup(const PLXObjectCode& code) const
{
    if (m_buckets.empty())
        return nullptr;
    for (const Entry& e : m_buckets[Hash(code) % kBuckets])
        if (e.code == code)
            return &e;
    return nullptr;
}

void PLXPageObjectIndex::Set(const PLXObjectCode& code, const Entry& entry)
{
    // Most pages of a large publication are never indexed: the buckets come with the first entry.
    if (m_buckets.empty())
        m_buckets.resize(kBuckets);
    auto& bucket = m_buckets[Hash(code) % kBuckets];
    for (Entry& e : bucket) {
        if (e.code == code) {
            e = entry;
            e.code = code;
            return;
        }
    }
    bucket.push_back(entry);
    bucket.back().code = code;
    ++m_count;
}

void PLXPageObjectIndex::Remove(const PLXObjectCode& code)
{
    if (m_buckets.empty())
        return;
    auto& bucket = m_buckets[Hash(code) % kBuckets];
    for (auto it = bucket.begin(); it != bucket.end(); ++it) {
        if (it->code == code) {
            bucket.erase(it);
            --m_count;
            return;
        }
    }
}

void PLXPageObjectIndex::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    try {
        scope.OpenNext();
    } catch (const RKFileFolderNotFoundException&) {
        return;
    }
    uint32_t n = 0;
    uint8_t b[8];
    try {
        file.ReadField(b, 4);
        n = RKFileBytes::Get32(b);
    } catch (const RKFileNonFatalException&) {
        n = 0;
    }
    // Each entry stores 8 code bytes and a 4-byte name length.
    if (!PLXRecordBytes::CanHold(file, n, 12))
        throw RKFileNonFatalException("object index count larger than its record");
    std::vector<PLXObjectCode> codes(n, PLXObjectCode::Zero());
    for (uint32_t i = 0; i < n; ++i) {
        file.ReadField(b, 8);
        codes[i] = PLXObjectCode::FromBytes(b);
    }
    for (uint32_t i = 0; i < n; ++i) {
        Entry e;
        e.code = codes[i];
        PLXString::Read(file, e.name);
        Set(e.code, e);
    }
}

void PLXPageObjectIndex::EnterObject(PLXRecursiveObjectContainer* object)
{
    if (!object)
        return;
    Entry e;
    e.code = object->GetObjectCode();
    e.object = object;
    e.name = object->GetName();
    Set(e.code, e);
}

void PLXPageObjectIndex::EnterCode(PLXRecursiveObjectContainer* object)
{
    if (!object)
        return;
    Entry e;
    e.code = object->GetObjectCode();
    Set(e.code, e);
}

PLXRecursiveObjectContainer* PLXPageObjectIndex::FindObject(const PLXObjectCode& code) const
{
    RKCriticalSectionLock lock(m_pageLock ? static_cast<RKSysCriticalSection*>(*m_pageLock) : nullptr);
    const Entry* e = Lookup(code);
    return e ? e->object : nullptr;
}

bool PLXPageObjectIndex::ContainsClass(int16_t kind, int16_t classId) const
{
    for (const auto& bucket : m_buckets)
        for (const Entry& e : bucket)
            if (e.code.HasClass(kind, classId))
                return true;
    return false;
}
