#pragma once
// Moves a draggable object with the mouse by its display offsets, keeps it
// inside its container when asked, asks its siblings whether they take it,
// hands it to the first that accepts at the release and otherwise glides it
// back home on the update ticks. Created on the object's first drag.
#include <cstdint>

#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

class PLXActiveGraphicalObject;

class PLXDragDropController : public RKUpdateTarget {
public:
    enum State : int32_t { kIdle = 0, kDragging = 1, kDropped = 2, kReturning = 3 };
    // Drawing layers of the object while dragged and afterwards.
    static constexpr int32_t kDragLayer = 80;
    static constexpr int32_t kRestLayer = 100;

    // The object is not owned; the glide duration is in milliseconds (0: none).
    PLXDragDropController(PLXActiveGraphicalObject* object, uint16_t glideDuration);

    void BeginDrag(const RKPoint& point);
    // Follows the mouse (moving: the button is still held). True when the
    // drag is over: idle or dropped. A move to the point the last move went
    // to changes nothing and tests no target: the run view hands a captured
    // object each mouse move twice, and a move is one step of the drag.
    bool Drag(const RKPoint& point, bool moving);
    // From a target back to the authored place: gliding, or at once to the
    // offsets of the last drag start.
    void ReturnToStart(bool glide);
    // Puts the object on a target directly at an offset (a restored drop).
    void DropOnto(const RKFloatPoint& offset, PLXActiveGraphicalObject* target);
    // RKUpdateTarget: the glide back.
    void Update(uint32_t now, bool& keep) override;

    int32_t GetState() const { return m_state; }
    const RKRect& GetBounds() const { return m_bounds; }
    RKPoint GetHomeOffsets() const { return m_home; }
    RKPoint GetStartOffsets() const { return m_start; }

private:
    RKPoint CurrentOffsets() const;
    void SetOffsets(const RKPoint& p);
    void FindBounds();

    int32_t m_state = kIdle;
    RKPoint m_grab;
    RKPoint m_start;
    RKPoint m_lastMove;
    bool m_moved = false; // m_lastMove holds the point of a move since the start
    RKRect m_objectRect;
    RKPoint m_glideFrom;
    RKPoint m_home;
    PLXActiveGraphicalObject* m_object;
    uint16_t m_glideDuration;
    uint32_t m_glideStart = 0;
    RKRect m_bounds{-10000, -10000, 10000, 10000};
    uint8_t m_keepInside = 0;
};
