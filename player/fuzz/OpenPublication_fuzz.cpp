// Fuzz target: the bytes as a whole publication file held in memory, opened
// as the player opens it: a handle from the application's pool, folder 0,
// the object the first code names created through the registry (every kind
// the player registers) and read with its tagged records, property sets,
// chapters and page index records; then every page's content loaded through
// the pool, the tree walked and the chapters asked for their windows.
#include <memory>
#include <vector>

#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPageCannotLoadException.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXRootPublication.h"
#include "PLXCommon/fuzz/PLXFuzzKinds.h"
#include "PLXCommon/fuzz/PLXFuzzPlayer.h"
#include "player/PLXPlayerClassRegistrations.h"
#include "player/fuzz/PLXFuzzRecordMutator.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/tests/TestMemoryFile.h"
#include "rklib2/RKUtil2/RKException.h"

namespace {

// Every duplicate the pool asks for reads the same bytes.
class SharedBytesFile : public TestMemoryFile {
public:
    explicit SharedBytesFile(std::vector<uint8_t> bytes) : TestMemoryFile(std::move(bytes)) {}
    IRKFile* Clone() override
    {
        return static_cast<IRKFile*>(static_cast<IRKFileStreamWrite*>(new SharedBytesFile(data)));
    }
};

// Every part name opens the fuzz bytes.
class MemoryFiles : public PLXFileManager {
public:
    MemoryFiles(const uint8_t* data, size_t size) : m_bytes(data, data + size) {}
    IRKFile* OpenFile(const PLXResourceIdentifier&) override
    {
        auto* file = new SharedBytesFile(m_bytes);
        return static_cast<IRKFile*>(static_cast<IRKFileStreamWrite*>(file));
    }

private:
    std::vector<uint8_t> m_bytes;
};

class PoolPlayer : public PLXFuzzPlayer {
public:
    PLXCompiledFilePool* GetCompiledFile() override { return pool; }
    PLXFileManager* GetFileManager() override { return files; }
    PLXCompiledFilePool* pool = nullptr;
    PLXFileManager* files = nullptr;
};

constexpr int kMaxPagesLoaded = 64;
constexpr int kMaxWalk = 100000;

void LoadPages(PLXRecursiveObjectContainer* chapter, int& loaded)
{
    PLXContainerIterator it(chapter);
    it.Open();
    int n = 0;
    for (auto* c = chapter->GetFirstChild(it.GetSlot(), false); c && n < kMaxWalk && loaded < kMaxPagesLoaded;
         c = chapter->GetNextChild(it.GetSlot(), false), ++n) {
        auto* page = dynamic_cast<PLXPlayerPage*>(c);
        if (!page)
            continue;
        ++loaded;
        try {
            PLXPageLockManager hold(page);
            page->GetPageProperties();
        } catch (PLXPageCannotLoadException* e) {
            delete e;
        } catch (const RKFileException&) {
        }
    }
}

void Explore(PLXPublication& publication)
{
    int loaded = 0;
    PLXContainerIterator it(&publication);
    it.Open();
    int n = 0;
    for (auto* c = publication.GetFirstChild(it.GetSlot(), true); c && n < kMaxWalk;
         c = publication.GetNextChild(it.GetSlot(), true), ++n) {
        auto* chapter = dynamic_cast<PLXChapter*>(c);
        if (!chapter)
            continue;
        // A damaged content folder fails the reading that reaches it (as in
        // a run, where the outermost guard reports it); the next chapter
        // goes on.
        try {
            RKRect r;
            chapter->GetWindowRect(r);
            chapter->GetMaximumWindowSize(r);
            PLXRecursiveObjectContainer* page = nullptr;
            chapter->StartRandomOrder(PLXObjectCode(0, 4, 1), page);
            LoadPages(chapter, loaded);
        } catch (const RKFileException&) {
        } catch (PLXPageCannotLoadException* e) {
            delete e;
        }
    }
}

} // namespace

#if !defined(LLVMFuzzerTestOneInput)
PLX_FUZZ_RECORD_MUTATOR()
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The player's own registrations first: they win over the fuzz kinds,
    // which only fill pairs the player leaves open.
    PLXPlayerClassRegistrations::RegisterAll();
    PLXFuzzRegisterKinds();
    PoolPlayer player;
    MemoryFiles files(data, size);
    PLXResourceIdentifier id;
    id.SetFileName("fuzz.plx", -1);
    PLXCompiledFilePool pool(id, &files);
    player.pool = &pool;
    player.files = &files;

    PLXCompiledFile* handle = pool.Open(0, true);
    if (!handle)
        return 0;
    std::unique_ptr<PLXPublication> publication;
    try {
        publication = PLXReadRootPublication(handle->GetFile());
    } catch (const RKFileException&) {
        publication.reset();
    }
    pool.Release(handle, 0);
    handle->Release();

    if (publication)
        Explore(*publication);
    // The pages release their objects before the pool and the player go.
    publication.reset();
    return 0;
}
