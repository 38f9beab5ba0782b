#pragma once
// A page object that animates its children frame by frame along its
// timeline: frames from elapsed time at the stored rate, placements that
// show, hide and move the children (interpolated between placements),
// keyframed vectors given the frame, event 705 for every frame shown.
#include <cstdint>

#include "PLXCommon/Animation/PLXTimeline.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"

class PLXTimelineObjectInstance;

class PLXMovieObject : public PLXActiveGraphicalObject {
public:
    static constexpr int32_t kPrototypeIndex = 26;
    static constexpr int32_t kFrameEvent = 705;
    static constexpr int32_t kDefaultRate = 25;
    enum Request : int32_t { kPlay = 2801, kStop = 2802, kGoto = 2803, kGotoAndPlay = 2804, kGotoAndStop = 2805 };
    static const PLXScriptMethodEntry MethodTable[];

    class PLXMovieObjectProperties : public PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties {
    public:
        PLXMovieObjectProperties() = default;
        PLXMovieObjectProperties(const PLXMovieObjectProperties& other);
        PLXMovieObjectProperties& operator=(const PLXMovieObjectProperties&) = delete;
        // A record of its own: the active level, rate, timeline, auto play, loop.
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXMovieObjectProperties(*this); }
        PLXTimeline& GetTimeline() { return *m_timeline; }

        int32_t frameRate = kDefaultRate;
        uint8_t autoPlay = 1;
        uint8_t loop = 1;

    private:
        std::unique_ptr<PLXTimeline> m_timeline = std::make_unique<PLXTimeline>();
    };

    explicit PLXMovieObject(const PLXObjectCode& code) : PLXActiveGraphicalObject(code) {}
    // Frame 0, not playing.
    PLXMovieObject(const PLXMovieObject& other) : PLXActiveGraphicalObject(other) {}

    virtual PLXTimeline* GetTimeline() = 0;
    virtual PLXMovieObjectProperties* GetMovieProperties() = 0;
    virtual void ApplyFrame();

    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    bool MatchesChildClass(const PLXObjectCode& code) override;
    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void Start() override;
    void Hide(int32_t depth) override;
    void OnRectChanged(const RKRect& rect, bool redraw) override;
    void CreateGraphicsSession(IPLXPageGraphicsSession* page) override;
    void BuildGraphics() override;
    void ShowCompleted() override;
    bool UpdateScheduled(uint32_t time, uint32_t& next) override;
    bool GetChildMovieData(PLXActiveGraphicalObject* child, PLXDisplayData& out) override;
    int32_t GetPrototypeIndex() const override { return kPrototypeIndex; }
    PLXScriptPrototypeObject* CreatePrototype() override;

    void Play();
    void Stop() { m_playing = false; }
    // Counted from 0, clamped to the timeline.
    void GotoFrame(int32_t frame);
    int32_t GetCurrentFrame() const { return m_currentFrame; }
    bool IsPlaying() const { return m_playing; }
    int32_t GetStartTime() const { return m_startTime; }
    int32_t GetFrameCount();
    // The rate as stored, 25 where it cannot be one.
    int32_t GetRate();
    // The display data of the child at the current frame (transparency 256
    // alone when it has no shown placement there).
    PLXDisplayData DisplayDataAt(PLXActiveGraphicalObject* child);
    static PLXDisplayData Interpolate(const PLXDisplayData& a, const PLXDisplayData& b, double t);

private:
    void ApplyInstance(PLXTimelineObjectInstance& instance, PLXActiveGraphicalObject& child);
    // ApplyFrame without a second event for a frame whose event has fired.
    void ShowFrameAgain();
    // The placement shown at the current frame: its display data, or false.
    bool PlacedData(PLXTimelineObjectInstance& instance, PLXDisplayData& out, int32_t& kind);

    int32_t m_currentFrame = 0;
    bool m_playing = false;
    int32_t m_startTime = -1;
    int32_t m_firedFrame = -1; // the frame whose event fired last
    bool m_showingAgain = false;
};
