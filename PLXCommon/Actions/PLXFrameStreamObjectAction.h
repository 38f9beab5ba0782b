#pragma once
// Sent to a slideshow: pause (202), continue (203), next (205), previous
// (206), last (207), first (208), show a slide (209), play from a slide
// (210), play from the start (360) and stop (361). The slide number counts
// from 1; the events flag lets the show post 700 and 701.
#include <cstdint>

#include "PLXCommon/Actions/PLXObjectAction.h"

class PLXFrameStreamObjectAction : public PLXObjectAction {
public:
    enum : int32_t {
        kPause = 202, kContinue = 203, kNext = 205, kPrevious = 206, kLast = 207, kFirst = 208, kGoTo = 209,
        kPlayFrom = 210, kPlayFromStart = 360, kStop = 361,
    };

    PLXFrameStreamObjectAction() : PLXFrameStreamObjectAction(PLXObjectCode(3, 26, 0)) {}
    explicit PLXFrameStreamObjectAction(const PLXObjectCode& classCode) : PLXObjectAction(classCode) {}
    PLXFrameStreamObjectAction(const PLXFrameStreamObjectAction& other) = default;

    // The object-action fields, the slide number and the events flag; a
    // missing field keeps its default.
    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXFrameStreamObjectAction(*this); }

    int32_t GetFrameNumber() const { return m_frame; }
    void SetFrameNumber(int32_t frame) { m_frame = frame; }
    bool GetEventFlag() const { return m_events != 0; }
    void SetEventFlag(bool on) { m_events = on ? 1 : 0; }

private:
    int32_t m_frame = 0;
    uint8_t m_events = 1;
};
