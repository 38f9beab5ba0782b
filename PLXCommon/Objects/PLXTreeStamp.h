#pragma once
// A number that changes whenever an object tree may have changed shape:
// a child linked or unlinked anywhere, a current property record replaced,
// a page's master flag set. Walks that keep a flat copy of a tree (the
// publication's page list) compare it to know their copy is still good.
#include <atomic>
#include <cstdint>

class PLXTreeStamp {
public:
    static uint64_t Get() { return s_stamp.load(std::memory_order_relaxed); }
    static void Touch() { s_stamp.fetch_add(1, std::memory_order_relaxed); }

private:
    static std::atomic<uint64_t> s_stamp;
};
