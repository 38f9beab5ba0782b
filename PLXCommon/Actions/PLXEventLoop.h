#pragma once
// Runs its inner list again and again: without end, a number of times, or
// while a condition expression holds, optionally only while its host is
// shown. A pass that finishes at once waits for the next update pass, so a
// loop never runs two passes within one call. Class code 3/53.
#include <memory>

#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXPendingWaiter.h"
#include "PLXCommon/Files/PLXStringField.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

class PLXActionList;
class PLXScriptParser;

class PLXEventLoop : public PLXActionListEntry, public PLXActionNotifyCallback, public RKUpdateTarget {
public:
    enum : uint32_t { kEndless = 0, kCounted = 1, kWhile = 2 };
    enum : int32_t { kIdle = 0, kStarting = 1, kRunning = 2, kPassDone = 3 };

    PLXEventLoop();
    explicit PLXEventLoop(const PLXObjectCode& code);
    // Same mode, count, condition and flag and a clone of the inner list; idle.
    PLXEventLoop(const PLXEventLoop& other);
    ~PLXEventLoop() override;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXEventLoop(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Visit(Visitor visitor, intptr_t user) override;
    void RemapObjectCodes(PLXObjectCodeRemap& remap) override;
    // 2 while it runs; 1 when it does not run or ended at once; else 0.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    // The inner list's end of a pass.
    void Notify(int32_t result) override;
    RKReferenceClass* AddRef() override { return RKReferenceClass::AddRef(); }
    void Release() override { RKReferenceClass::Release(); }
    void Update(uint32_t time, bool& keep) override;

    uint32_t GetMode() const { return m_mode; }
    uint32_t GetCount() const { return m_count; }
    const PLXStringField& GetCondition() const { return m_condition; }
    bool GetVisibleOnly() const { return m_visibleOnly != 0; }
    PLXActionList* GetInnerList() const { return m_list; }
    int32_t GetRunState() const { return m_runState; }
    void SetMode(uint32_t mode) { m_mode = mode; }
    void SetCount(uint32_t count) { m_count = count; }
    void SetCondition(const char* text);
    void SetVisibleOnly(bool on) { m_visibleOnly = on ? 1 : 0; }

private:
    bool TestCondition();
    // True when the loop has ended.
    bool StartPass();
    void Finish();

    uint32_t m_mode = kEndless;
    uint32_t m_count = 0;
    PLXStringField m_condition;
    uint8_t m_visibleOnly = 0;
    PLXActionList* m_list = nullptr;
    PLXPendingWaiter m_pending;
    int32_t m_runState = kIdle;
    PLXActionHost* m_host = nullptr;
    std::unique_ptr<PLXScriptParser> m_parser;
    int64_t m_passes = -1;
};
