#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXPublicationFileHandle.h"
#include "PLXCommon/Resources/PLXExternalResourceFile.h"
#include "PLXCommon/Resources/PLXInternalResourceFile.h"
#include "PLXCommon/Resources/PLXResource.h"
#include "PLXCommon/Resources/PLXResourceManager.h"
#include "PLXCommon/Resources/PLXResourceUser.h"
#include "PLXTestSupport.h"
#include "platform/RKSysGlobalMemory.h"
#include "platform/RKSysMemoryStatus.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "testsupport/RKTestWritePublication.h"

namespace ResourceManagerTests {

// A machine of fixed memory: what is available shrinks as the manager
// takes it, so the budget stays two thirds of the total.
class FixedMachine : public RKSysMemorySource {
public:
    explicit FixedMachine(uint64_t total) : m_total(total) { RKSysSetMemorySource(this); }
    ~FixedMachine() override { RKSysSetMemorySource(nullptr); }
    uint64_t GetAvailableMemory() override
    {
        uint64_t used = manager ? manager->GetUsed() : 0;
        return used < m_total ? m_total - used : 0;
    }
    PLXResourceManager* manager = nullptr;

private:
    uint64_t m_total;
};

class ResourceApp : public PLXTestApp {
public:
    PLXResourceManager* GetResourceManager() override { return manager; }
    int32_t AskRetryMissingFile(const char* path, int32_t a, int32_t b) override
    {
        asked.push_back(path);
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 1);
        return int32_t(asked.size()) < retries + 1 ? 2 : 1;
    }
    void ReportResourceFailure(int32_t kind) override { failures.push_back(kind); }
    PLXResourceManager* manager = nullptr;
    std::vector<std::string> asked;
    int retries = 0;
    std::vector<int32_t> failures;
};

// A disk file whose reads fail with an exception of no file kind.
class ThrowingFile : public RKWin32File {
public:
    using RKWin32File::RKWin32File;
    bool Read(void*, uint32_t, uint32_t*) override { throw std::runtime_error("the disk went away"); }
};

class Files : public PLXFileManager {
public:
    IRKFile* OpenFile(const PLXResourceIdentifier& id) override
    {
        if (throwing && std::string(id.GetName().GetText()).find("throw") != std::string::npos)
            return static_cast<IRKFile*>(new ThrowingFile(id.GetName().GetText()));
        return PLXFileManager::OpenFile(id);
    }
    bool throwing = true;
};

struct Recorder : PLXResourceUser {
    std::vector<int32_t> told;
    void ResourceStateChanged(int32_t resource) override { told.push_back(resource); }
};

PLXResourceIdentifier Internal(int32_t number, int32_t part = 0)
{
    PLXResourceIdentifier id;
    id.SetResource(number, part);
    id.SetType(PLXResourceType::File);
    return id;
}

PLXResourceIdentifier External(const std::string& path)
{
    PLXResourceIdentifier id;
    id.SetFileName(path.c_str(), -1);
    return id;
}

