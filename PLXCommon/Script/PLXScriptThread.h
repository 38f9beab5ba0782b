#pragma once
// A script, or one script function, run cooperatively on the player thread:
// it starts in its creator's call and, whenever it suspends (a wait, or a
// method that waits for a prolonged operation), resumes from later update
// ticks of the loop. Its scope owns it from its first suspension on.
#include <cstdint>
#include <vector>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"
#include "script/RKScriptValue.h"

class PLXScriptGlobalObject;
class PLXScriptParser;

class PLXScriptThread : public PLXScriptSession,
                        public RKUpdateTarget,
                        public PLXActionNotifyCallback,
                        public RKReferenceClass {
public:
    // Runs the parser's code (Execute once, then the update ticks).
    PLXScriptThread(PLXScriptParser* parser, PLXScriptGlobalObject* scope, RKScriptObject* scriptObject);
    // Runs one function (StartCall).
    PLXScriptThread(PLXScriptGlobalObject* scope, RKScriptObject* scriptObject);
    ~PLXScriptThread() override;

    // True when the call finished (normally or with an error).
    bool StartCall(RKScriptObject* function, RKScriptValue* arguments, int32_t count);

    void SetWaiting(bool waiting) { m_waiting = waiting; }
    bool IsWaitingForAction() const { return m_waiting; }
    void SetCompletionCallback(PLXActionNotifyCallback* callback);
    RKScriptValue& GetPendingResult() { return m_pendingResult; }
    bool IsFinished() const { return m_finished; }

    // The completion of a prolonged operation: resume on the next pass.
    void ActionFinished();
    // Its scope lets it go: it runs no more and tells its completion now,
    // though an operation it waited for may still hold it.
    void End();

    // Resume step.
    bool UpdateScheduled(uint32_t time, uint32_t& next) override;

    // PLXActionNotifyCallback
    void Notify(int32_t result) override;
    RKReferenceClass* AddRef() override { return RKReferenceClass::AddRef(); }
    void Release() override { RKReferenceClass::Release(); }

private:
    // Calls the pending function; the status of the call.
    int32_t CallPending();
    void TellCompletion();
    void Report(const RKScriptRuntimeException& error);
    void NoteSuspension();

    PLXScriptGlobalObject* m_scope;
    RKScriptObject* m_pendingFunction = nullptr;
    std::vector<RKScriptValue> m_arguments;
    bool m_waiting = false;
    PLXActionNotifyCallback* m_completion = nullptr;
    RKScriptValue m_pendingResult;
    bool m_finished = false;
    // A function's wait: when it suspended and for how long.
    uint32_t m_suspendedAt = 0;
    uint32_t m_pendingWait = 0;
};
