#pragma once
// Where in a script's source something is: the name of the text (a file,
// an object, "Eval Code"), the line and the column; line -1 means unknown.
#include <cstdint>

#include "rklib2/RKUtil2/RKString.h"

class RKScriptSourcePosition {
public:
    RKScriptSourcePosition() = default;
    RKScriptSourcePosition(const char* sourceName, int32_t line, int32_t column = -1)
        : m_sourceName(sourceName), m_line(line), m_column(column)
    {
    }

    void Assign(const RKScriptSourcePosition& other);
    bool IsUnknown() const { return m_line == -1; }

    const RKString& GetSourceName() const { return m_sourceName; }
    int32_t GetLine() const { return m_line; }
    int32_t GetColumn() const { return m_column; }
    void SetSourceName(const char* name) { m_sourceName = name; }
    void SetLine(int32_t line) { m_line = line; }
    void SetColumn(int32_t column) { m_column = column; }

private:
    RKString m_sourceName;
    int32_t m_line = -1;
    int32_t m_column = -1;
};