std::string Data(PLXResourceManager& m, int32_t id)
{
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    m.GetResourceData(id, &data, &size);
    return data ? std::string(reinterpret_cast<const char*>(data), size) : std::string("<none>");
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A writer-made publication (70 resources of 64 KiB, a few small ones,
// one in part 2), reached through the application's pool as the player
// reaches it, with the real managers.
class ResourceManagerTest : public ::testing::Test {
protected:
    // Written once for the whole suite; every test gets its own pool and managers.
    static void SetUpTestSuite()
    {
        s_path = RKTestWritePublication("container plain version 0x5000100\n"
                                        "resource 7 chars \"hello world\"\n"
                                        "resource 8 zeros 70000 chars \"tail\"\n"
                                        "repeat 70\n"
                                        "  resource ${i + 100} zeros 65536\n"
                                        "part 2\n"
                                        "  resource 12 chars \"in the part\"\n");
    }
    void SetUp() override
    {
        path = s_path;
        ASSERT_FALSE(path.empty());
        pool = std::make_unique<PLXCompiledFilePool>(External(path), &files);
        app.SetCompiledFile(pool.get());
        app.SetFileManager(&files);
        manager = std::make_unique<PLXResourceManager>(&app);
        app.manager = manager.get();
    }
    void TearDown() override
    {
        manager.reset();
        app.manager = nullptr;
        app.SetCompiledFile(nullptr);
    }

    static inline std::string s_path;
    RKTestTempDir dir;
    std::string path;
    ResourceApp app;
    Files files;
    std::unique_ptr<PLXCompiledFilePool> pool;
    std::unique_ptr<PLXResourceManager> manager;
};

} // namespace ResourceManagerTests

using namespace ResourceManagerTests;

TEST_F(ResourceManagerTest, PartHandlesComeFromThePoolAndGoBack)
{
    {
        PLXPublicationFileHandle handle(2);
        EXPECT_EQ(handle.GetReader(), nullptr);
        ASSERT_TRUE(handle.Open(true));
        ASSERT_NE(handle.GetReader(), nullptr);
        EXPECT_EQ(pool->GetPartState(2).openCount, 1);
        PLXPublicationFileHandle second(2);
        ASSERT_TRUE(second.Open(true));
        EXPECT_EQ(pool->GetPartState(2).openCount, 2);
        second.Close();
        EXPECT_EQ(second.GetReader(), nullptr);
        EXPECT_EQ(pool->GetPartState(2).openCount, 1);
    }
    EXPECT_EQ(pool->GetPartState(2).openCount, 0);
    PLXPublicationFileHandle missing(5);
    EXPECT_FALSE(missing.Open(true));
    app.SetCompiledFile(nullptr);
    PLXPublicationFileHandle noPool(0);
    EXPECT_FALSE(noPool.Open(true));
}

TEST_F(ResourceManagerTest, IdsFromTwoSameIdentifierSameIdEmptyGivesNone)
{
    EXPECT_EQ(manager->OpenResource(PLXResourceIdentifier(), -1), -1);
    EXPECT_EQ(manager->GetResourceCount(), 0);
    EXPECT_EQ(manager->OpenResource(Internal(7), -1), 2);
    EXPECT_EQ(manager->OpenResource(Internal(8), 0), 3);
    EXPECT_EQ(manager->OpenResource(Internal(7), -1), 2);
    EXPECT_EQ(manager->GetResourceCount(), 2);
    EXPECT_TRUE(manager->RemoveResource(2));
    EXPECT_FALSE(manager->RemoveResource(2));
    // Ids are never given again.
    EXPECT_EQ(manager->OpenResource(Internal(7), -1), 4);
}

TEST_F(ResourceManagerTest, DataIsReadOnceAndStaysCachedAfterTheLastUnlock)
{
    int32_t id = manager->OpenResource(Internal(7), -1);
    ASSERT_TRUE(manager->LockResource(id));
    ASSERT_TRUE(manager->LockResource(id));
    EXPECT_EQ(Data(*manager, id), "hello world");
    manager->UnlockResource(id);
    manager->UnlockResource(id);
    auto r = manager->FindResource(id);
    EXPECT_EQ(r->GetUseCount(), 0);
    EXPECT_EQ(r->GetKnownLength(), 11u);
    // Without the publication a read would fail: the third lock reads nothing.
    app.SetCompiledFile(nullptr);
    ASSERT_TRUE(manager->LockResource(id));
    EXPECT_EQ(Data(*manager, id), "hello world");
    manager->UnlockResource(id);
    // A resource that was never read cannot be had without the publication.
    int32_t other = manager->OpenResource(Internal(8), -1);
    EXPECT_FALSE(manager->LockResource(other));
    EXPECT_EQ(manager->FindResource(other)->GetUseCount(), 0);
}

TEST_F(ResourceManagerTest, WholeBlockLearnsItsLengthAtTheFirstLoad)
{
    int32_t id = manager->OpenResource(Internal(8), -1);
    auto r = manager->FindResource(id);
    ASSERT_EQ(r->GetBlockCount(), 1);
    EXPECT_EQ(r->GetBlockAt(0)->GetSize(), PLXResourceBlock::kWhole);
    EXPECT_EQ(r->GetKnownLength(), PLXResource::kUnknownLength);
    ASSERT_TRUE(manager->LockResource(id));
    EXPECT_EQ(r->GetBlockCount(), 1);
    EXPECT_EQ(r->GetBlockAt(0)->GetSize(), 70004u);
    EXPECT_EQ(r->GetKnownLength(), 70004u);
    EXPECT_EQ(Data(*manager, id).substr(70000), "tail");
    manager->UnlockResource(id);
    EXPECT_EQ(manager->GetResourceSize(id), 70004u);
    EXPECT_EQ(manager->GetResourceType(id), uint32_t(PLXResourceType::File));
}

TEST_F(ResourceManagerTest, BlockRequestsFindCoveringBlocks)
{
    int32_t id = manager->OpenResource(Internal(8), 0);
    struct Case {
        uint32_t offset, size;
        bool exact;
        int32_t block;
    } cases[] = {
        {0, 400, false, 0},  // new
        {50, 100, false, 0}, // inside block 0
        {50, 100, true, 1},  // exact: a block of its own
        {50, 50, true, 1},   // block 1 covers it exactly from 50
        {300, 200, false, 2}, // past the end of block 0
        {0, 400, true, 0},
    };
    for (const Case& c : cases) {
        PLXResourceBlockKey key = manager->AllocateBlock(id, c.offset, c.size, c.exact, false);
        EXPECT_EQ(key.resource, id);
        EXPECT_EQ(key.block, c.block) << c.offset << " " << c.size << " " << c.exact;
    }
    PLXResourceBlockKey key = manager->AllocateBlock(id, 50, 100, true, false);
    ASSERT_TRUE(manager->LockBlock(key));
    const uint8_t* data = nullptr;
    uint32_t size = 0, offset = 0;
    ASSERT_TRUE(manager->GetBlockInfo(key, &data, &size, &offset));
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(offset, 50u);
    EXPECT_EQ(data[0], 0);
    manager->UnlockBlock(key);
    EXPECT_FALSE(manager->AllocateBlock(99, 0, 1, false, false).IsValid());
    EXPECT_FALSE(manager->LockBlock(PLXResourceBlockKey{99, 0}));
    EXPECT_FALSE(manager->GetBlockInfo(PLXResourceBlockKey{id, 42}, &data, &size, &offset));
    EXPECT_EQ(data, nullptr);
}

// A block to the end of the resource (size -1) away from its start is found
// again, and covers only what lies up to that end.
TEST_F(ResourceManagerTest, BlocksToTheEndAwayFromTheStartAreFoundAgain)
{
    int32_t id = manager->OpenResource(Internal(8), 0);
    const uint32_t kToTheEnd = 0xFFFFFFFFu;
    struct Case {
        uint32_t offset, size;
        bool exact;
        int32_t block;
    } cases[] = {
        {100, kToTheEnd, false, 0}, // new
        {100, kToTheEnd, false, 0}, // the same again, not a second block
        {150, 20, false, 0},        // inside it: the end is unknown yet
        {100, kToTheEnd, true, 0},
        {0, 50, false, 1},          // before it
        {0, kToTheEnd, false, 2},   // from the start: a block of its own
        {10, 20, false, 2},
    };
    for (const Case& c : cases) {
        PLXResourceBlockKey key = manager->AllocateBlock(id, c.offset, c.size, c.exact, false);
        EXPECT_EQ(key.block, c.block) << c.offset << " " << c.size << " " << c.exact;
    }
    // Loaded, the first block knows the length: it holds the rest of the
    // resource from 100, and nothing from 50.
    PLXResourceBlockKey first = manager->AllocateBlock(id, 100, kToTheEnd, true, false);
    ASSERT_TRUE(manager->LockBlock(first));
    const uint8_t* data = nullptr;
    uint32_t size = 0, offset = 0;
    ASSERT_TRUE(manager->GetBlockInfo(first, &data, &size, &offset));
    EXPECT_EQ(offset, 100u);
    EXPECT_EQ(size, manager->GetResourceSize(id) - 100);
    manager->UnlockBlock(first);
    EXPECT_EQ(manager->AllocateBlock(id, 100, kToTheEnd, true, false).block, 0);
    EXPECT_EQ(manager->AllocateBlock(id, 100, size + 1, true, false).block, 3);
}

TEST_F(ResourceManagerTest, PartsAndMissingEntries)
{
    int32_t inPart = manager->OpenResource(Internal(12, 2), -1);
    ASSERT_TRUE(manager->LockResource(inPart));
    EXPECT_EQ(Data(*manager, inPart), "in the part");
    manager->UnlockResource(inPart);
    // Resource 12 is not in the main file, and part 3 does not exist.
    for (PLXResourceIdentifier id : {Internal(12, 0), Internal(7, 3), Internal(555)}) {
        int32_t r = manager->OpenResource(id, -1);
        ASSERT_NE(r, -1);
        EXPECT_FALSE(manager->LockResource(r));
        EXPECT_EQ(manager->OpenResourceFile(r), 0);
    }
    EXPECT_EQ(app.failures, (std::vector<int32_t>{1, 1, 1}));
    int32_t ok = manager->OpenResource(Internal(7), 0);
    EXPECT_EQ(manager->OpenResourceFile(ok), 1);
    EXPECT_EQ(manager->CloseResourceFile(ok), 1);
    EXPECT_EQ(app.failures.size(), 3u);
}

TEST_F(ResourceManagerTest, AMissingFolderIsAnsweredFromTheTableAndTracedAsTheOpenWould)
{
    std::vector<std::string> traces;
    RKSetTraceCapture([&](const std::string& text) { traces.push_back(text); });
    { RKFileFolderNotFoundException thrown; }
    const std::vector<std::string> expected = traces;
    traces.clear();
    ASSERT_FALSE(expected.empty());

    PLXPublicationFileHandle handle(0);
    ASSERT_TRUE(handle.Open(true));
    PLXFile* reader = handle.GetReader();
    // Resources 7, 8 and a run from 100: 9 lies inside the table, 555 beyond it.
    struct Case {
        uint32_t number;
        bool missing;
    };
    for (Case c : {Case{7, false}, Case{8, false}, Case{169, false}, Case{9, true}, Case{99, true},
                   Case{555, true}, Case{0xFFFFFFFFu, true}})
        EXPECT_EQ(reader->IsFolderMissing(c.number), c.missing) << c.number;
    // Inside an open folder the key is looked up there: the open decides.
    uint8_t key[4];
    RKFileBytes::Put32(key, 7);
    reader->OpenFolder(key, 4, false, false, true);
    EXPECT_FALSE(reader->IsFolderMissing(555));
    reader->CloseFolder();
    handle.Close();

    for (int32_t number : {9, 555}) {
        PLXInternalResourceFile file(Internal(number));
        EXPECT_FALSE(file.Open(false)) << number;
        EXPECT_EQ(traces, expected) << number;
        traces.clear();
        uint32_t length = 7;
        file.GetLength(&length);
        EXPECT_EQ(length, 0u);
        traces.clear();
    }
    PLXInternalResourceFile present(Internal(7));
    EXPECT_TRUE(present.Open(false));
    RKSetTraceCapture({});
    EXPECT_TRUE(traces.empty());
    uint32_t length = 0;
    present.GetLength(&length);
    EXPECT_EQ(length, 11u);
}

TEST_F(ResourceManagerTest, AllocationsComeFromTheirPoolAndFreeByTheirTag)
{
    struct Case {
        uint32_t size;
        bool global;
        bool fromGlobal;
    } cases[] = {{0x7FFF, false, false}, {0x8000, false, true}, {16, true, true}, {0, false, false}};
    for (const Case& c : cases) {
        void* p = manager->Allocate(c.size, c.global);
        ASSERT_NE(p, nullptr);
        std::memset(p, 0xAB, c.size);
        EXPECT_EQ(manager->GetGlobalCount(), c.fromGlobal ? 1 : 0) << c.size;
        EXPECT_EQ(manager->GetHeapCount(), c.fromGlobal ? 0 : 1) << c.size;
        EXPECT_EQ(manager->GetUsed(), c.size);
        EXPECT_EQ(manager->GetAllocationCount(), 1);
        // A wrong count cannot send the memory to the other pool.
        manager->Free(p, c.size + 0x10000);
        EXPECT_EQ(manager->GetUsed(), 0u);
        EXPECT_EQ(manager->GetGlobalCount(), 0);
        EXPECT_EQ(manager->GetHeapCount(), 0);
        EXPECT_EQ(manager->GetAllocationCount(), 0);
    }
}

TEST_F(ResourceManagerTest, BudgetFromTheMachineIn64Bits)
{
    struct Case {
        uint64_t available;
        uint64_t budget;
    } cases[] = {
        {0, 0x400000},
        {6ull << 20, 0x400000},
        {(6ull << 20) + 3, 0x400002},
        {24ull << 30, 16ull << 30},
        {UINT64_MAX, UINT64_MAX / 3 * 2},
    };
    for (const Case& c : cases) {
        struct : RKSysMemorySource {
            uint64_t v;
            uint64_t GetAvailableMemory() override { return v; }
        } source;
        source.v = c.available;
        RKSysSetMemorySource(&source);
        EXPECT_FALSE(manager->UpdateBudget());
        EXPECT_EQ(manager->GetBudget(), c.budget) << c.available;
        RKSysSetMemorySource(nullptr);
    }
    // Used counts in the figure: 2/3 of (Used + available).
    struct : RKSysMemorySource {
        uint64_t GetAvailableMemory() override { return 9ull << 20; }
    } nine;
    RKSysSetMemorySource(&nine);
    void* p = manager->Allocate(3u << 20, false);
    EXPECT_EQ(manager->ComputeBudget(), 8ull << 20);
    manager->Free(p, 3u << 20);
    RKSysSetMemorySource(nullptr);
}

TEST_F(ResourceManagerTest, TheBudgetEvictsTheLeastRecentlyUsedUnlockedBlocks)
{
    // The smallest budget, 4 MiB: 64 blocks of 64 KiB.
    FixedMachine machine(6ull << 20);
    machine.manager = manager.get();
    std::vector<int32_t> ids;
    int32_t locked = manager->OpenResource(Internal(100), -1);
    app.SetCurrentTime(1);
    ASSERT_TRUE(manager->LockResource(locked)); // the oldest, but held
    for (int i = 1; i < 70; ++i) {
        app.SetCurrentTime(uint32_t(10 + i));
        int32_t id = manager->OpenResource(Internal(100 + i), -1);
        ASSERT_TRUE(manager->LockResource(id)) << i;
        manager->UnlockResource(id);
        ids.push_back(id);
        EXPECT_LE(manager->GetUsed(), manager->GetBudget());
    }
    EXPECT_EQ(manager->GetBudget(), 0x400000u);
    // The first unlocked ones went, the newest stay, the locked one stays.
    auto loaded = [&](int32_t id) { return manager->FindResource(id)->GetBlockAt(0)->IsLoaded(); };
    EXPECT_TRUE(loaded(locked));
    EXPECT_FALSE(loaded(ids.front()));
    EXPECT_TRUE(loaded(ids.back()));
    int evicted = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (!loaded(ids[i])) {
            EXPECT_EQ(size_t(evicted), i) << "evicted out of order";
            ++evicted;
        }
    }
    EXPECT_EQ(evicted, 70 - 64);
    // An evicted resource stays registered and reads again.
    ASSERT_TRUE(manager->LockResource(ids.front()));
    EXPECT_EQ(Data(*manager, ids.front()).size(), 65536u);
    manager->UnlockResource(ids.front());
    manager->UnlockResource(locked);
}

