#pragma once
// Longest-match scanner base: the input text and the read position, the
// line count, the start condition and the connection to the parser that
// drives it (the slot where a token's value goes). The rules and their
// actions belong to the derived lexer.
//
// Lines count every "\n" consumed; "\r" does not count, so "\r\n" counts
// once. Text read ahead to find the longest match and then given back is not
// counted. The line number and the start condition carry over from one
// SetInput to the next.
#include <cstdint>

class RKYACCParser;
class RKScriptTreeElement;

class RKLEXAnalyser {
public:
    // Start conditions.
    enum : int32_t { ConditionNormal = 0, ConditionBlockComment = 2, ConditionLineComment = 4 };

    RKLEXAnalyser() = default;
    virtual ~RKLEXAnalyser() = default;
    RKLEXAnalyser(const RKLEXAnalyser&) = delete;
    RKLEXAnalyser& operator=(const RKLEXAnalyser&) = delete;

    virtual RKYACCParser* GetParser();
    // The next token code; 0 at the end of input.
    virtual int32_t NextToken() = 0;
    // The text to read; length -1 measures it up to its NUL. Rewinds the
    // read position, keeps the line number and the start condition.
    virtual void SetInput(const char* text, int32_t length);
    virtual int32_t GetLine() const { return m_line; }

    // The parser gives the slot of its lookahead value and itself.
    void Connect(RKScriptTreeElement** valueSlot, RKYACCParser* parser)
    {
        m_valueSlot = valueSlot;
        m_parser = parser;
    }

protected:
    bool AtEnd() const { return m_offset >= m_length; }
    // The byte at offset from the read position, -1 past the end.
    int Peek(int32_t ahead = 0) const
    {
        int64_t i = static_cast<int64_t>(m_offset) + ahead;
        return i < m_length ? static_cast<unsigned char>(m_text[i]) : -1;
    }
    // Consumes count bytes, counting the line feeds among them.
    void Advance(int32_t count);
    const char* GetText() const { return m_text; }
    int32_t GetOffset() const { return m_offset; }
    int32_t GetTextLength() const { return m_length; }

    RKScriptTreeElement** m_valueSlot = nullptr;
    RKYACCParser* m_parser = nullptr;
    int32_t m_condition = ConditionNormal;

private:
    const char* m_text = "";
    int32_t m_offset = 0;
    int32_t m_length = 0;
    int32_t m_line = 1;
};
