#pragma once
// Holds a batch open on a scope for its life, so listeners hear of each
// changed variable once, when it ends.
#include "PLXCommon/Script/PLXScriptGlobalObject.h"

class PLXVariableChangeBatch {
public:
    explicit PLXVariableChangeBatch(PLXScriptGlobalObject* scope) : m_scope(scope)
    {
        if (m_scope)
            m_scope->BeginBatch();
    }
    ~PLXVariableChangeBatch()
    {
        if (m_scope)
            m_scope->EndBatch();
    }
    PLXVariableChangeBatch(const PLXVariableChangeBatch&) = delete;
    PLXVariableChangeBatch& operator=(const PLXVariableChangeBatch&) = delete;

private:
    PLXScriptGlobalObject* m_scope;
};