TEST_F(ResourceManagerTest, CountCapsEvictTheirOwnClass)
{
    // The budget is huge: only the caps evict.
    FixedMachine machine(1ull << 40);
    // Global memory for blocks above 0x7FFF bytes, the heap below.
    struct Case {
        bool global;
        uint32_t size;
        int32_t cap;
    } cases[] = {{true, 0x8000, 200}, {false, 1, 100}};
    for (const Case& c : cases) {
        int32_t id = manager->OpenResource(Internal(c.global ? 100 : 101), 0);
        std::vector<PLXResourceBlockKey> keys;
        for (int32_t i = 0; i < c.cap; ++i) {
            keys.push_back(manager->AllocateBlock(id, uint32_t(i), c.size, true, false));
            app.SetCurrentTime(uint32_t(1000 + i));
            ASSERT_TRUE(manager->LockBlock(keys.back()));
            if (i != 0) // block 0 stays locked, and is the oldest
                manager->UnlockBlock(keys.back());
        }
        EXPECT_EQ(c.global ? manager->GetGlobalCount() : manager->GetHeapCount(), c.cap);
        PLXResourceBlockKey extra = manager->AllocateBlock(id, 5000, c.size, true, false);
        app.SetCurrentTime(5000);
        ASSERT_TRUE(manager->LockBlock(extra));
        EXPECT_EQ(c.global ? manager->GetGlobalCount() : manager->GetHeapCount(), c.cap);
        auto r = manager->FindResource(id);
        EXPECT_TRUE(r->FindBlock(keys[0])->IsLoaded());
        EXPECT_FALSE(r->FindBlock(keys[1])->IsLoaded());
        EXPECT_TRUE(r->FindBlock(keys[2])->IsLoaded());
        manager->UnlockBlock(extra);
        manager->UnlockBlock(keys[0]);
        manager->RemoveResource(id);
    }
    EXPECT_EQ(manager->GetAllocationCount(), 0);
    EXPECT_EQ(manager->GetUsed(), 0u);
}

