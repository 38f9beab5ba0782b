#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKMiniHeap.h"
#include "rklib2/RKUtil2/RKMiniHeapManager.h"

namespace {

struct HeapFixture : ::testing::Test {
    RKMiniHeap* heap = new RKMiniHeap(16, 100);
    ~HeapFixture() override { heap->Release(); }
};

TEST_F(HeapFixture, OneHundredBlocksPerChunk)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i)
        blocks.push_back(heap->Allocate(16));
    EXPECT_EQ(heap->GetChunkCount(), 1);
    for (int i = 1; i < 100; ++i)
        EXPECT_EQ(static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]), 16) << "carved in order";
    void* next = heap->Allocate(16);
    EXPECT_EQ(heap->GetChunkCount(), 2) << "the 101st block comes from a second chunk";
    EXPECT_TRUE(heap->Owns(next));
    std::set<void*> distinct(blocks.begin(), blocks.end());
    distinct.insert(next);
    EXPECT_EQ(distinct.size(), 101u);
}

TEST_F(HeapFixture, FreedBlocksComeBackLastFreedFirst)
{
    void* a = heap->Allocate(16);
    void* b = heap->Allocate(16);
    heap->Free(a);
    heap->Free(b);
    EXPECT_EQ(heap->Allocate(16), b);
    EXPECT_EQ(heap->Allocate(16), a);
    EXPECT_EQ(heap->GetChunkCount(), 1);
}

TEST_F(HeapFixture, FreeStackCrossesSegmentsBothWays)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 250; ++i)
        blocks.push_back(heap->Allocate(16));
    for (void* p : blocks)
        heap->Free(p); // 250 pointers: three segments
    for (int i = 249; i >= 0; --i)
        ASSERT_EQ(heap->Allocate(16), blocks[i]) << i;
    // Segments are kept and reused: free and allocate 101 again.
    for (int i = 0; i < 101; ++i)
        heap->Free(blocks[i]);
    for (int i = 100; i >= 0; --i)
        ASSERT_EQ(heap->Allocate(16), blocks[i]);
    EXPECT_EQ(heap->GetChunkCount(), 3);
}

TEST(MiniHeap, BlocksAreAlignedForAnyObjectAndOversizeIsRefused)
{
    RKMiniHeap* heap = new RKMiniHeap(108, 100);
    void* a = heap->Allocate(108);
    void* b = heap->Allocate(100);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignof(std::max_align_t), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(std::max_align_t), 0u);
    EXPECT_GE(static_cast<char*>(b) - static_cast<char*>(a), 108);
    try {
        heap->Allocate(109);
        ADD_FAILURE() << "oversize request served";
    } catch (RKAssertException* e) {
        delete e;
    }
    heap->Free(a);
    heap->Free(b);
    heap->Free(nullptr);
    heap->Release();
}

TEST(MiniHeap, ThreadsShareAHeap)
{
    RKMiniHeap* heap = new RKMiniHeap(32, 100);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([heap, t] {
            std::vector<uint32_t*> mine;
            for (int round = 0; round < 50; ++round) {
                for (int i = 0; i < 40; ++i) {
                    auto* p = static_cast<uint32_t*>(heap->Allocate(32));
                    for (int k = 0; k < 8; ++k)
                        p[k] = static_cast<uint32_t>(t * 1000 + i);
                    mine.push_back(p);
                }
                for (size_t i = 0; i < mine.size(); ++i)
                    for (int k = 0; k < 8; ++k)
                        ASSERT_EQ(mine[i][k], static_cast<uint32_t>(t * 1000 + static_cast<int>(i)))
                            << "a block was handed to two threads";
                for (uint32_t* p : mine)
                    heap->Free(p);
                mine.clear();
            }
        });
    }
    for (auto& th : threads)
        th.join();
    heap->Release();
}

TEST(MiniHeapManager, OneHeapPerPair)
{
    RKMiniHeapManager* manager = new RKMiniHeapManager;
    RKMiniHeap* a = manager->GetHeap(8, 100);
    EXPECT_EQ(manager->GetHeap(8, 100), a);
    RKMiniHeap* b = manager->GetHeap(8, 50);
    EXPECT_NE(b, a) << "another blocks-per-chunk gives another heap";
    EXPECT_NE(manager->GetHeap(148, 100), a);
    EXPECT_EQ(manager->GetHeapCount(), 3);

    // A user keeps its heap alive past the manager.
    a->AddRef();
    manager->Release();
    void* p = a->Allocate(8);
    a->Free(p);
    EXPECT_EQ(a->Release(), 0);
}

TEST(MiniHeapManager, CreatorAndObtain)
{
    RKInterfacePtr<IRKUnknown> unknown;
    unknown.Attach(RKCreateMiniHeapManager(nullptr));
    ASSERT_TRUE(unknown.IsValid());
    EXPECT_NE(dynamic_cast<RKMiniHeapManager*>(unknown.Get()), nullptr);

    RKMiniHeap* h1 = RKMiniHeapManager::ObtainHeap(24, 100);
    RKMiniHeap* h2 = RKMiniHeapManager::ObtainHeap(24, 100);
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(dynamic_cast<RKMiniHeapManager*>(unknown.Get())->GetHeap(24, 100), h1)
        << "the created manager is the one the heap users share";
    EXPECT_EQ(h1->GetBlockSize(), 24u);
    h1->Release();
    h2->Release();
}

} // namespace
