#pragma once
// The variables a publication or page uses, with their initial values, in
// file order.
#include <cstdint>
#include <list>

#include "PLXCommon/Actions/PLXExpressionValue.h"
#include "PLXCommon/Files/PLXFile.h"
#include "PLXCommon/Files/PLXString.h"
#include "PLXCommon/Objects/PLXNodeBlocks.h"

class PLXScriptGlobalObject;

class PLXVariablesUsedList {
public:
    struct Entry {
        PLXString name;
        PLXExpressionValue value;
        uint8_t retain = 0;
        uint8_t second = 0;
    };

    // Every page's record holds one.
    PLX_NODE_BLOCKS

    PLXVariablesUsedList() = default;
    PLXVariablesUsedList(const PLXVariablesUsedList& other) = default;
    PLXVariablesUsedList& operator=(const PLXVariablesUsedList& other) = default;

    void Clear() { m_entries.clear(); }
    // From the next anonymous record: a count, then per entry the name, the
    // value and, by version, the two flags. Damage ends the read keeping the
    // entries read so far.
    void ReadObject(PLXFile& file);
    // Defines each variable in the scope with its initial value (a null one
    // as a watched array); in retain mode entries with the retain flag keep
    // their current values.
    void ApplyToScope(PLXScriptGlobalObject* scope, bool retain) const;
    const std::list<Entry>& GetEntries() const { return m_entries; }
    int32_t GetCount() const { return int32_t(m_entries.size()); }

private:
    std::list<Entry> m_entries;
};