TEST_F(ResourceManagerTest, LastUseComparesAcrossTheClockWrap)
{
    FixedMachine machine(1ull << 40);
    int32_t id = manager->OpenResource(Internal(100), 0);
    std::vector<PLXResourceBlockKey> keys;
    // Unlocked before and after the 32-bit clock wraps: the one before is older.
    uint32_t times[] = {0xFFFFFFF0u, 0x10u};
    for (uint32_t t : times) {
        keys.push_back(manager->AllocateBlock(id, uint32_t(keys.size()), 1, true, true));
        app.SetCurrentTime(t);
        ASSERT_TRUE(manager->LockBlock(keys.back()));
        manager->UnlockBlock(keys.back());
    }
    ASSERT_TRUE(manager->EvictOne(true, true));
    auto r = manager->FindResource(id);
    EXPECT_FALSE(r->FindBlock(keys[0])->IsLoaded());
    EXPECT_TRUE(r->FindBlock(keys[1])->IsLoaded());
    // Only the allowed class is looked at: by size both blocks are small,
    // whatever memory they came from.
    EXPECT_FALSE(manager->EvictOne(true, false));
    EXPECT_TRUE(manager->EvictOne(false, true));
    EXPECT_FALSE(manager->EvictOne(true, true));
}

TEST_F(ResourceManagerTest, AChangedOutsideFileIsReadAgainAtTheNextFirstLock)
{
    std::string file = dir / "notes.txt";
    WriteFile(file, "one");
    int32_t id = manager->OpenResource(External(file), -1);
    ASSERT_NE(id, -1);
    Recorder user;
    manager->AddUser(id, &user);
    manager->AddUser(id, &user);
    ASSERT_TRUE(manager->LockResource(id));
    EXPECT_EQ(Data(*manager, id), "one");
    auto r = manager->FindResource(id);
    EXPECT_FALSE(r->HasFileChanged());
    WriteFile(file, "two!");
    EXPECT_TRUE(r->HasFileChanged());
    EXPECT_EQ(manager->OpenResource(External(file), 0), id);
    EXPECT_EQ(user.told, std::vector<int32_t>{id});
    // Still locked: the holder keeps what it has.
    EXPECT_EQ(Data(*manager, id), "one");
    manager->UnlockResource(id);
    ASSERT_TRUE(manager->LockResource(id));
    EXPECT_EQ(Data(*manager, id), "two!");
    manager->UnlockResource(id);
    manager->RemoveUser(-1, &user);
    manager->NotifyResourceChanged(r.get());
    EXPECT_EQ(user.told.size(), 1u);
}

