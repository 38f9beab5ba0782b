#pragma once
// Memory for tree nodes and their property records. A tree is read, freed
// and read again at every open and page change: each thread keeps the
// blocks it freed in lists by size and hands them out again, so a node
// costs a list step instead of the general allocator's bin work (and its
// merging of small blocks the previous tree freed). What a thread keeps is
// bounded; past the bound blocks go back to the general allocator, and a
// thread's blocks go back when it ends.
#include <cstddef>
#include <cstdint>
#include <new>

namespace PLXNodeBlocks {

// Every block taken may also go back through ::operator delete.
// Blocks of up to this many bytes are kept; larger ones are the general
// allocator's.
inline constexpr size_t kLargestKept = 4096;
// Block sizes are rounded up to a multiple of this.
inline constexpr size_t kGrain = 32;
// The bytes a thread keeps at most.
inline constexpr size_t kKeptBytes = size_t(32) << 20;

void* Take(size_t size);
// As Take; null when no memory is left.
void* TakeOrNull(size_t size) noexcept;
void Give(void* block, size_t size) noexcept;

// This thread's kept blocks and bytes (tests).
size_t KeptBytes() noexcept;
size_t KeptBlocks(size_t size) noexcept;
// Gives this thread's kept blocks back to the general allocator.
void Trim() noexcept;

} // namespace PLXNodeBlocks

// The same blocks for the small arrays every node carries (a page's list of
// instances, a node's property sets).
template <class T>
struct PLXNodeBlockAllocator {
    using value_type = T;
    PLXNodeBlockAllocator() = default;
    template <class U>
    PLXNodeBlockAllocator(const PLXNodeBlockAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(PLXNodeBlocks::Take(n * sizeof(T)));
    }
    void deallocate(T* block, size_t n) noexcept { PLXNodeBlocks::Give(block, n * sizeof(T)); }
    template <class U>
    bool operator==(const PLXNodeBlockAllocator<U>&) const noexcept
    {
        return true;
    }
};

// The class operators of a node kind: in the class's public part.
#define PLX_NODE_BLOCKS                                                                                       \
    static void* operator new(size_t size) { return PLXNodeBlocks::Take(size); }                              \
    static void operator delete(void* block, size_t size) noexcept { PLXNodeBlocks::Give(block, size); }      \
    static void* operator new(size_t size, std::align_val_t align) { return ::operator new(size, align); }    \
    static void operator delete(void* block, size_t size, std::align_val_t align) noexcept                    \
    {                                                                                                         \
        (void)size;                                                                                           \
        ::operator delete(block, align);                                                                      \
    }                                                                                                         \
    static void* operator new(size_t size, const std::nothrow_t&) noexcept                                    \
    {                                                                                                         \
        return PLXNodeBlocks::TakeOrNull(size);                                                               \
    }                                                                                                         \
    static void operator delete(void* block, const std::nothrow_t&) noexcept { ::operator delete(block); }    \
    static void* operator new(size_t, void* at) noexcept { return at; }                                       \
    static void operator delete(void*, void*) noexcept {}
