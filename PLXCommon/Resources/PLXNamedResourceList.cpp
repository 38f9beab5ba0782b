#include "PLXCommon/Resources/PLXNamedResourceList.h"

#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXRecordBytes.h"
#include "PLXCommon/Files/PLXString.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

const PLXResourceIdentifier* PLXNamedResourceList::Find(const char* name) const
{
    for (const Entry& e : m_entries)
        if (e.name.EqualsNoCase(name ? name : ""))
            return &e.identifier;
    return nullptr;
}

void PLXNamedResourceList::AddHead(const PLXResourceIdentifier& identifier, const char* name)
{
    m_entries.push_front(Entry{identifier, RKString(name ? name : "")});
}

void PLXNamedResourceList::AddTail(const PLXResourceIdentifier& identifier, const char* name)
{
    m_entries.push_back(Entry{identifier, RKString(name ? name : "")});
}

PLXNamedResourceList::Entry PLXNamedResourceList::RemoveHead()
{
    Entry e = std::move(m_entries.front());
    m_entries.pop_front();
    return e;
}

PLXNamedResourceList::Entry PLXNamedResourceList::Remove(Position position)
{
    Entry e = std::move(*position);
    m_entries.erase(position);
    return e;
}

void PLXNamedResourceList::CopyFrom(const PLXNamedResourceList& other)
{
    if (&other != this)
        m_entries = other.m_entries;
}

const PLXResourceIdentifier* PLXNamedResourceList::GetNext(Position& p, RKString& name)
{
    if (p == m_entries.end())
        return nullptr;
    name = p->name;
    const PLXResourceIdentifier* id = &p->identifier;
    ++p;
    return id;
}

void PLXNamedResourceList::ReadObject(RKFolderFile& file)
{
    RemoveAll();
    PLXFolderScope scope(file);
    scope.OpenNext();
    uint32_t count = 0;
    uint8_t b[4];
    try {
        file.Read(b, 4);
        count = RKFileBytes::Get32(b);
    } catch (const RKFileNonFatalException&) {
        count = 0;
    }
    // Each name stores at least its length.
    if (!PLXRecordBytes::CanHold(file, count, 4))
        throw RKFileNonFatalException("named-resource count larger than its record");
    for (uint32_t i = 0; i < count; ++i) {
        Entry e;
        e.identifier.Read(file);
        PLXString::Read(file, e.name);
        m_entries.push_back(std::move(e));
    }
}

void PLXNamedResourceList::Write(RKFolderFile& file, uint32_t version) const
{
    file.OpenFolder(nullptr, 0, true, false, false);
    uint8_t b[4];
    RKFileBytes::Put32(b, uint32_t(m_entries.size()));
    file.Write(b, 4);
    for (const Entry& e : m_entries) {
        e.identifier.Write(file, version);
        file.WriteString(e.name);
    }
    file.CloseFolder();
}