// Reads of outside files keep their descriptors between them: every read
// must still see what the path names now. Each step changes one of three
// files (replaced by a rename, rewritten in place, removed, made again, or
// left) with contents of one length, so that only the descriptor's check can
// tell a replaced file from the one read before; the read through the
// manager must give what a plain read of the path gives.
TEST_F(ResourceManagerTest, OutsideFilesReadAgainAreReadAsThePathNamesThemNow)
{
    auto readThrough = [&](const std::string& file, std::string& out) {
        int32_t id = manager->OpenResource(External(file), -1);
        if (id == -1 || !manager->LockResource(id))
            return false;
        out = Data(*manager, id);
        manager->UnlockResource(id);
        auto r = manager->FindResource(id);
        r->UnloadBlock(r->GetWholeDataKey());
        return true;
    };
    auto plainRead = [](const std::string& file, std::string& out) {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return false;
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    };
    for (uint32_t seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        std::vector<std::string> files;
        for (int i = 0; i < 3; ++i) {
            files.push_back(dir / ("seeded" + std::to_string(seed) + "_" + std::to_string(i) + ".bin"));
            WriteFile(files.back(), std::string(36, char('a' + i)));
        }
        int step = 0;
        auto contents = [&] { return std::string(32, char('A' + step % 26)) + std::to_string(10000 + step).substr(1); };
        for (; step < 300; ++step) {
            const std::string& file = files[random() % files.size()];
            switch (random() % 5) {
            case 0: { // replaced: a new file renamed over the path
                const std::string made = file + ".new";
                WriteFile(made, contents());
                ASSERT_EQ(std::rename(made.c_str(), file.c_str()), 0);
                break;
            }
            case 1: // rewritten in place: the same file, new bytes
                if (std::FILE* f = std::fopen(file.c_str(), "r+b")) {
                    const std::string c = contents();
                    std::fwrite(c.data(), 1, c.size(), f);
                    std::fclose(f);
                }
                break;
            case 2:
                std::remove(file.c_str());
                break;
            case 3:
                if (!std::filesystem::exists(file))
                    WriteFile(file, contents());
                break;
            default:
                break;
            }
            std::string got, expected;
            const bool read = readThrough(file, got), exists = plainRead(file, expected);
            ASSERT_EQ(read, exists) << "seed " << seed << " step " << step;
            if (read)
                ASSERT_EQ(got, expected) << "seed " << seed << " step " << step;
        }
    }
    // Many files read in turn hold only a few descriptors between reads.
    auto descriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
    };
    const auto before = descriptors();
    for (int i = 0; i < 40; ++i) {
        const std::string file = dir / ("many" + std::to_string(i) + ".bin");
        WriteFile(file, std::to_string(i));
        std::string got;
        ASSERT_TRUE(readThrough(file, got));
        EXPECT_EQ(got, std::to_string(i));
    }
    EXPECT_LE(descriptors(), before + 8);
}

