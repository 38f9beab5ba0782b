#pragma once
// Sent to a slideshow: pause (202), resume (203), next (205), previous
// (206), last (207), first (208), show a slide (209), play from a slide
// (210), play from the start (360) or stop (361). Slides are counted from 1
// here; the events flag lets playing and stopping fire 700 and 701.
// Class code 3/26.
#include <cstdint>

#include "PLXCommon/Actions/PLXObjectAction.h"

class PLXFrameStreamObjectAction : public PLXObjectAction {
public:
    enum Code : int32_t {
        kPause = 202, kResume = 203, kNext = 205, kPrevious = 206, kLast = 207, kFirst = 208,
        kShow = 209, kPlayFrom = 210, kPlay = 360, kStop = 361,
    };

    PLXFrameStreamObjectAction() : PLXFrameStreamObjectAction(PLXObjectCode(3, 26, 0)) {}
    explicit PLXFrameStreamObjectAction(const PLXObjectCode& classCode) : PLXObjectAction(classCode) {}
    PLXFrameStreamObjectAction(const PLXFrameStreamObjectAction& other) = default;

    // The object-action fields, then the slide number and the events flag;
    // each missing field keeps its default.
    void Read(RKFolderFile& file) override;
    PLXActionListEntry* Clone() override { return new PLXFrameStreamObjectAction(*this); }
    // Equals stays the object action's; this compares the slide and the flag too.
    bool IsEqual(PLXActionListEntry* other);

    int32_t GetSlide() const { return m_slide; }
    void SetSlide(int32_t slide) { m_slide = slide; }
    bool GetEventFlag() const { return m_events != 0; }
    void SetEventFlag(bool on) { m_events = on ? 1 : 0; }

private:
    int32_t m_slide = 0;
    uint8_t m_events = 1;
};
