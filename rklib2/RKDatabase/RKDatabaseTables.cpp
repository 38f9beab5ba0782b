#include "rklib2/RKDatabase/RKDatabaseTables.h"

void RKDatabaseTables::AddTable(const char* name)
{
    auto table = std::make_unique<RKDatabaseTable>();
    table->name = name;
    m_tables.push_back(std::move(table));
}

RKDatabaseTable* RKDatabaseTables::FindTable(const char* name) const
{
    for (const auto& table : m_tables)
        if (table->name == name)
            return table.get();
    return nullptr;
}

void RKDatabaseTables::AddColumn(const char* table, const char* column, int32_t kind)
{
    RKDatabaseTable* found = FindTable(table);
    if (!found)
        return;
    auto entry = std::make_unique<RKDatabaseTableColumn>();
    entry->name = column;
    entry->kind = kind;
    found->columns.push_back(std::move(entry));
}

void RKDatabaseTables::MarkKeyColumn(const char* table, const char* column)
{
    RKDatabaseTable* found = FindTable(table);
    if (!found)
        return;
    for (auto& entry : found->columns) {
        if (entry->name == column) {
            entry->key = true;
            ++found->keyCount;
            return;
        }
    }
}

bool RKDatabaseTables::GetNextTable(RKString& name)
{
    name.Empty();
    if (m_tableIndex < GetTableCount())
        ++m_tableIndex;
    m_columnIndex = -1;
    if (m_tableIndex >= GetTableCount())
        return false;
    name = m_tables[size_t(m_tableIndex)]->name;
    return true;
}

bool RKDatabaseTables::GetNextColumn(RKString& name, uint8_t& key)
{
    name.Empty();
    if (m_tableIndex < 0 || m_tableIndex >= GetTableCount())
        return false;
    const RKDatabaseTable& table = *m_tables[size_t(m_tableIndex)];
    if (m_columnIndex < int32_t(table.columns.size()))
        ++m_columnIndex;
    if (m_columnIndex >= int32_t(table.columns.size()))
        return false;
    const RKDatabaseTableColumn& column = *table.columns[size_t(m_columnIndex)];
    name = column.name;
    key = column.key ? 1 : 0;
    return true;
}

int32_t RKDatabaseTables::GetColumnKind(const char* table, const char* column) const
{
    for (const auto& entry : m_tables) {
        if (!(entry->name == table))
            continue;
        for (const auto& c : entry->columns)
            if (c->name == column)
                return c->kind;
    }
    return 2;
}

bool RKDatabaseTables::HasKeyColumns(const char* table) const
{
    RKDatabaseTable* found = FindTable(table);
    return found && found->keyCount > 0;
}