TEST_F(ResourceManagerTest, MissingOutsideFilesAskWhetherToLookAgain)
{
    std::string file = dir / "later.wav";
    app.retries = 1;
    EXPECT_EQ(manager->OpenResource(External(file), -1), -1);
    ASSERT_EQ(app.asked.size(), 2u);
    EXPECT_EQ(app.asked[0], file);
    EXPECT_EQ(manager->GetResourceCount(), 0);
    // Found on the second look.
    app.asked.clear();
    app.retries = 0;
    WriteFile(file, "RIFF");
    EXPECT_EQ(manager->OpenResource(External(file), -1), 2);
    EXPECT_TRUE(app.asked.empty());
}

TEST_F(ResourceManagerTest, AnExceptionWhileLoadingAnswersFalseAndLeavesTheResourceUnlocked)
{
    std::string file = dir / "throw.bin";
    WriteFile(file, "abc");
    int32_t id = manager->OpenResource(External(file), -1);
    ASSERT_NE(id, -1);
    EXPECT_FALSE(manager->LockResource(id));
    auto r = manager->FindResource(id);
    EXPECT_EQ(r->GetUseCount(), 0);
    EXPECT_FALSE(r->IsLoading());
    EXPECT_FALSE(r->IsInUse());
    EXPECT_EQ(manager->GetUsed(), 0u);
    // The resource's own lock passes the exception on.
    EXPECT_THROW(r->Lock(true), std::runtime_error);
    EXPECT_FALSE(r->IsLoading());
}

