#pragma once
// Maps integer handles to live script objects. Script values hold handles,
// never pointers, so a value that outlives its object finds no object. The
// table belongs to the application's standard object set; with no current
// application there is no table: registration then leaves handle 0 and every
// lookup finds nothing. Handles start at 1 and are not reused while the table
// lives (after 2^32 registrations the counter wraps, skipping 0 and every
// handle still in use).
#include <atomic>
#include <cstdint>

#include "script/RKScriptValue.h"

class RKScriptObject;
class RKScriptObjectTable;

class RKScriptObjectTable {
public:
    RKScriptObjectTable();
    // Drops the entries; the objects stay alive but lose their handles, so
    // they never remove themselves from a table that has gone.
    ~RKScriptObjectTable();
    RKScriptObjectTable(const RKScriptObjectTable&) = delete;
    RKScriptObjectTable& operator=(const RKScriptObjectTable&) = delete;

    // Stores the object under the next handle, writes the handle into the
    // object and answers it.
    RKScriptHandle Add(RKScriptObject* object);
    // Sets the object's handle to 0 and removes the entry; answers whether
    // the handle was present.
    bool Remove(RKScriptHandle handle);
    RKScriptObject* FromHandle(RKScriptHandle handle) const
    {
        const Slot* slot = FindSlot(handle);
        return slot ? slot->object : nullptr;
    }
    void AddRefHandle(RKScriptHandle handle) const;
    void ReleaseHandle(RKScriptHandle handle) const;

    int32_t GetCount() const { return m_count; }
    // Set whenever an entry is removed.
    bool HasChanged() const { return m_changed; }
    // Changes whenever an entry is removed, and no two tables share one: an
    // object found under a handle stays the one while the epoch is the same.
    uint64_t GetEpoch() const { return m_epoch; }
    void ClearChanged() { m_changed = false; }
    RKScriptHandle GetNextHandle() const { return m_nextHandle; }
    // Where the counter stands (tests reach the wrap-around with it).
    void SetNextHandle(RKScriptHandle handle) { m_nextHandle = handle; }

    // The table of the current application's standard object set, or null.
    // While a script runs (a RunScope lives on the thread), the table that
    // was current when the outermost run began: handles held by the running
    // script name objects of that table.
    static RKScriptObjectTable* Current()
    {
        RKScriptObjectTable* running = t_scriptRunningTable;
        return running ? running : OfCurrentApplication();
    }
    // CellObject while a script runs in the cell's table (null otherwise,
    // which CellObject then decides).
    static RKScriptObject* RunningCellObject(RKScriptHandle handle, const RKScriptObjectCell* cell)
    {
        if (!cell)
            return nullptr;
        RKScriptObjectTable* table = cell->table.load(std::memory_order_relaxed);
        if (!table || table != t_scriptRunningTable || cell->handle.load(std::memory_order_relaxed) != handle)
            return nullptr;
        return cell->object;
    }
    // The object a cell answers for under the current table when it is the
    // object registered there under the handle; else null (the table is
    // then to be asked).
    static RKScriptObject* CellObject(RKScriptHandle handle, const RKScriptObjectCell* cell)
    {
        if (!cell)
            return nullptr;
        RKScriptObjectTable* table = cell->table.load(std::memory_order_relaxed);
        if (!table || cell->handle.load(std::memory_order_relaxed) != handle)
            return nullptr;
        RKScriptObjectTable* running = t_scriptRunningTable;
        if (table == running)
            return cell->object;
        return running ? nullptr : CellObjectOutsideRuns(table, cell);
    }
    static RKScriptObjectTable* OfCurrentApplication();
    // Whether a script runs on this thread (a RunScope lives).
    static bool IsRunning() { return t_scriptRunningTable != nullptr; }

    class RunScope {
    public:
        RunScope();
        // With a table of one's own: handles released inside name its objects.
        explicit RunScope(RKScriptObjectTable* table);
        ~RunScope();
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;

    private:
        bool m_outermost;
    };

private:
    struct Slot {
        RKScriptHandle handle; // 0: free (a removal frees its slot)
        RKScriptObject* object;
    };
    // Handles are given out in order: four in a row share a run of slots (a
    // cache line), and the runs are spread over the table.
    static uint32_t Hash(RKScriptHandle handle) { return ((handle >> 2) * 2654435761u) << 2 | (handle & 3); }
    // The slot of a live object's handle, or null.
    Slot* FindSlot(RKScriptHandle handle) const
    {
        if (!m_capacity || !handle)
            return nullptr;
        const uint32_t mask = m_capacity - 1;
        for (uint32_t i = Hash(handle) & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.handle == handle)
                return slot.object ? &slot : nullptr;
            if (slot.handle == 0)
                return nullptr;
        }
    }
    void Rehash(uint32_t capacity);
    static uint64_t NewEpoch();
    // CellObject while no script runs (the application's table is current).
    [[gnu::noinline]] static RKScriptObject* CellObjectOutsideRuns(RKScriptObjectTable* table,
                                                                  const RKScriptObjectCell* cell);


    Slot* m_slots = nullptr;
    uint32_t m_capacity = 0; // a power of two
    uint32_t m_used = 0;     // slots holding a handle
    int32_t m_count = 0;
    RKScriptHandle m_nextHandle = 1;
    bool m_changed = false;
    uint64_t m_epoch = NewEpoch();
};
