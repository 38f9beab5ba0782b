#pragma once
// A recording instruction session whose program context is the player's,
// restricted or not.
#include "PLXCommon/Script/PLXScriptExecutionContext.h"
#include "script/tests/ScriptRunFixture.h"

class PLXScriptTestSession : public RecordingSession {
public:
    PLXScriptTestSession(RKScriptJITCode* code, RKScriptGlobalObject* global, IRKScriptOutput* output,
                         uint8_t restricted = 0)
        : RecordingSession(code, global, nullptr, output), m_restricted(restricted)
    {
    }
    RKScriptExecutionContext* CreateCodeContext(RKScriptJITCode* code) override
    {
        return new PLXScriptExecutionContext(this, code, m_restricted);
    }

private:
    uint8_t m_restricted;
};
