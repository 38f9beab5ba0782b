#pragma once
// Where the MIDI player reads a Standard MIDI File from: the whole file in
// memory between Open and Close.
#include <cstdint>

#include "rklib2/RKUtil2/RKReferenceClass.h"

class RKMidiSource : public RKReferenceClass {
public:
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // The file's bytes, valid until Close; size gets their count.
    virtual const uint8_t* GetData(int32_t* size) = 0;
};
