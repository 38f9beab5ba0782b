#pragma once
// Objects of the publication's object tree that read themselves from a file.
#include "PLXCommon/Objects/PLXCodedObject.h"

class RKFolderFile;

class PLXFileObject : public PLXCodedObject {
public:
    explicit PLXFileObject(const PLXObjectCode& code) : PLXCodedObject(code) {}
    PLXFileObject(uint32_t word0, uint32_t word1) : PLXCodedObject(word0, word1) {}
    explicit PLXFileObject(const PLXCodedObject& other) : PLXCodedObject(other.GetObjectCode()) {}

    virtual void Read(RKFolderFile& file) { (void)file; }
    virtual bool IsValid() { return true; }
};
