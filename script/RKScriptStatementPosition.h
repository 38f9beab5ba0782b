#pragma once
// Resume record kept on an execution context's position stack: what a
// statement, a call or a native callback must keep across a suspension.
// Records of calls, of eval and of native callbacks belong to no statement.

class RKScriptStatement;

class RKScriptStatementPosition {
public:
    explicit RKScriptStatementPosition(const RKScriptStatement* statement = nullptr) : m_statement(statement) {}
    virtual ~RKScriptStatementPosition() = default;
    RKScriptStatementPosition(const RKScriptStatementPosition&) = delete;
    RKScriptStatementPosition& operator=(const RKScriptStatementPosition&) = delete;

    const RKScriptStatement* GetStatement() const { return m_statement; }

private:
    const RKScriptStatement* m_statement;
};
