#pragma once
// The sequence the class registry creates: its tracks play for it.
#include "PLXCommon/Objects/PLXPlayerKind.h"
#include "PLXCommon/Objects/PLXSequence.h"

class PLXPlayerSequence : public PLXPlayerKind<PLXSequence, PLXSequence::PLXSequenceProperties> {
public:
    using PLXPlayerKind::PLXPlayerKind;
    PLXPlayerSequence(const PLXPlayerSequence& other) : PLXPlayerKind(other) { OwnTracks(); }
    PLXObject* Clone() const override { return new PLXPlayerSequence(*this); }
    void Read(RKFolderFile& file) override
    {
        PLXPlayerKind::Read(file);
        OwnTracks();
    }
    static PLXCodedObject* Create(uint32_t word0, uint32_t word1)
    {
        return new PLXPlayerSequence(PLXObjectCode::FromWords(word0, word1));
    }
};
