#include "script/RKYACCParser.h"

#include <cstring>

#include "script/RKLEXAnalyser.h"
#include "script/RKScriptTreeElement.h"

namespace {
constexpr int32_t kErrorSymbol = 1;
constexpr int32_t kUndefinedSymbol = 2;
}

RKYACCParser::RKYACCParser(const RKYACCTables& tables) : m_tables(tables)
{
}

RKYACCParser::~RKYACCParser()
{
    DiscardAll();
    delete[] m_states;
    delete[] m_values;
}

void RKYACCParser::ReportProblem(int32_t)
{
}

void RKYACCParser::ReportLexicalError(const char*)
{
}

int32_t RKYACCParser::NextToken()
{
    return m_lexer ? m_lexer->NextToken() : 0;
}

void RKYACCParser::OnSyntaxError()
{
    ReportProblem(ProblemSkipped);
}

void RKYACCParser::Report(const char* message, int32_t kind)
{
    m_report += message;
    if (kind == 0)
        ++m_errors;
    else
        ++m_warnings;
}

bool RKYACCParser::TokenHasValue(int32_t) const
{
    return false;
}

bool RKYACCParser::AcceptReduction(RKYACCValue)
{
    return true;
}

int32_t RKYACCParser::Symbol(int32_t token) const
{
    if (token < 0 || token > m_tables.maxToken || token >= m_tables.translateCount)
        return kUndefinedSymbol;
    return m_tables.translate[token];
}

bool RKYACCParser::Reserve(int32_t entries)
{
    int32_t needed = m_top + 1 + entries;
    if (needed <= m_capacity)
        return true;
    if (needed > kMaxStack) {
        Report("yacc stack overflow", 0);
        return false;
    }
    int32_t capacity = m_capacity ? m_capacity : 100;
    while (capacity < needed)
        capacity *= 2;
    if (capacity > kMaxStack)
        capacity = kMaxStack;
    int16_t* states = new int16_t[static_cast<size_t>(capacity)];
    RKYACCValue* values;
    try {
        values = new RKYACCValue[static_cast<size_t>(capacity)];
    } catch (...) {
        delete[] states;
        throw;
    }
    if (m_top >= 0) {
        std::memcpy(states, m_states, sizeof(int16_t) * static_cast<size_t>(m_top + 1));
        std::memcpy(values, m_values, sizeof(RKYACCValue) * static_cast<size_t>(m_top + 1));
    }
    delete[] m_states;
    delete[] m_values;
    m_states = states;
    m_values = values;
    m_capacity = capacity;
    return true;
}

bool RKYACCParser::Push(int32_t state, RKYACCValue value)
{
    if (!Reserve(1))
        return false;
    ++m_top;
    m_states[m_top] = static_cast<int16_t>(state);
    m_values[m_top] = value;
    return true;
}

void RKYACCParser::DestructState(int32_t index)
{
    RKYACCValue& value = m_values[index];
    if (value)
        m_tables.destruct(m_tables.stos[m_states[index]], &value);
    value = nullptr;
}

void RKYACCParser::DiscardLookahead()
{
    if (m_hasLookahead && TokenHasValue(m_lookahead) && m_lookaheadValue) {
        m_tables.destruct(Symbol(m_lookahead), &m_lookaheadValue);
        m_lookaheadValue = nullptr;
    }
    m_hasLookahead = false;
}

void RKYACCParser::DiscardAll()
{
    for (; m_top >= 0; --m_top)
        DestructState(m_top);
    DiscardLookahead();
    // A token the lexer scanned ahead (and the parser never took).
    delete m_lookaheadValue;
    m_lookaheadValue = nullptr;
}

int32_t RKYACCParser::ErrorShift(int32_t state) const
{
    int32_t n = m_tables.pact[state];
    if (n == m_tables.pactDefault)
        return 0;
    n += kErrorSymbol;
    if (n < 0 || n > m_tables.last || m_tables.check[n] != kErrorSymbol)
        return 0;
    return m_tables.table[n] > 0 ? m_tables.table[n] : 0;
}

