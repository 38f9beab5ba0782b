#pragma once
// The script parser: owns its lexer and builds the syntax tree with the
// grammar's actions. Top-level statements go into one statement list and
// top-level function declarations into a list of reference-counted
// definitions, which function objects keep alive after the parser is gone.
//
// A parse that the grammar cannot recover from, that meets an exception
// (running out of memory included) or that nests deeper than the walkers of
// the tree can follow fails: Parse answers false and nothing of that parse is
// left in the lists. Syntax errors inside complete statements are recovered:
// the statement becomes an empty statement block and parsing goes on.
#include <cstdint>

#include "rklib2/RKUtil2/RKList.h"
#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptLexer.h"
#include "script/RKYACCParser.h"

class RKScriptStatement;
class RKScriptStatementList;
class RKScriptFunctionDefinition;

class RKScriptParser : public RKYACCParser {
public:
    // The source name (for example "Eval Code") is stamped on every node.
    explicit RKScriptParser(const char* sourceName = nullptr);
    ~RKScriptParser() override;

    // Syntax errors are not reported.
    void OnSyntaxError() override;
    // Parses the text (length -1: up to its NUL); the report text receives
    // what the parse reported. True unless the parse failed.
    virtual bool Parse(const char* text, RKString& report, int32_t length = -1);
    bool Parse(const char* text, int32_t length = -1);

    // Owned by the parser; null until a top-level statement was parsed.
    RKScriptStatementList* GetStatementList() const { return m_statements; }
    // In source order; the parser holds one reference on each.
    RKList<RKScriptFunctionDefinition*>& GetFunctionDefinitions() { return m_functions; }
    const RKString& GetSourceName() const { return m_sourceName; }
    RKScriptLexer& GetLexer() { return m_scriptLexer; }

    // Called by the grammar's actions; they take ownership only when they
    // return normally.
    void AddStatement(RKScriptStatement* statement);
    void AddFunction(RKScriptFunctionDefinition* definition);
    // The empty rule before the ";" of var, expression, continue, break and
    // return statements: a ";" is inserted before a "}" and before a token
    // on a new line (the end of input counts as one).
    void SemicolonCheck();

    // Deepest tree a parse may build.
    static constexpr int32_t kMaxTreeDepth = 2000;

protected:
    bool TokenHasValue(int32_t token) const override;
    bool AcceptReduction(RKYACCValue result) override;

private:
    // Removes what a failed parse added to the lists.
    void RollBack(int32_t statementCount, int32_t functionCount);

    RKScriptLexer m_scriptLexer;
    RKScriptStatementList* m_statements = nullptr;
    RKList<RKScriptFunctionDefinition*> m_functions;
    RKString m_sourceName;
};

// The grammar's tables (generated from RKScriptGrammar.y).
const RKYACCTables& RKScriptGrammarTables();
// Destroys a semantic value: a function definition is released, any other
// node deleted.
void RKScriptGrammarDiscard(RKYACCValue value);
