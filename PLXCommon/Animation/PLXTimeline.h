#pragma once
// The score of a movie object: one instance per child, matched by object
// code. Passive data, read and copied with the movie's properties; the
// movie object does the playing.
#include <cstdint>
#include <vector>

#include "PLXCommon/Animation/PLXTimelineObjectInstance.h"

class RKFolderFile;

class PLXTimeline {
public:
    using InstanceRef = RKInterfacePtr<PLXTimelineObjectInstance>;

    PLXTimeline() = default;
    // A deep copy.
    PLXTimeline(const PLXTimeline& other);
    PLXTimeline& operator=(const PLXTimeline&) = delete;
    virtual ~PLXTimeline();

    virtual void Read(RKFolderFile& file);
    virtual void Write(RKFolderFile& file) const;

    int32_t GetObjectCount() const { return int32_t(m_objects.size()); }
    // None outside 0..count-1.
    InstanceRef GetObjectAt(int32_t index) const;
    InstanceRef FindObject(const PLXObjectCode& code) const;
    int32_t IndexOf(const PLXTimelineObjectInstance* instance) const;
    // The movie's length: the largest last frame + 1.
    int32_t GetFrameCount() const;
    void AddObject(PLXTimelineObjectInstance* instance);
    InstanceRef RemoveObject(const PLXObjectCode& code);

private:
    void Clear();

    std::vector<InstanceRef> m_objects;
};
