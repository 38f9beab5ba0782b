#pragma once
// Table-driven LALR(1) parser: pulls tokens from a lexer, shifts and
// reduces with the tables of a grammar, runs the grammar's semantic action
// for every reduction and recovers from syntax errors in the manner of POSIX
// yacc (the error token, three tokens to shift before errors are reported
// again, rules that end recovery at once). Semantic values are tree-node
// pointers; values of discarded tokens and popped states are destroyed.
#include <cstdint>

#include "rklib2/RKUtil2/RKString.h"

class RKLEXAnalyser;
class RKScriptTreeElement;
class RKYACCParser;

using RKYACCValue = RKScriptTreeElement*;

// The tables of one grammar, as bison computes them, with its actions.
struct RKYACCTables {
    int32_t finalState;
    int32_t last;
    int32_t tokenCount;
    int32_t maxToken;
    int32_t pactDefault;
    int32_t tableError;
    int32_t stateCount;
    int32_t ruleCount;
    const int16_t* pact;    // per state: base of its row in table, or pactDefault
    const int16_t* defact;  // per state: default reduction (0: error)
    const int16_t* pgoto;   // per nonterminal: base of its goto column
    const int16_t* defgoto; // per nonterminal: default goto
    const int16_t* table;   // shifts (> 0), reductions (< 0)
    const int16_t* check;
    const int16_t* stos;    // per state: the symbol that enters it
    const int16_t* r1;      // per rule: left-hand symbol
    const int16_t* r2;      // per rule: right-hand length
    const int16_t* translate; // token code to symbol
    int32_t translateCount;
    // Runs rule's action; rhs points at the value of the rule's last symbol.
    int32_t (*action)(RKYACCParser& parser, int32_t rule, RKYACCValue* rhs, RKYACCValue& result);
    void (*destruct)(int32_t symbol, RKYACCValue* value);
};

class RKYACCParser {
public:
    // What an action answers.
    enum : int32_t { ActionContinue = 0, ActionAbort = 1, ActionAccept = 2, ActionErrorAgain = 3 };
    // Problems recovery handled (ReportProblem).
    enum : int32_t { ProblemMissingParenthesis = 1, ProblemSkipped = 2, ProblemUnterminatedComment = 4 };

    explicit RKYACCParser(const RKYACCTables& tables);
    virtual ~RKYACCParser();
    RKYACCParser(const RKYACCParser&) = delete;
    RKYACCParser& operator=(const RKYACCParser&) = delete;

    // Hook for syntax problems that recovery handled; does nothing.
    virtual void ReportProblem(int32_t kind);
    // Hook for the lexer's message about a byte no rule accepts; does nothing.
    virtual void ReportLexicalError(const char* message);
    virtual int32_t NextToken();
    // Called when a syntax error is found outside recovery: problem 2.
    virtual void OnSyntaxError();
    // Appends the message to the report text and counts an error (kind 0)
    // or a warning (kind 1).
    virtual void Report(const char* message, int32_t kind);

    const RKString& GetReportText() const { return m_report; }
    int32_t GetErrorCount() const { return m_errors; }
    int32_t GetWarningCount() const { return m_warnings; }
    int32_t GetSyntaxErrorCount() const { return m_syntaxErrors; }

    // For the grammar's actions.
    bool HasLookahead() const { return m_hasLookahead; }
    int32_t GetLookahead() const { return m_lookahead; }
    void SetLookahead(int32_t token)
    {
        m_lookahead = token;
        m_hasLookahead = true;
    }
    // Ends error recovery at once (yyerrok).
    void EndRecovery() { m_recovering = 0; }
    // Whether the last recovery popped states before it could shift the
    // error token.
    bool PoppedDuringRecovery() const { return m_popped; }
    // With an action's ActionErrorAgain: states that shift the error token
    // to pass over as well.
    void SetSkipStates(int32_t count) { m_skip = count; }

    // Most stack entries a parse may use; deeper nesting is a stack overflow.
    static constexpr int32_t kMaxStack = 6400;

protected:
    // One run: 0 accepted, 1 abandoned. What is left on the stack is
    // destroyed when it is abandoned (and by DiscardAll after an exception).
    int32_t RunEngine();
    // Destroys every value still on the stack, the lookahead's and what the
    // lexer left in the slot.
    void DiscardAll();
    // Empties the report text and zeroes the counts (at the start of a parse).
    void ResetReport()
    {
        m_report.Empty();
        m_errors = 0;
        m_warnings = 0;
    }
    // Whether a token code carries a value in the slot.
    virtual bool TokenHasValue(int32_t token) const;
    // Asked after every reduction with its result; false abandons the parse.
    virtual bool AcceptReduction(RKYACCValue result);

    RKLEXAnalyser* m_lexer = nullptr;
    // Where the lexer puts the value of a token it scans.
    RKYACCValue m_lookaheadValue = nullptr;

private:
    int32_t Symbol(int32_t token) const;
    bool Push(int32_t state, RKYACCValue value);
    bool Reserve(int32_t entries);
    // Error recovery; answers false when the parse must be abandoned.
    bool Recover();
    int32_t ErrorShift(int32_t state) const;
    void DestructState(int32_t index);
    void DiscardLookahead();

    const RKYACCTables& m_tables;
    RKString m_report;
    int32_t m_errors = 0;
    int32_t m_warnings = 0;

    bool m_hasLookahead = false;
    bool m_popped = false;
    int32_t m_top = -1;
    int32_t m_lookahead = 0;
    int32_t m_recovering = 0;
    int32_t m_syntaxErrors = 0;
    int32_t m_skip = 0;
    int32_t m_capacity = 0;
    int16_t* m_states = nullptr;
    RKYACCValue* m_values = nullptr;
};
