#include "script/RKScriptParser.h"

#include <new>

#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptStatementList.h"

RKScriptParser::RKScriptParser(const char* sourceName)
    : RKYACCParser(RKScriptGrammarTables()), m_sourceName(sourceName)
{
    m_lexer = &m_scriptLexer;
    m_scriptLexer.Connect(&m_lookaheadValue, this);
}

RKScriptParser::~RKScriptParser()
{
    DiscardAll();
    delete m_statements;
    m_statements = nullptr;
    while (!m_functions.IsEmpty())
        m_functions.RemoveHead()->Release();
}

void RKScriptParser::OnSyntaxError()
{
}

bool RKScriptParser::Parse(const char* text, int32_t length)
{
    RKString report;
    return Parse(text, report, length);
}

bool RKScriptParser::Parse(const char* text, RKString& report, int32_t length)
{
    struct CurrentParser {
        RKScriptParser* previous;
        explicit CurrentParser(RKScriptParser* parser) : previous(RKScriptGetCurrentParser())
        {
            RKScriptSetCurrentParser(parser);
        }
        ~CurrentParser() { RKScriptSetCurrentParser(previous); }
    } current(this);

    int32_t statementCount = m_statements ? m_statements->GetCount() : 0;
    int32_t functionCount = m_functions.GetCount();
    m_scriptLexer.SetInput(text, length);
    report.Empty();
    ResetReport();
    int32_t result = 1;
    try {
        result = RunEngine();
    } catch (...) {
        // Out of memory or any other failure: nothing half-built survives.
        DiscardAll();
        result = 1;
    }
    if (result != 0) {
        try {
            RollBack(statementCount, functionCount);
        } catch (...) {
        }
    }
    report = GetReportText();
    return result == 0;
}

void RKScriptParser::RollBack(int32_t statementCount, int32_t functionCount)
{
    if (m_statements) {
        if (statementCount == 0) {
            delete m_statements;
            m_statements = nullptr;
        } else {
            m_statements->Truncate(statementCount);
        }
    }
    while (m_functions.GetCount() > functionCount)
        m_functions.RemoveTail()->Release();
}

void RKScriptParser::AddStatement(RKScriptStatement* statement)
{
    if (!m_statements)
        m_statements = new RKScriptStatementList(statement);
    else
        m_statements->Append(statement);
}

void RKScriptParser::AddFunction(RKScriptFunctionDefinition* definition)
{
    m_functions.AddTail(definition);
}

void RKScriptParser::SemicolonCheck()
{
    if (HasLookahead()) {
        int32_t token = GetLookahead();
        if (token == RKScriptTokenSemicolon)
            return;
        if (token == RKScriptTokenCloseBrace || m_scriptLexer.NewlineBefore()) {
            m_scriptLexer.PushBackToken(token);
            SetLookahead(RKScriptTokenSemicolon);
        }
        return;
    }
    int32_t token = m_scriptLexer.PeekToken();
    if (token == RKScriptTokenSemicolon)
        return;
    if (token == RKScriptTokenCloseBrace || m_scriptLexer.NewlineBefore())
        m_scriptLexer.PushBackToken(RKScriptTokenSemicolon);
}

bool RKScriptParser::TokenHasValue(int32_t token) const
{
    return token == RKScriptTokenIdentifier || token == RKScriptTokenLiteral;
}

bool RKScriptParser::AcceptReduction(RKYACCValue result)
{
    if (result && result->GetDepth() > kMaxTreeDepth) {
        Report("script nested too deeply", 0);
        return false;
    }
    return true;
}

void RKScriptGrammarDiscard(RKYACCValue value)
{
    if (!value)
        return;
    if (auto* definition = dynamic_cast<RKScriptFunctionDefinition*>(value))
        definition->Release();
    else
        delete value;
}
