#pragma once
// The catalogue of a data source: its tables in the driver's order, each
// with its columns, their kinds and the columns that identify a row, walked
// with a table cursor and a column cursor. Names compare exactly.
#include <cstdint>
#include <memory>
#include <vector>

#include "rklib2/RKUtil2/RKString.h"

struct RKDatabaseTableColumn {
    RKString name;
    int32_t kind = 2; // the record set's column kinds: 0 integer ... 5 time
    bool key = false;
};

struct RKDatabaseTable {
    RKString name;
    int32_t keyCount = 0;
    std::vector<std::unique_ptr<RKDatabaseTableColumn>> columns;
};

class RKDatabaseTables {
public:
    RKDatabaseTables() = default;
    ~RKDatabaseTables() { RemoveAll(); }
    RKDatabaseTables(const RKDatabaseTables&) = delete;
    RKDatabaseTables& operator=(const RKDatabaseTables&) = delete;

    // Keeps both cursors where they are: readers begin every walk anew.
    void RemoveAll() { m_tables.clear(); }
    void AddTable(const char* name);
    void AddColumn(const char* table, const char* column, int32_t kind);
    void MarkKeyColumn(const char* table, const char* column);

    void BeginTableIteration() { m_tableIndex = -1; }
    bool GetNextTable(RKString& name);
    void BeginColumnIteration() { m_columnIndex = -1; }
    bool GetNextColumn(RKString& name, uint8_t& key);

    // 2 (text) when no table of that name has the column.
    int32_t GetColumnKind(const char* table, const char* column) const;
    bool HasKeyColumns(const char* table) const;

    int32_t GetTableCount() const { return int32_t(m_tables.size()); }

private:
    RKDatabaseTable* FindTable(const char* name) const;

    std::vector<std::unique_ptr<RKDatabaseTable>> m_tables;
    int32_t m_tableIndex = -1;
    int32_t m_columnIndex = -1;
};