bool RKYACCParser::Recover()
{
    if (m_recovering < 3 || m_skip > 0 || !m_hasLookahead) {
        m_popped = false;
        int32_t shift;
        for (;;) {
            shift = ErrorShift(m_states[m_top]);
            if (shift > 0) {
                if (m_skip == 0)
                    break;
                --m_skip;
            }
            if (m_top == 0)
                return false;
            DestructState(m_top);
            --m_top;
            m_popped = true;
        }
        m_skip = 0;
        if (!Push(shift, nullptr))
            return false;
        m_recovering = 3;
        return true;
    }
    // Still recovering: the lookahead cannot follow the error; skip it.
    if (m_lookahead == 0)
        return false;
    DiscardLookahead();
    return true;
}

int32_t RKYACCParser::RunEngine()
{
    const RKYACCTables& t = m_tables;
    DiscardAll();
    m_hasLookahead = false;
    m_syntaxErrors = 0;
    m_recovering = 0;
    m_skip = 0;
    m_popped = false;
    if (!Push(0, nullptr)) {
        DiscardAll();
        return 1;
    }
    for (;;) {
        int32_t state = m_states[m_top];
        if (state == t.finalState) {
            DiscardAll();
            return 0;
        }
        int32_t rule = 0;
        bool error = false;
        int32_t n = t.pact[state];
        if (n == t.pactDefault) {
            rule = t.defact[state];
            error = rule == 0;
        } else {
            if (!m_hasLookahead) {
                int32_t token = NextToken();
                m_lookahead = token < 0 ? 0 : token;
                m_hasLookahead = true;
            }
            int32_t symbol = Symbol(m_lookahead);
            int32_t index = n + symbol;
            if (index < 0 || index > t.last || t.check[index] != symbol) {
                rule = t.defact[state];
                error = rule == 0;
            } else {
                int32_t entry = t.table[index];
                if (entry > 0) {
                    if (m_recovering > 0)
                        --m_recovering;
                    if (!Reserve(1)) {
                        DiscardAll();
                        return 1;
                    }
                    RKYACCValue value = nullptr;
                    if (TokenHasValue(m_lookahead)) {
                        value = m_lookaheadValue;
                        m_lookaheadValue = nullptr;
                    }
                    m_hasLookahead = false;
                    Push(entry, value);
                    continue;
                }
                if (entry == 0 || entry == t.tableError)
                    error = true;
                else
                    rule = -entry;
            }
        }

        if (error) {
            if (m_recovering == 0) {
                OnSyntaxError();
                ++m_syntaxErrors;
            }
            if (!Recover()) {
                DiscardAll();
                return 1;
            }
            continue;
        }

        int32_t length = t.r2[rule];
        if (!Reserve(1)) {
            DiscardAll();
            return 1;
        }
        RKYACCValue result = length > 0 ? m_values[m_top - length + 1] : nullptr;
        int32_t outcome = t.action(*this, rule, &m_values[m_top], result);
        if (outcome == ActionAbort) {
            DiscardAll();
            return 1;
        }
        if (outcome == ActionAccept) {
            DiscardAll();
            return 0;
        }
        if (outcome == ActionErrorAgain) {
            ++m_syntaxErrors;
            if (!Recover()) {
                DiscardAll();
                return 1;
            }
            continue;
        }
        // The action owns the right-hand values now; they leave the stack.
        for (int32_t i = 0; i < length; ++i)
            m_values[m_top - i] = nullptr;
        m_top -= length;
        if (!AcceptReduction(result)) {
            if (result)
                t.destruct(t.r1[rule], &result);
            DiscardAll();
            return 1;
        }
        int32_t exposed = m_states[m_top];
        int32_t nonterminal = t.r1[rule] - t.tokenCount;
        int32_t go = t.pgoto[nonterminal] + exposed;
        int32_t next = (go >= 0 && go <= t.last && t.check[go] == exposed) ? t.table[go] : t.defgoto[nonterminal];
        Push(next, result);
    }
}
