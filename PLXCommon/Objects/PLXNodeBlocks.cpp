#include "PLXCommon/Objects/PLXNodeBlocks.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define PLX_NODE_BLOCKS_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLX_NODE_BLOCKS_POISON 1
#endif
#endif
#ifdef PLX_NODE_BLOCKS_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr size_t kNodeClasses = PLXNodeBlocks::kLargestKept / PLXNodeBlocks::kGrain;

struct KeptBlock {
    KeptBlock* next;
};

// Plain data, so it stays usable while the thread's destructors run: a
// node freed after the keeper has gone goes straight back.
// First in, first out: a tree freed node by node and read again in the same
// order gets the blocks it had, laid out as before.
struct NodeLists {
    KeptBlock* heads[kNodeClasses];
    KeptBlock* tails[kNodeClasses];
    size_t counts[kNodeClasses];
    size_t bytes;
    bool closed;
    bool keeperMade;
};
constinit thread_local NodeLists t_nodeLists{};

size_t NodeClassOf(size_t size)
{
    return size ? (size - 1) / PLXNodeBlocks::kGrain : 0;
}

// A kept block is poisoned but for its link while it waits, so a use after
// its node was deleted is still caught in checked builds.
void Unpoison(void* block, size_t bytes)
{
#ifdef PLX_NODE_BLOCKS_POISON
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
#else
    (void)block;
    (void)bytes;
#endif
}

void PoisonAfterLink(void* block, size_t bytes)
{
#ifdef PLX_NODE_BLOCKS_POISON
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + sizeof(KeptBlock), bytes - sizeof(KeptBlock));
#else
    (void)block;
    (void)bytes;
#endif
}

void FreeAll(NodeLists& lists) noexcept
{
    for (size_t c = 0; c < kNodeClasses; ++c) {
        const size_t bytes = (c + 1) * PLXNodeBlocks::kGrain;
        while (KeptBlock* b = lists.heads[c]) {
            lists.heads[c] = b->next;
            Unpoison(b, bytes);
            ::operator delete(static_cast<void*>(b));
        }
        lists.tails[c] = nullptr;
        lists.counts[c] = 0;
    }
    lists.bytes = 0;
}

// Made on a thread's first kept block; gives the blocks back as the thread ends.
struct NodeListsKeeper {
    ~NodeListsKeeper()
    {
        NodeLists& lists = t_nodeLists;
        lists.closed = true;
        FreeAll(lists);
    }
};

void MakeKeeper(NodeLists& lists)
{
    thread_local NodeListsKeeper keeper;
    (void)keeper;
    lists.keeperMade = true;
}

} // namespace

void* PLXNodeBlocks::Take(size_t size)
{
    if (size > kLargestKept)
        return ::operator new(size);
    NodeLists& lists = t_nodeLists;
    const size_t c = NodeClassOf(size);
    const size_t bytes = (c + 1) * kGrain;
    if (KeptBlock* b = lists.heads[c]) {
        Unpoison(b, bytes);
        KeptBlock* next = b->next;
        lists.heads[c] = next;
        if (!next)
            lists.tails[c] = nullptr;
        else
            // The next node of this size is a whole node's reading away: its
            // link (and first fields) arrive meanwhile instead of stalling
            // that Take.
            __builtin_prefetch(next, 1);
        --lists.counts[c];
        lists.bytes -= bytes;
        return b;
    }
    // Every block of a class is of the class's full size, so any node of the
    // class can use it later.
    return ::operator new(bytes);
}

void* PLXNodeBlocks::TakeOrNull(size_t size) noexcept
{
    try {
        return Take(size);
    } catch (...) {
        return nullptr;
    }
}

void PLXNodeBlocks::Give(void* block, size_t size) noexcept
{
    if (!block)
        return;
    NodeLists& lists = t_nodeLists;
    const size_t c = NodeClassOf(size);
    const size_t bytes = (c + 1) * kGrain;
    if (size > kLargestKept || lists.closed || lists.bytes + bytes > kKeptBytes) {
        ::operator delete(block);
        return;
    }
    if (!lists.keeperMade)
        MakeKeeper(lists);
    auto* b = static_cast<KeptBlock*>(block);
    b->next = nullptr;
    if (KeptBlock* tail = lists.tails[c])
        tail->next = b;
    else
        lists.heads[c] = b;
    lists.tails[c] = b;
    ++lists.counts[c];
    lists.bytes += bytes;
    PoisonAfterLink(b, bytes);
}

size_t PLXNodeBlocks::KeptBytes() noexcept
{
    return t_nodeLists.bytes;
}

size_t PLXNodeBlocks::KeptBlocks(size_t size) noexcept
{
    return size > kLargestKept ? 0 : t_nodeLists.counts[NodeClassOf(size)];
}

void PLXNodeBlocks::Trim() noexcept
{
    FreeAll(t_nodeLists);
}
