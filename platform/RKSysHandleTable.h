#pragma once
// 32-bit handles for pointers that must travel in 32-bit slots (window data,
// message words, item data). A handle is never 0 and is not handed out again
// while the table lives, so a stale handle finds nothing.
#include <cstdint>
#include <mutex>
#include <unordered_map>

class RKSysHandleTable {
public:
    RKSysHandleTable() = default;
    RKSysHandleTable(const RKSysHandleTable&) = delete;
    RKSysHandleTable& operator=(const RKSysHandleTable&) = delete;

    // The handle of a pointer (0 for null; 0 when 32 bits are used up).
    uint32_t Add(void* pointer);
    // Null for 0, an unknown or a removed handle.
    void* Get(uint32_t handle) const;
    bool Remove(uint32_t handle);
    size_t GetCount() const;

    // The process's table for window data.
    static RKSysHandleTable& Global();

private:
    mutable std::mutex m_lock;
    std::unordered_map<uint32_t, void*> m_entries;
    uint32_t m_next = 1;
};
