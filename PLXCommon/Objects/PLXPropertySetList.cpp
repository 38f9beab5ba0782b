#include "PLXCommon/Objects/PLXPropertySetList.h"

#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXRecordBytes.h"
#include "PLXCommon/Objects/PLXPropertiedObject.h"
#include "PLXCommon/Objects/PLXTreeStamp.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

PLXPropertySetList::PLXPropertySetList(PLXPropertiedObject* owner) : m_owner(owner)
{
    CreateDefaultSet();
}

void PLXPropertySetList::CreateDefaultSet()
{
    m_entries.clear();
    SetCurrent(nullptr);
    Entry e;
    e.name = PLXOptionalString(-1);
    e.properties.reset(NewRecord());
    SetCurrent(e.properties.get());
    m_entries.push_back(std::move(e));
}

void PLXPropertySetList::SetCurrent(PLXObjectProperties* record)
{
    // A page's master flag lives in its current record.
    m_current = record;
    PLXTreeStamp::Touch();
}

PLXObjectProperties* PLXPropertySetList::NewRecord()
{
    return m_owner ? m_owner->CreateProperties() : nullptr;
}

void PLXPropertySetList::Resize(int32_t count)
{
    if (count < 0)
        count = 0;
    EntryList fresh(static_cast<size_t>(count));
    for (size_t i = 0; i < fresh.size() && i < m_entries.size(); ++i) {
        fresh[i].name = m_entries[i].name;
        fresh[i].properties = std::move(m_entries[i].properties);
    }
    bool currentKept = false;
    for (const Entry& e : fresh)
        currentKept = currentKept || (m_current && e.properties.get() == m_current);
    m_entries = std::move(fresh);
    if (!currentKept)
        SetCurrent(nullptr);
}

void PLXPropertySetList::Read(RKFolderFile& file, bool nestedSets)
{
    if (file.GetVersion() < kSetFolderVersion) {
        Resize(1);
        SetCurrent(nullptr);
        m_entries[0].properties.reset(NewRecord());
        if (m_entries[0].properties)
            m_entries[0].properties->Read(file);
        SetCurrent(m_entries[0].properties.get());
        return;
    }
    PLXFolderScope scope(file);
    scope.OpenNext();
    int16_t n = 0;
    uint8_t b[2];
    try {
        file.Read(b, 2);
        n = int16_t(uint16_t(b[0] | b[1] << 8));
    } catch (const RKFileNonFatalException&) {
        n = 0;
    }
    if (n < 0)
        n = 0;
    // Each set stores at least its 32-bit name flag.
    if (!PLXRecordBytes::CanHold(file, uint64_t(n), 4))
        throw RKFileNonFatalException("property set count larger than its record");
    Resize(n);
    SetCurrent(nullptr);
    for (Entry& e : m_entries) {
        e.name.ReadObject(file);
        PLXFolderScope nested(file);
        if (nestedSets)
            nested.OpenNext();
        e.properties.reset();
        e.properties.reset(NewRecord());
        if (e.properties)
            e.properties->Read(file);
    }
    if (!m_entries.empty())
        SetCurrent(m_entries[0].properties.get());
}

void PLXPropertySetList::CopyFrom(const PLXPropertySetList& other)
{
    if (&other == this)
        return;
    EntryList fresh(other.m_entries.size());
    PLXObjectProperties* current = nullptr;
    for (size_t i = 0; i < fresh.size(); ++i) {
        fresh[i].name = other.m_entries[i].name;
        const PLXObjectProperties* source = other.m_entries[i].properties.get();
        if (source)
            fresh[i].properties.reset(source->Clone());
        if (source && source == other.m_current)
            current = fresh[i].properties.get();
    }
    m_entries = std::move(fresh);
    SetCurrent(current);
}

PLXObjectProperties* PLXPropertySetList::FindIndex(const PLXOptionalString& name, int32_t& index) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].name == name) {
            index = int32_t(i);
            return m_entries[i].properties.get();
        }
    }
    index = -1;
    return nullptr;
}

PLXObjectProperties* PLXPropertySetList::Find(const PLXOptionalString& name) const
{
    int32_t index;
    return FindIndex(name, index);
}

PLXObjectProperties* PLXPropertySetList::SelectFirstFound(const PLXOptionalString& name,
                                                          const PLXOptionalString& fallback)
{
    int32_t index;
    PLXObjectProperties* found = FindIndex(name, index);
    if (index < 0)
        found = FindIndex(fallback, index);
    if (index < 0)
        return nullptr;
    SetCurrent(found);
    return found;
}

PLXObjectProperties* PLXPropertySetList::ReplaceCurrent(PLXObjectProperties* record)
{
    if (!m_current)
        return nullptr;
    for (Entry& e : m_entries) {
        if (e.properties.get() == m_current) {
            PLXObjectProperties* old = e.properties.release();
            e.properties.reset(record);
            SetCurrent(record);
            return old;
        }
    }
    return nullptr;
}

PLXObjectProperties* PLXPropertySetList::Replace(const PLXOptionalString& name, PLXObjectProperties* record)
{
    for (Entry& e : m_entries) {
        if (e.name == name) {
            PLXObjectProperties* old = e.properties.release();
            e.properties.reset(record);
            if (old && old == m_current)
                SetCurrent(record);
            return old;
        }
    }
    return nullptr;
}

void PLXPropertySetList::Add(const PLXOptionalString& name, PLXObjectProperties* record)
{
    Entry e;
    e.name = name;
    e.properties.reset(record);
    m_entries.push_back(std::move(e));
}

void PLXPropertySetList::AddClone(const PLXOptionalString& newName, const PLXOptionalString& existing)
{
    int32_t index;
    PLXObjectProperties* source = FindIndex(existing, index);
    if (index < 0)
        return;
    Add(newName, source ? source->Clone() : nullptr);
}

PLXObjectProperties* PLXPropertySetList::Remove(const PLXOptionalString& name)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].name == name) {
            PLXObjectProperties* old = m_entries[i].properties.release();
            m_entries.erase(m_entries.begin() + std::ptrdiff_t(i));
            if (old && old == m_current)
                SetCurrent(nullptr); // the caller owns it now
            return old;
        }
    }
    return nullptr;
}

PLXObjectProperties* PLXPropertySetList::GetAt(int32_t index, PLXOptionalString& name) const
{
    if (index < 0 || size_t(index) >= m_entries.size())
        return nullptr;
    name = m_entries[size_t(index)].name;
    return m_entries[size_t(index)].properties.get();
}