TEST_F(ResourceManagerTest, RemovalWhileAnotherHolderHasTheResource)
{
    int32_t id = manager->OpenResource(Internal(7), -1);
    auto held = manager->FindResource(id);
    ASSERT_TRUE(held->Lock(true));
    EXPECT_TRUE(manager->RemoveResource(id));
    EXPECT_EQ(manager->FindResource(id), nullptr);
    EXPECT_FALSE(manager->LockResource(id));
    // The holder's pointer still works; the memory goes with the last holder.
    uint8_t* data = nullptr;
    uint32_t size = 0;
    held->GetData(&data, &size);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "hello world");
    held->Unlock();
    held.reset();
    EXPECT_EQ(manager->GetUsed(), 0u);
}

TEST_F(ResourceManagerTest, ThreadsLockReadAndEvictAtOnce)
{
    // The smallest budget holds 64 of the 70 blocks: loads evict other threads' blocks.
    FixedMachine machine(0);
    machine.manager = manager.get();
    std::vector<int32_t> ids;
    for (int i = 0; i < 70; ++i)
        ids.push_back(manager->OpenResource(Internal(100 + i), -1));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            app.RegisterThread();
            for (int k = 0; k < 60; ++k) {
                int32_t id = ids[size_t((t * 17 + k * 5) % 70)];
                if (!manager->LockResource(id)) {
                    ++failures;
                    continue;
                }
                const uint8_t* data = nullptr;
                uint32_t size = 0;
                manager->GetResourceData(id, &data, &size);
                if (size != 65536 || data[0] != 0 || data[65535] != 0)
                    ++failures;
                manager->UnlockResource(id);
            }
            app.UnregisterThread();
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_LE(manager->GetUsed(), manager->GetBudget());
    for (int32_t id : ids)
        EXPECT_FALSE(manager->FindResource(id)->IsInUse());
}

TEST_F(ResourceManagerTest, RoomCountsTheFreeBudgetAndIdleLoadedResources)
{
    FixedMachine machine(6ull << 20);
    machine.manager = manager.get();
    manager->UpdateBudget();
    EXPECT_TRUE(manager->HasRoomFor(0x400000 - 1));
    EXPECT_FALSE(manager->HasRoomFor(0x400000));
    int32_t id = manager->OpenResource(Internal(8), -1);
    ASSERT_TRUE(manager->LockResource(id));
    // Locked: its bytes are not free.
    EXPECT_FALSE(manager->HasRoomFor(0x400000 - 1));
    manager->UnlockResource(id);
    EXPECT_TRUE(manager->HasRoomFor(0x400000 - 1));
}

