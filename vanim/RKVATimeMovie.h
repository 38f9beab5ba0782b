#pragma once
// A movie described in time: timed entries laid out one after another
// (ComputeTimes) and compiled into show commands frame by frame, with holds
// and the final stop (Compile); static objects stand in the first frame.
#include "vanim/RKVAClassIds.h"
#include <list>
#include <vector>

#include "vanim/IRKVATimeMovie.h"
#include "vanim/RKVAMovie.h"


struct RKVATimedEntry {
    RKInterfacePtr<IRKVAObject> object;
    RKVAEntryInfo info;
    float start = 0.0f;
    float end = 0.0f;
};

class RKVATimeMovie : public RKVAMovie, public virtual IRKVATimeMovie {
public:
    RKVATimeMovie() = default;
    ~RKVATimeMovie() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void AddTimedObject(IRKVAObject* object, const RKVAEntryInfo& info) override;
    void AddStaticObject(IRKVAObject* object) override;
    RKInterfacePtr<IRKVAMovie> Compile(const float* scale) override;
    float ComputeTimes() override;
    void SetLoop(bool loop) override { m_loop = loop; }

    float GetTotalDuration() const { return m_totalDuration; }
    const std::list<RKVATimedEntry>& GetTimedEntries() const { return m_timedEntries; }
    bool GetLoop() const { return m_loop; }

private:
    void CompileEntry(RKVATimedEntry& entry, float s, float period);
    void ShowMembers(IRKVADrawObject* object, int32_t frame, float progress, const RKVATimedEntry& entry,
                     const RKFloatPoint& position);

    float m_totalDuration = 0.0f;
    std::list<RKVATimedEntry> m_timedEntries;
    std::vector<RKInterfacePtr<IRKVAObject>> m_staticObjects;
    bool m_loop = false;
    // A movie nested in itself is laid out and compiled once.
    bool m_busy = false;
};

IRKUnknown* RKCreateVATimeMovie(void* argument);
