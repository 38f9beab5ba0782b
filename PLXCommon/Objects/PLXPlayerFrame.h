#pragma once
// The frame the class registry creates, with a properties record of its own
// that reads, copies and clones as the frame's does.
#include "PLXCommon/Objects/PLXFrame.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"

class PLXPlayerFrameRecord : public PLXFrame::PLXFrameProperties {
public:
    PLXPlayerFrameRecord() = default;
    PLXPlayerFrameRecord(const PLXPlayerFrameRecord& other) = default;
    PLXObjectProperties* Clone() const override { return new PLXPlayerFrameRecord(*this); }
};

class PLXPlayerFrame : public PLXPlayerKind<PLXFrame, PLXPlayerFrameRecord> {
public:
    using PLXPlayerFrameProperties = PLXPlayerFrameRecord;
    using PLXPlayerKind::PLXPlayerKind;
    PLXPlayerFrame(const PLXPlayerFrame& other) = default;
    PLXObject* Clone() const override { return new PLXPlayerFrame(*this); }
    static PLXCodedObject* Create(uint32_t word0, uint32_t word1)
    {
        return new PLXPlayerFrame(PLXObjectCode::FromWords(word0, word1));
    }
};
