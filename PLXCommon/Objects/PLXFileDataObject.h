#pragma once
// Plain data records read from a publication: properties, events,
// triggers, actions.
#include "PLXCommon/Objects/PLXCodedObject.h"

class RKFolderFile;

class PLXFileDataObject : public PLXCodedObject {
public:
    PLXFileDataObject() : PLXCodedObject(PLXObjectCode::Zero()) {}
    PLXFileDataObject(int16_t kind, int16_t classId) : PLXCodedObject(PLXObjectCode(kind, classId, 0)) {}
    explicit PLXFileDataObject(const PLXObjectCode& code) : PLXCodedObject(code) {}
    PLXFileDataObject(const PLXFileDataObject& other) = default;

    virtual void Read(RKFolderFile& file) { (void)file; }
    virtual bool IsValid() { return true; }
};
