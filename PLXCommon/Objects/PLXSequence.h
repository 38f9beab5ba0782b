#pragma once
// An invisible page object that plays authored actions at set times: its
// tracks run against one clock, an action that takes time holds its own
// track only, and the whole plays again as often as its repeat count says.
#include <cstdint>
#include <vector>

#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

class PLXSequenceTrack;

class PLXSequence : public PLXObject, public PLXScriptObject, public RKUpdateTarget {
public:
    enum : int32_t { kStopped = 0, kRunning = 2 };
    enum : int32_t { kStartRequest = 1200, kStopRequest = 1203 };
    static constexpr int32_t kPrototypeIndex = 14;
    static const PLXScriptMethodEntry MethodTable[];

    class PLXSequenceProperties : public PLXObject::PLXObjectObjectProperties {
    public:
        PLXSequenceProperties() = default;
        PLXSequenceProperties(const PLXSequenceProperties& other);
        ~PLXSequenceProperties() override;
        PLXSequenceProperties& operator=(const PLXSequenceProperties&) = delete;
        // Own fields and tracks first, then the object's level.
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXSequenceProperties(*this); }

        void ReleaseTracks();
        // One reference held to each.
        std::vector<PLXSequenceTrack*>& GetTracks() { return m_tracks; }

        int16_t repeatCount = 0;
        uint8_t autoStart = 1;
        PLXObjectCode objectCode = PLXObjectCode::Zero();

    private:
        std::vector<PLXSequenceTrack*> m_tracks;
    };

    explicit PLXSequence(const PLXObjectCode& code);
    // The object and its properties; a copy starts stopped.
    PLXSequence(const PLXSequence& other);
    ~PLXSequence() override;

    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void Detach(PLXRecursiveObjectContainer* pageInstance) override;
    void Start() override;
    void Show(int32_t depth) override;
    void Hide(int32_t depth) override;
    // Answers ms; kind 1 a duration, 3 without end (4 and above: see the source).
    int32_t GetActionDuration(PLXObjectAction* action, int32_t& kind) override;
    bool UpdateScheduled(uint32_t time, uint32_t& next) override;

    // Script face: the page instance's scope, the sequence's own prototype.
    PLXScriptGlobalObject* GetScope() override { return GetScriptScope(); }
    RKScriptObject* GetPrototype() override { return GetApplicationPrototype(kPrototypeIndex); }
    PLXScriptPrototypeObject* CreatePrototype() override;

    void StartSequence(bool resetRepeats);
    void StopSequence();

    int32_t GetState() const { return m_state; }
    bool IsStopRequested() const { return m_stopRequested; }
    int32_t GetRepeatsLeft() const { return m_repeatsLeft; }
    size_t GetRunningTrackCount() const { return m_runningTracks.size(); }
    PLXSequenceProperties* GetSequenceProperties()
    {
        return dynamic_cast<PLXSequenceProperties*>(GetProperties());
    }

protected:
    // Every track of the properties is played for this sequence.
    void OwnTracks();

private:
    bool HasInitiallyVisibleGraphicalParent(bool& hasParent);

    int32_t m_state = kStopped;
    bool m_stopRequested = false;
    std::vector<PLXSequenceTrack*> m_runningTracks; // not owned
    uint32_t m_startTime = 0xFFFFFFFFu;
    int32_t m_repeatsLeft = 0;
    bool m_pageStarted = false;
    bool m_inDurationQuery = false;
};
