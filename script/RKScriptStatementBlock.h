#pragma once
// A statement list run as one statement; "{ }" has no list. Execution
// contexts wrap a list they do not own (owns flag 0).
#include <cstdint>

#include "script/RKScriptStatement.h"

class RKScriptStatementList;

class RKScriptStatementBlock : public RKScriptStatement {
public:
    RKScriptStatementBlock(RKScriptStatementList* list, int32_t ownsList);
    ~RKScriptStatementBlock() override;

    void Accept(RKScriptVisitor& visitor) override;
    void Dump(int32_t level) override;
    // Walking the tree (tree evaluation).
    RKScriptStatus& Execute(RKScriptStatus& status, RKScriptExecutionContext* context) override;
    void Declare(RKScriptExecutionContext* context) override;

    RKScriptStatementList* GetStatementList() const { return m_list; }
    int32_t GetOwnsList() const { return m_ownsList; }

private:
    RKScriptStatementList* m_list;
    int32_t m_ownsList;
};
