#include "PLXCommon/Appearance/PLXTransitionsInfo.h"

#include <memory>

#include "PLXCommon/Appearance/PLXTransition.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"

PLXTransitionsInfo::PLXTransitionsInfo(const PLXTransitionsInfo& other) : PLXFileDataObject(other)
{
    CopyFrom(other);
}

PLXTransitionsInfo::~PLXTransitionsInfo()
{
    DeleteEntries();
}

void PLXTransitionsInfo::DeleteEntries()
{
    for (Entry& e : m_entries)
        delete e.transition;
    m_entries.clear();
}

bool PLXTransitionsInfo::Clear()
{
    DeleteEntries();
    return true;
}

uint32_t PLXTransitionsInfo::QueryFlags(int32_t kind, bool stepped) const
{
    uint32_t flags = 0;
    for (const Entry& e : m_entries)
        if (e.transition)
            flags |= e.transition->QueryFlags(kind, stepped);
    return flags;
}

void PLXTransitionsInfo::ReadTransitions(RKFolderFile& file, bool unused)
{
    (void)unused;
    DeleteEntries();
    PLXFolderScope scope(file);
    try {
        scope.OpenObjectChunk(PLXObjectCode(3, 65, 0));
    } catch (const RKFileFolderNotFoundException&) {
        return;
    }
    ReadEntries(file);
}

void PLXTransitionsInfo::ReadEntries(RKFolderFile& file)
{
    DeleteEntries();
    const int16_t count = int16_t(PLXFieldReader::U16(file));
    // A damaged count reserves no more than a few.
    if (count > 0)
        m_entries.reserve(size_t(count < 16 ? count : 16));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t key = PLXFieldReader::I32(file);
        auto transition = std::make_unique<PLXTransition>();
        transition->Read(file);
        m_entries.push_back({key, transition.release()});
    }
}

void PLXTransitionsInfo::CopyFrom(const PLXTransitionsInfo& other)
{
    if (&other == this)
        return;
    DeleteEntries();
    m_entries.reserve(other.m_entries.size());
    for (const Entry& e : other.m_entries) {
        auto copy = std::make_unique<PLXTransition>();
        copy->Assign(*e.transition);
        m_entries.push_back({e.key, copy.release()});
    }
}

PLXTransitionsInfo* PLXTransitionsInfo::Clone() const
{
    return new PLXTransitionsInfo(*this);
}

PLXTransition* PLXTransitionsInfo::GetTransition(int32_t key) const
{
    for (const Entry& e : m_entries)
        if (e.key == key)
            return e.transition;
    return nullptr;
}
