#pragma once
// Big blocks of pages kept when given back, for the next block of the same
// size: pictures and window stores made again (each page, each start-up)
// write pages already in place instead of taking a fault on every one and
// unmapping them after.
#include <cstddef>
#include <cstdint>
#include <new>

// Blocks from this size on are pages of their own.
constexpr size_t kRKSysPageBlockFrom = size_t(256) * 1024;

// n bytes of pages: a kept block (its bytes as they were left) or fresh
// zeroed pages; null when none can be had. zeroed tells which.
uint8_t* RKSysTakePageBlock(size_t n, bool& zeroed);
// A block from RKSysTakePageBlock of the same n.
void RKSysGivePageBlock(uint8_t* p, size_t n);

// For containers of big pixel arrays: blocks from the size above come from
// the kept pages, smaller ones from the heap.
template <class T>
struct RKSysPageAllocator {
    using value_type = T;
    RKSysPageAllocator() = default;
    template <class U>
    RKSysPageAllocator(const RKSysPageAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        const size_t bytes = n * sizeof(T);
        if (bytes < kRKSysPageBlockFrom)
            return static_cast<T*>(::operator new(bytes));
        bool zeroed = false;
        if (uint8_t* p = RKSysTakePageBlock(bytes, zeroed))
            return reinterpret_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, size_t n) noexcept
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < kRKSysPageBlockFrom)
            ::operator delete(p);
        else
            RKSysGivePageBlock(reinterpret_cast<uint8_t*>(p), bytes);
    }
    template <class U>
    bool operator==(const RKSysPageAllocator<U>&) const noexcept
    {
        return true;
    }
};
