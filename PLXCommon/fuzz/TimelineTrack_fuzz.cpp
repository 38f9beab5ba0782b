// Fuzz target: folder 0 of the bytes holds a movie timeline record, then
// sequence-track records one after another. What was read is then looked up, edited,
// copied, and each track is run to its end with its actions answering at
// once. The seeds are records written by plxwrite.
#include <memory>
#include <vector>

#include "PLXCommon/Animation/PLXSequenceTrack.h"
#include "PLXCommon/Animation/PLXTimeline.h"
#include "PLXFuzzApp.h"
#include "PLXFuzzContainer.h"
#include "PLXFuzzKinds.h"

namespace TimelineTrackFuzz {

constexpr int kMostTracks = 8;
constexpr int kMostSteps = 4096;

void Exercise(PLXTimeline& t)
{
    const int32_t frames[] = {-1, 0, 1, 9, 10, 99, 0x7fffffff, -0x7fffffff - 1};
    (void)t.GetFrameCount();
    PLXTimeline copy(t);
    for (int32_t i = 0; i < t.GetObjectCount() && i < 16; ++i) {
        auto instance = t.GetObjectAt(i);
        (void)t.FindObject(instance->GetObjectCode());
        (void)t.IndexOf(instance.Get());
        for (int32_t f : frames) {
            (void)instance->FindPlacementIndex(f);
            (void)instance->GetPlacementAtFrame(f);
            int32_t index = 0;
            (void)instance->FindPlacementAtOrBefore(f, &index);
        }
        auto copied = copy.GetObjectAt(i);
        copied->ShiftPlacements(frames[i % 8], frames[(i + 3) % 8]);
        copied->DeleteFrames(frames[(i + 1) % 8], frames[(i + 5) % 8]);
        copied->MovePlacement(copied->GetFirstFrame(), frames[(i + 2) % 8]);
        copied->RemoveUnmatchedHides();
        RKInterfacePtr<PLXTimelinePlacement> p;
        p.Attach(new PLXTimelinePlacement);
        p->SetFrame(frames[i % 8]);
        copied->SetPlacement(p.Get()); // the replaced one, if any, is let go
        copied->InsertPlacement(p.Get(), -1);
        copied->RemovePlacementAt(0);
        copied->RemovePlacementAtFrame(frames[(i + 4) % 8]);
    }
    (void)copy.GetFrameCount();
    (void)t.GetObjectAt(t.GetObjectCount());
}

void Run(PLXSequenceTrack& track)
{
    (void)track.GetDuration();
    track.Overlaps(0, 1000, nullptr);
    track.FindOverlap(500, 0);
    track.Start();
    for (int n = 0; n < kMostSteps; ++n) {
        int32_t time = 0;
        if (!track.GetNextTime(&time) || !track.Advance())
            break;
    }
    // Actions that keep running leave the track waiting: a stop releases it.
    track.DetachActions(nullptr);
    PLXSequenceTrack* copy = track.Clone();
    copy->AddAction(nullptr, 250, nullptr, false, true);
    copy->RemoveEntry(1);
    copy->Release();
}

} // namespace TimelineTrackFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TimelineTrackFuzz;
    PLXFuzzRegisterKinds();
    PLXFuzzApp app;
    PLXFuzzContainer box(data, size);
    if (!box.IsReady())
        return 0;
    PLXTimeline timeline;
    try {
        timeline.Read(box.File());
    } catch (const RKFileException&) {
    }
    Exercise(timeline);
    for (int i = 0; i < kMostTracks; ++i) {
        auto* track = new PLXSequenceTrack;
        bool read = true;
        try {
            track->Read(box.File());
        } catch (const RKFileException&) {
            read = false;
        }
        if (read)
            Run(*track);
        track->Release();
        if (!read)
            break;
    }
    return 0;
}
