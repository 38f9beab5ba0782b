#pragma once
// Hands out object codes for objects made while the publication runs
// (clones, sound objects of scripts): a counter per kind and class id. After
// Reset every number given out has its top bit set, so it never equals the
// code of a stored object.
#include <cstdint>
#include <vector>

#include "PLXCommon/Objects/PLXFileDataObject.h"
#include "PLXCommon/Objects/PLXObjectCode.h"

class RKFolderFile;

class PLXObjectCodeGenerator : public PLXFileDataObject {
public:
    struct Counter {
        int16_t kind;
        int16_t classId;
        int32_t next;
    };

    static constexpr const char* FolderName = "ObjectCodeGenerator";
    // The stored folder is keyed by the first 16 characters of its name.
    static constexpr uint32_t FolderKeyLength = 16;

    PLXObjectCodeGenerator() = default;

    PLXObjectCode NewCode(int16_t kind, int16_t classId);
    void Reset();
    static bool IsGenerated(const PLXObjectCode& code) { return int32_t(code.uniqueNumber) < 0; }

    // The counter records at the stream's position: a count, then 8-byte
    // records up to the end of the data (the count does not bound them).
    void Read(RKFolderFile& file) override;
    void Write(RKFolderFile& file) const;
    // Through the generator's own folder of the open container folder.
    void ReadFolder(RKFolderFile& file);
    void WriteFolder(RKFolderFile& file) const;

    const std::vector<Counter>& GetCounters() const { return m_counters; }
    int32_t GetBase() const { return m_base; }

private:
    std::vector<Counter> m_counters;
    int32_t m_base = 1;
};
