#pragma once
// The engine's parser that also compiles what it parsed, keeping the code of
// the last successful parse for the sessions made from it (which must not
// outlive it).
#include <cstdint>

#include "script/RKScriptJITCode.h"
#include "script/RKScriptParser.h"

class PLXScriptParser : public RKScriptParser {
public:
    // sourceName is what error reports show ("Event Condition", "Text Expr").
    explicit PLXScriptParser(const char* sourceName = nullptr);

    // The engine's parse, then the compilers' messages appended to report. A
    // failed parse keeps the earlier code.
    bool Parse(const char* text, RKString& report, int32_t length = -1) override;
    using RKScriptParser::Parse;
    // Parses the text after the expression notation has been turned into
    // script syntax.
    bool ParseExpression(const char* text, RKString& report);

    RKScriptJITCode* GetCode() const { return m_code.Get(); }

private:
    RKScriptJITCodePtr m_code;
};
