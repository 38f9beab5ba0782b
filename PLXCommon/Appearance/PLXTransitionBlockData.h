#pragma once
// One effect of an authored transition over part of its area and part of
// its time. Each kind reads its stored fields, creates its graphics block
// by class id for a transition session and answers its requirement bits.
#include <cstdint>

#include "PLXCommon/Objects/PLXFileDataObject.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKTransitionBlock;
class PLXFieldReader;
class IRKTransitionSession;
class RKFolderFile;

// Requirement bits a transition's blocks answer.
enum : uint32_t {
    PLXTransitionFlagPageMay = 0x20,    // may be played by the page
    PLXTransitionFlagPageNever = 0x04,  // must not be played by the page
    PLXTransitionFlagNoClip = 0x80,     // when clear the session clips to the rectangle
};

class PLXTransitionBlockData : public PLXFileDataObject {
public:
    explicit PLXTransitionBlockData(int16_t classId) : PLXFileDataObject(3, classId) {}
    PLXTransitionBlockData(const PLXTransitionBlockData& other) = default;
    ~PLXTransitionBlockData() override = default;

    // The kind's stored fields, from its own child record.
    void Read(RKFolderFile& file) override = 0;
    virtual PLXTransitionBlockData* Clone() const = 0;
    // Creates the graphics block and adds it to the session; nothing when
    // the block cannot be made.
    virtual void CreateBlock(IRKTransitionSession* session, int32_t kind) = 0;
    virtual uint32_t GetFlags(int32_t kind, bool stepped) = 0;

    // The common part: rectangle (each value 0 when missing), start and end
    // (required).
    void ReadBase(RKFolderFile& file);
    // Hands the common part to the block: area, start, end.
    void ApplyBase(IRKTransitionBlock* block) const;

    RKRect rect{0, 0, 1000, 1000};
    int32_t startTime = 0;
    int32_t endTime = 1000;

protected:
    using F = PLXFieldReader;
    // Guarded fields keep the given value when the record ends before them.
    static int32_t I32Or(RKFolderFile& file, int32_t value);
    static int16_t I16Or(RKFolderFile& file, int16_t value);
    static uint8_t U8Or(RKFolderFile& file, uint8_t value);
    // A stored 32-bit float, bit for bit.
    static float F32(RKFolderFile& file);
    static float F32Or(RKFolderFile& file, float value);
};

// Reads the four values of a stored rectangle, 0 for each missing one.
void PLXReadStoredRect(RKFolderFile& file, RKRect& out);
