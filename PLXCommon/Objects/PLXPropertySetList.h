#pragma once
// The named property sets behind a propertied object: an array of
// (name, owned record) entries, one record current.
#include <cstdint>
#include <memory>
#include <vector>

#include "PLXCommon/Objects/PLXNodeBlocks.h"
#include "PLXCommon/Objects/PLXObjectProperties.h"
#include "PLXCommon/Objects/PLXOptionalString.h"

class PLXPropertiedObject;
class RKFolderFile;

class PLXPropertySetList {
public:
    // Stored set lists at and above this version sit in a folder of their own.
    static constexpr uint32_t kSetFolderVersion = 0x5000000;

    PLXPropertySetList() = default;
    // One set named with flag -1 holding a new record of the owner's kind.
    explicit PLXPropertySetList(PLXPropertiedObject* owner);
    PLXPropertySetList(const PLXPropertySetList&) = delete;
    PLXPropertySetList& operator=(const PLXPropertySetList&) = delete;

    void SetOwner(PLXPropertiedObject* owner) { m_owner = owner; }
    // Replaces the sets by one set named with flag -1 holding a new record of
    // the owner's kind, current (what every object kind starts with).
    void CreateDefaultSet();
    void Read(RKFolderFile& file, bool nestedSets = false);
    void CopyFrom(const PLXPropertySetList& other);

    PLXObjectProperties* Find(const PLXOptionalString& name) const;
    PLXObjectProperties* FindIndex(const PLXOptionalString& name, int32_t& index) const;
    PLXObjectProperties* SelectFirstFound(const PLXOptionalString& name, const PLXOptionalString& fallback);
    PLXObjectProperties* ReplaceCurrent(PLXObjectProperties* record);
    PLXObjectProperties* Replace(const PLXOptionalString& name, PLXObjectProperties* record);
    void Add(const PLXOptionalString& name, PLXObjectProperties* record);
    void AddClone(const PLXOptionalString& newName, const PLXOptionalString& existing);
    PLXObjectProperties* Remove(const PLXOptionalString& name);
    int32_t GetCount() const { return int32_t(m_entries.size()); }
    PLXObjectProperties* GetAt(int32_t index, PLXOptionalString& name) const;
    void Resize(int32_t count);
    PLXObjectProperties* GetCurrent() const { return m_current; }

private:
    struct Entry {
        PLXOptionalString name;
        std::unique_ptr<PLXObjectProperties> properties;
    };
    PLXObjectProperties* NewRecord();
    void SetCurrent(PLXObjectProperties* record);

    using EntryList = std::vector<Entry, PLXNodeBlockAllocator<Entry>>;
    PLXPropertiedObject* m_owner = nullptr;
    EntryList m_entries;
    PLXObjectProperties* m_current = nullptr;
};