TEST_F(ResourceManagerTest, ReadsThatEvictGetTheirOwnBytesWhicheverMemoryTheyTake)
{
    // Outside files of distinct seeded bytes read in turn under the smallest
    // budget (global memory) and under the heap's count cap: from the
    // budget's first eviction on, a read may take the memory an evicted
    // block of its size gave back, or other memory when the sizes differ.
    struct Case {
        const char* name;
        uint64_t machine;
        uint32_t size, every; // every other file is a byte longer when every is 2
        int files;
    } cases[] = {{"same large", 6ull << 20, 65536, 0, 80},
                 {"mixed large", 6ull << 20, 65536, 2, 80},
                 {"same small", 1ull << 40, 300, 0, 130},
                 {"mixed small", 1ull << 40, 300, 2, 130}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedMachine machine(c.machine);
        machine.manager = manager.get();
        const size_t globalBefore = RKSysGlobalCount();
        std::mt19937 rng(uint32_t(c.size + c.every));
        std::vector<std::string> contents;
        std::vector<int32_t> ids;
        for (int i = 0; i < c.files; ++i) {
            std::string bytes(c.size + (c.every && i % 2 ? 1 : 0), '\0');
            for (char& b : bytes)
                b = char(rng());
            std::string path = dir.Write(std::string(c.name) + std::to_string(i) + ".bin", bytes);
            contents.push_back(bytes);
            ids.push_back(manager->OpenResource(External(path), -1));
            ASSERT_NE(ids.back(), -1);
        }
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < c.files; ++i) {
                app.SetCurrentTime(uint32_t(100 + round * 1000 + i));
                ASSERT_TRUE(manager->LockResource(ids[size_t(i)])) << i;
                ASSERT_EQ(Data(*manager, ids[size_t(i)]), contents[size_t(i)]) << round << " " << i;
                manager->UnlockResource(ids[size_t(i)]);
                ASSERT_LE(manager->GetUsed(), manager->GetBudget());
                ASSERT_LE(manager->GetHeapCount(), PLXResourceManager::kHeapCap + 1);
            }
        }
        // What the counts say is held is what is loaded, and nothing more is.
        int32_t loaded = 0;
        uint64_t bytes = 0;
        for (int32_t id : ids) {
            auto r = manager->FindResource(id);
            if (r && r->GetBlockAt(0) && r->GetBlockAt(0)->IsLoaded()) {
                ++loaded;
                bytes += r->GetBlockAt(0)->GetSize();
            }
        }
        EXPECT_LT(loaded, c.files);
        EXPECT_EQ(manager->GetAllocationCount(), loaded);
        EXPECT_EQ(manager->GetUsed(), bytes);
        EXPECT_EQ(RKSysGlobalCount() - globalBefore, size_t(manager->GetGlobalCount()));
        for (int32_t id : ids)
            manager->RemoveResource(id);
        EXPECT_EQ(manager->GetAllocationCount(), 0);
        EXPECT_EQ(RKSysGlobalCount(), globalBefore);
    }
}

TEST_F(ResourceManagerTest, APartChangedOrCutShortWhileInUseIsReadAsItIsNow)
{
    // The part stays in use (the player's handle) while many reads go
    // through its pooled handles, then the file is rewritten in place and
    // cut short inside its last folder: each later read answers from the
    // file as it is then, and the cut one fails.
    auto bytesOf = [&](const std::string& text, const std::string& name) {
        std::string path = RKTestWritePublication(dir,
                                                  "container plain version 0x5000100\n"
                                                  "resource 7 chars \"" + text + "\"\n"
                                                  "repeat 20\n"
                                                  "  resource ${i + 100} zeros 65536\n"
                                                  "resource 9 zeros 70000 chars \"the end\"\n",
                                                  name);
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string first = bytesOf("first text", "v1.plx"), second = bytesOf("other text", "v2.plx");
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    const std::string live = dir.Write("live.plx", first);
    PLXCompiledFilePool livePool(External(live), &files);
    app.SetCompiledFile(&livePool);
    PLXResourceManager m(&app);
    app.manager = &m;
    PLXCompiledFile* held = livePool.Open(0, true);
    ASSERT_NE(held, nullptr);
    auto read = [&](int32_t number) {
        int32_t id = m.OpenResource(Internal(number), -1);
        std::string got = m.LockResource(id) ? Data(m, id) : "<failed>";
        m.UnlockResource(id);
        auto r = m.FindResource(id);
        r->UnloadBlock(r->GetWholeDataKey()); // the next read goes to the file
        return got;
    };
    for (int round = 0; round < 2; ++round)
        for (int32_t i = 0; i < 20; ++i)
            ASSERT_EQ(read(100 + i), std::string(65536, '\0'));
    EXPECT_EQ(read(7), "first text");
    std::ofstream(live, std::ios::binary | std::ios::trunc) << second;
    EXPECT_EQ(read(7), "other text");
    EXPECT_EQ(read(9).substr(70000), "the end");
    ASSERT_EQ(truncate(live.c_str(), off_t(second.size() - 3)), 0);
    EXPECT_EQ(read(9).substr(0, 8), "<failed>");
    EXPECT_EQ(read(7), "other text");
    ASSERT_EQ(truncate(live.c_str(), 200000), 0); // past the header, inside the folders
    EXPECT_EQ(read(9).substr(0, 8), "<failed>");
    EXPECT_EQ(read(103).substr(0, 8), "<failed>");
    EXPECT_EQ(read(7), "other text");
    livePool.Release(held, 0);
    held->Release();
    app.manager = manager.get();
    app.SetCompiledFile(pool.get());
}
