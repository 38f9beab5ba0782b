#pragma once
// The application's pool of open handles on the parts of a publication:
// per part a first handle on the part file and five slots on duplicates of
// it kept open while the part is in use; further opens get unpooled
// handles on fresh duplicates. One lock guards the table; it is never held
// while a container or a duplicate is opened (either may wait for a
// download).
#include <array>
#include <cstdint>
#include <list>
#include <vector>

#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IRKFile;
class PLXCompiledFile;
class PLXFileManager;

class PLXCompiledFilePool {
public:
    static constexpr int32_t kSlots = 5;
    static constexpr uint32_t kBuckets = 11;

    // The file manager may be null: the application's is used then.
    explicit PLXCompiledFilePool(const PLXResourceIdentifier& publication, PLXFileManager* fileManager = nullptr);
    ~PLXCompiledFilePool();
    PLXCompiledFilePool(const PLXCompiledFilePool&) = delete;
    PLXCompiledFilePool& operator=(const PLXCompiledFilePool&) = delete;

    // An opened handle of the part (the caller owns one reference), or null.
    PLXCompiledFile* Open(int32_t part, bool wait);
    // Gives back a handle Open gave for that part; the caller then drops its reference.
    void Release(PLXCompiledFile* handle, int32_t part);

    // The main file (part number 0) keeps its name; part file N gets "_%08x"
    // before the extension.
    RKString GetPartName(int32_t part) const;

    // What a test may look at: whether the part has a first handle, which
    // slots are busy or hold a file, and its open count.
    struct PartState {
        int32_t openCount = 0;
        bool firstHandle = false;
        std::array<bool, kSlots> slotBusy{};
        std::array<bool, kSlots> slotFile{};
    };
    PartState GetPartState(int32_t part);

private:
    struct PartEntry {
        int32_t part = 0;
        int32_t openCount = 0;
        int32_t pending = 0; // opens under way, not yet counted
        RKInterfacePtr<IRKFile> partFile;
        PLXCompiledFile* firstHandle = nullptr;
        std::array<RKInterfacePtr<IRKFile>, kSlots> slotFiles;
        std::array<PLXCompiledFile*, kSlots> slotHandles{};
        std::array<uint8_t, kSlots> busy{};
    };

    PartEntry& Entry(int32_t part);
    PartEntry* FindEntry(int32_t part);
    void DropPooled(PLXCompiledFile*& handle);
    void EmptyPart(PartEntry& e);

    PLXResourceIdentifier m_publication;
    PLXFileManager* m_fileManager;
    std::vector<std::list<PartEntry>> m_parts;
    RKCriticalSection m_lock;
};
