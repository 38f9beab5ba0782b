#pragma once
// The sub-vector polygon the class registry creates: the kind's own reader
// (its keyframes sit between the name and the children), clones of the
// player class.
#include "PLXCommon/Objects/PLXPlayerKind.h"
#include "PLXCommon/Objects/PLXSubVectorPolygon.h"

class PLXPlayerSubVectorPolygon
    : public PLXPlayerKind<PLXSubVectorPolygon, PLXSubVectorPolygon::PLXSubVectorPolygonObjectProperties> {
public:
    using PLXPlayerKind::PLXPlayerKind;
    PLXPlayerSubVectorPolygon(const PLXPlayerSubVectorPolygon& other) = default;
    PLXObject* Clone() const override { return new PLXPlayerSubVectorPolygon(*this); }
    void Read(RKFolderFile& file) override { PLXSubVectorPolygon::Read(file); }
    KindProperties* GetSubVectorPolygonObjectProperties() { return GetKindProperties(); }
    static PLXCodedObject* Create(uint32_t word0, uint32_t word1)
    {
        return new PLXPlayerSubVectorPolygon(PLXObjectCode::FromWords(word0, word1));
    }
};
