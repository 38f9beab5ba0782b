#pragma once
// Big blocks of pages kept when given back, for the next block of the same
// size: pictures and window stores made again (each page, each start-up)
// write pages already in place instead of taking a fault on every one and
// unmapping them after.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Blocks from this size on are pages of their own.
constexpr size_t kRKSysPageBlockFrom = size_t(256) * 1024;

// n bytes of pages: a kept block (its bytes as they were left) or fresh
// zeroed pages; null when none can be had. zeroed tells which.
uint8_t* RKSysTakePageBlock(size_t n, bool& zeroed);
// A block from RKSysTakePageBlock of the same n.
void RKSysGivePageBlock(uint8_t* p, size_t n);
// The same from a second set of kept blocks, those of RKSysTakeBytes.
uint8_t* RKSysTakeBytesBlock(size_t n, bool& zeroed);
void RKSysGiveBytesBlock(uint8_t* p, size_t n);
// And from a third, for RKSysTakeBytes' medium blocks, so that many of them
// never push out the big ones.
uint8_t* RKSysTakeMediumBlock(size_t n, bool& zeroed);
void RKSysGiveMediumBlock(uint8_t* p, size_t n);

// From this size on RKSysTakeBytes' blocks are pages of their own too: a
// picture of this size given back to the heap and taken again moves the
// heap's top past its trim mark, so every load would give its pages back
// and fault them in again.
constexpr size_t kRKSysMediumBlockFrom = size_t(32) * 1024;

// Big blocks start this far into their pages, where the heap puts them: a
// system read or a copy from page-aligned bytes to a destination a little
// past a page start runs several times slower on some processors.
constexpr size_t kRKSysTakenBytesOffset = 16;

// n bytes (at least one), zeroed when asked: big blocks from kept pages of
// their own, smaller ones from the heap; null when none can be had.
inline uint8_t* RKSysTakeBytes(size_t n, bool zero)
{
    if (n < kRKSysMediumBlockFrom)
        return static_cast<uint8_t*>(zero ? std::calloc(n ? n : 1, 1) : std::malloc(n ? n : 1));
    bool zeroed = false;
    uint8_t* p = n < kRKSysPageBlockFrom ? RKSysTakeMediumBlock(n + kRKSysTakenBytesOffset, zeroed)
                                         : RKSysTakeBytesBlock(n + kRKSysTakenBytesOffset, zeroed);
    if (!p)
        return nullptr;
    p += kRKSysTakenBytesOffset;
    if (zero && !zeroed)
        std::memset(p, 0, n);
    return p;
}
// Bytes from RKSysTakeBytes of the same n.
inline void RKSysGiveBytes(uint8_t* p, size_t n)
{
    if (n < kRKSysMediumBlockFrom)
        std::free(p);
    else if (p && n < kRKSysPageBlockFrom)
        RKSysGiveMediumBlock(p - kRKSysTakenBytesOffset, n + kRKSysTakenBytesOffset);
    else if (p)
        RKSysGiveBytesBlock(p - kRKSysTakenBytesOffset, n + kRKSysTakenBytesOffset);
}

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
    // An element made without a value is left as the memory holds it
    // (resize of pixels about to be written whole costs no pass over them).
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const RKSysPageAllocator<U>&) const noexcept
    {
        return true;
    }
};
