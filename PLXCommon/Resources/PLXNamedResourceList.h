#pragma once
// The named resources a container's properties define: pairs of a
// resource identifier and a name, found without regard to letter case.
// Duplicates are kept; the first found wins.
#include <cstdint>
#include <list>

#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKUtil2/RKString.h"

class RKFolderFile;

class PLXNamedResourceList {
public:
    struct Entry {
        PLXResourceIdentifier identifier;
        RKString name;
    };
    using Position = std::list<Entry>::iterator;

    PLXNamedResourceList() = default;
    PLXNamedResourceList(const PLXNamedResourceList& other) { CopyFrom(other); }
    PLXNamedResourceList& operator=(const PLXNamedResourceList& other)
    {
        CopyFrom(other);
        return *this;
    }

    const PLXResourceIdentifier* Find(const char* name) const;
    void AddHead(const PLXResourceIdentifier& identifier, const char* name);
    void AddTail(const PLXResourceIdentifier& identifier, const char* name);
    void RemoveAll() { m_entries.clear(); }
    Entry RemoveHead();
    Entry Remove(Position position);
    void CopyFrom(const PLXNamedResourceList& other);
    int32_t GetCount() const { return int32_t(m_entries.size()); }

    Position GetFirstPosition() { return m_entries.begin(); }
    bool IsEnd(Position p) const { return p == m_entries.end(); }
    // The entry at the position (its name copied out), moving to the next.
    const PLXResourceIdentifier* GetNext(Position& p, RKString& name);

    // From the next anonymous record: a 32-bit count, then per entry an
    // identifier record and a name. The count is bounded by the bytes left.
    void ReadObject(RKFolderFile& file);
    void Write(RKFolderFile& file, uint32_t version) const;

private:
    std::list<Entry> m_entries;
};
