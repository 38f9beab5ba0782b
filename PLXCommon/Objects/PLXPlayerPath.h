#pragma once
// The path the class registry creates: the common reader, then the shape
// stored after the children ("Pold"), given to the sub-vector polygons and
// centred.
#include "PLXCommon/Objects/PLXPath.h"
#include "PLXCommon/Objects/PLXPlayerKind.h"

class PLXPlayerPath : public PLXPlayerKind<PLXPath, PLXPath::PLXPathProperties> {
public:
    using PLXPlayerKind::PLXPlayerKind;
    PLXPlayerPath(const PLXPlayerPath& other) = default;
    PLXObject* Clone() const override { return new PLXPlayerPath(*this); }
    void Read(RKFolderFile& file) override;
    // The "Pold" record's bytes: a 32-bit count and that many bytes of a
    // polyline block, or (when the count cannot be one) the block itself.
    void ReadShape(RKFolderFile& file);
    static PLXCodedObject* Create(uint32_t word0, uint32_t word1)
    {
        return new PLXPlayerPath(PLXObjectCode::FromWords(word0, word1));
    }
};
