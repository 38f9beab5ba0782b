#pragma once
// The transitions of a page or object: keys (0 show, 1 hide, others kept
// but never asked for) to transition records, in stored order.
#include <cstdint>
#include <vector>

#include "PLXCommon/Objects/PLXFileDataObject.h"

class PLXTransition;

class PLXTransitionsInfo : public PLXFileDataObject {
public:
    enum : int32_t { kShow = 0, kHide = 1 };

    PLXTransitionsInfo() : PLXFileDataObject(3, 65) {}
    explicit PLXTransitionsInfo(const PLXObjectCode& code) : PLXFileDataObject(code) {}
    PLXTransitionsInfo(const PLXTransitionsInfo& other);
    ~PLXTransitionsInfo() override;

    // Replaces the entries with those of the child record (3, 65, 0); a
    // missing record leaves none. The count and keys have no defaults.
    virtual void ReadTransitions(RKFolderFile& file, bool unused = false);
    // The count and entries of the record already opened.
    void ReadEntries(RKFolderFile& file);
    virtual void CopyFrom(const PLXTransitionsInfo& other);
    virtual PLXTransitionsInfo* Clone() const;

    // The first entry's transition with the key (still owned here), or null.
    PLXTransition* GetTransition(int32_t key) const;
    int32_t GetCount() const { return int32_t(m_entries.size()); }
    // Removes and deletes every entry; answers true.
    bool Clear();
    // The flags every block of every entry answers for the kind, ORed; 0
    // when there are none.
    uint32_t QueryFlags(int32_t kind, bool stepped) const;
    // Takes ownership of the transition.
    void Add(int32_t key, PLXTransition* transition) { m_entries.push_back({key, transition}); }

private:
    struct Entry {
        int32_t key;
        PLXTransition* transition;
    };
    void DeleteEntries();

    std::vector<Entry> m_entries;
};
