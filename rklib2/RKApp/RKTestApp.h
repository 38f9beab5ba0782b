#pragma once
// A small concrete application for tests and tools: it holds an update
// registry, answers a resource module, and runs the main loop's contract
// (store the time, dispatch the due targets) on request.
#include <cstdint>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKUtil2/RKUpdateTargetRegistry.h"

class RKTestApp : public RKApp {
public:
    // Registers itself for the calling thread, as a concrete application does
    // on the thread that runs it. A null module means the program's own.
    explicit RKTestApp(RKSysInstance resources = nullptr);
    ~RKTestApp() override;

    RKSysInstance GetResourceInstance() override { return m_resources; }
    RKUpdateTargetRegistry* GetUpdateTargetRegistry() override { return &m_registry; }
    RKSoundManager* GetSoundManager() override { return m_soundManager; }
    RKScriptStandardObjects* GetStandardObjectSet() override { return m_standardObjects; }
    void ReportError(int32_t category, int32_t detail) override;

    void SetSoundManager(RKSoundManager* manager) { m_soundManager = manager; }
    void SetStandardObjectSet(RKScriptStandardObjects* set) { m_standardObjects = set; }
    int32_t GetLastErrorCategory() const { return m_errorCategory; }
    int32_t GetLastErrorDetail() const { return m_errorDetail; }

    // One pass of the main loop at the given time: stores it as the
    // application time and dispatches the registry (skip flag false).
    void Pass(uint32_t now);
    // The main loop without window messages, on the multimedia clock: waits
    // for the next due time (advancing the clock when it is the virtual one),
    // passes, and stops once the clock reaches the end time or no target is
    // left. Answers the number of passes.
    int32_t RunUntil(uint32_t endTime);

private:
    RKSysInstance m_resources;
    RKUpdateTargetRegistry m_registry;
    RKSoundManager* m_soundManager = nullptr;
    RKScriptStandardObjects* m_standardObjects = nullptr;
    int32_t m_errorCategory = 0;
    int32_t m_errorDetail = 0;
};
