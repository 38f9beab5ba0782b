#pragma once
// Blocks a thread freed last, kept for its next allocations of the same kind
// without a lock (script objects and calls come and go all the time). Each
// kind is its own instantiation: its limit and the function that gives a
// block back for good.
#include <cstdint>

template <int32_t Limit, void (*GiveBack)(void*) noexcept>
class RKScriptIdleBlocks {
public:
    // A kept block, or null.
    static void* Take() noexcept
    {
        if (t_ended)
            return nullptr;
        List& list = t_list;
        return list.count > 0 ? list.blocks[--list.count] : nullptr;
    }
    // False when the block is not kept: the caller gives it back itself.
    static bool Keep(void* block) noexcept
    {
        if (t_ended)
            return false;
        List& list = t_list;
        if (list.count >= Limit)
            return false;
        list.blocks[list.count++] = block;
        return true;
    }

private:
    struct List {
        ~List()
        {
            t_ended = true;
            while (count > 0)
                GiveBack(blocks[--count]);
        }
        void* blocks[Limit];
        int32_t count = 0;
    };
    // Set when the thread's list has gone (blocks freed later are given back).
    static inline thread_local bool t_ended = false;
    static inline thread_local List t_list;
};
