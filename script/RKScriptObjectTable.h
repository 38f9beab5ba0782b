#pragma once
// Maps integer handles to live script objects. Script values hold handles,
// never pointers, so a value that outlives its object finds no object. The
// table belongs to the application's standard object set; with no current
// application there is no table: registration then leaves handle 0 and every
// lookup finds nothing. Handles start at 1 and are not reused while the table
// lives (after 2^32 registrations the counter wraps, skipping 0 and every
// handle still in use).
#include <cstdint>

#include "script/RKScriptValue.h"

class RKScriptObject;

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
    RKScriptObject* FromHandle(RKScriptHandle handle) const;
    void AddRefHandle(RKScriptHandle handle) const;
    void ReleaseHandle(RKScriptHandle handle) const;

    int32_t GetCount() const { return m_count; }
    // Set whenever an entry is removed.
    bool HasChanged() const { return m_changed; }
    void ClearChanged() { m_changed = false; }
    RKScriptHandle GetNextHandle() const { return m_nextHandle; }
    // Where the counter stands (tests reach the wrap-around with it).
    void SetNextHandle(RKScriptHandle handle) { m_nextHandle = handle; }

    // The table of the current application's standard object set, or null.
    static RKScriptObjectTable* Current();

private:
    struct Slot {
        RKScriptHandle handle; // 0: never used
        RKScriptObject* object; // null with a handle: removed
    };
    static uint32_t Hash(RKScriptHandle handle) { return handle * 2654435761u; }
    Slot* FindSlot(RKScriptHandle handle) const;
    void Rehash(uint32_t capacity);

    Slot* m_slots = nullptr;
    uint32_t m_capacity = 0; // a power of two
    uint32_t m_used = 0;     // slots holding a handle, removed ones included
    int32_t m_count = 0;
    RKScriptHandle m_nextHandle = 1;
    bool m_changed = false;
};
