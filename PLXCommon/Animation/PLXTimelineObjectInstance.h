#pragma once
// The score of one child of a movie object: its placements in ascending
// frame order. Counted; its placements refer back to it, so its owner
// clears them (ClearPlacements) before dropping its last reference.
#include <cstdint>
#include <vector>

#include "PLXCommon/Animation/PLXTimelinePlacement.h"
#include "PLXCommon/Objects/PLXObjectCode.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKReferenceClass2.h"
#include "rklib2/RKUtil2/RKString.h"

class RKFolderFile;

class PLXTimelineObjectInstance : public RKReferenceClass2 {
public:
    using PlacementRef = RKInterfacePtr<PLXTimelinePlacement>;

    PLXTimelineObjectInstance() = default;
    // Copies every placement into the same position, owned by the copy.
    PLXTimelineObjectInstance(const PLXTimelineObjectInstance& other);
    PLXTimelineObjectInstance& operator=(const PLXTimelineObjectInstance&) = delete;
    ~PLXTimelineObjectInstance() override;
    // A new reference to a copy.
    RKInterfacePtr<PLXTimelineObjectInstance> Clone() const;

    virtual void Read(RKFolderFile& file);
    virtual void Write(RKFolderFile& file) const;

    const PLXObjectCode& GetObjectCode() const { return m_code; }
    void SetObjectCode(const PLXObjectCode& code) { m_code = code; }
    const RKString& GetName() const { return m_name; }
    void SetName(const RKString& name) { m_name = name; }
    int32_t GetExtraValue() const { return m_extra; }
    void SetExtraValue(int32_t value) { m_extra = value; }

    int32_t GetPlacementCount() const { return int32_t(m_placements.size()); }
    // None outside 0..count-1.
    PlacementRef GetPlacementAt(int32_t index) const;
    // The last placement at or before the frame: -1 when none.
    int32_t FindPlacementIndex(int32_t frame) const;
    PlacementRef GetPlacementAtFrame(int32_t frame) const;
    int32_t GetFirstFrame() const;
    int32_t GetLastFrame() const;
    void ClearPlacements();

    // Editing: the movie object itself never calls these.
    // Index -1: after the last placement at or before its frame.
    void InsertPlacement(PLXTimelinePlacement* placement, int32_t index);
    // Replaces the placement of the same frame (answered), else inserts.
    PlacementRef SetPlacement(PLXTimelinePlacement* placement);
    PlacementRef ReplacePlacementAt(PLXTimelinePlacement* placement, int32_t index);
    PlacementRef RemovePlacementAt(int32_t index);
    PlacementRef RemovePlacementAtFrame(int32_t frame);
    PlacementRef FindPlacementAtOrBefore(int32_t frame, int32_t* index) const;
    void ShiftPlacements(int32_t frame, int32_t delta);
    void DeleteFrames(int32_t frame, int32_t count);
    // False when a neighbour is in the way or no placement is at the frame.
    bool MovePlacement(int32_t frame, int32_t delta);
    void RemoveUnmatchedHides();

private:
    void Adopt(PLXTimelinePlacement* placement);

    PLXObjectCode m_code;
    std::vector<PlacementRef> m_placements;
    RKString m_name;
    int32_t m_extra = 0;
};
