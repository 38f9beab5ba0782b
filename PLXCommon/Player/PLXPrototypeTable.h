#pragma once
// The player's shared script objects: the prototype of each kind of
// script-visible object (indices 0 to 26), made once through the first
// object that asks and then shared, and the script "Database" constructor
// (entry 27). The table owns its entries.
#include <cstdint>

class PLXScriptEventHandler;
class RKDatabaseManager;
class RKScriptObject;

class PLXPrototypeTable {
public:
    static constexpr int32_t kPrototypes = 27;
    static constexpr int32_t kDatabaseEntry = 27;

    PLXPrototypeTable() = default;
    ~PLXPrototypeTable();
    PLXPrototypeTable(const PLXPrototypeTable&) = delete;
    PLXPrototypeTable& operator=(const PLXPrototypeTable&) = delete;

    // Null for an index outside 0 to 26 or when the asking object makes none.
    RKScriptObject* GetPrototype(int32_t index, PLXScriptEventHandler* object);
    RKScriptObject* CreatePrototype(int32_t index, PLXScriptEventHandler* object);
    // Made on the first request over the application's database manager;
    // null without one.
    RKScriptObject* GetDatabaseConstructor(RKDatabaseManager* manager);
    bool HasEntry(int32_t index) const { return index >= 0 && index <= kDatabaseEntry && m_entries[index]; }

private:
    RKScriptObject* m_entries[kDatabaseEntry + 1] = {};
};
