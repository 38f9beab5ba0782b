#pragma once
// The player's leaf class of an object kind: the kind completed with its
// properties record, a clone through the copy constructor, its typed
// properties and the shared player reader. The class registry creates
// these, never the bare kinds.
//
//   using PLXPlayerImage = PLXPlayerKind<PLXImage, PLXImage::PLXImageProperties>;
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Objects/PLXObjectCode.h"
#include "PLXCommon/Objects/PLXPlayerObjectReader.h"

class PLXCodedObject;
class RKFolderFile;

template <class Kind, class Properties>
class PLXPlayerKind : public Kind {
public:
    using KindProperties = Properties;

    // The set list is bound to the object and gets its default record.
    explicit PLXPlayerKind(const PLXObjectCode& code) : Kind(code) { this->GetPropertySets().CreateDefaultSet(); }
    // The kind's copy, then copies of the other's property sets.
    PLXPlayerKind(const PLXPlayerKind& other) : Kind(other)
    {
        this->GetPropertySets().CopyFrom(const_cast<PLXPlayerKind&>(other).GetPropertySets());
    }

    PLXObjectProperties* CreateProperties() override { return new Properties; }
    PLXObject* Clone() const override { return new PLXPlayerKind(*this); }
    void Read(RKFolderFile& file) override { PLXPlayerObjectReader::Read(*this, file); }
    // The current record as the kind's properties, or null for another class.
    Properties* GetKindProperties() { return dynamic_cast<Properties*>(this->GetProperties()); }

    // The class registry's creator.
    static PLXCodedObject* Create(uint32_t word0, uint32_t word1)
    {
        return new PLXPlayerKind(PLXObjectCode::FromWords(word0, word1));
    }
};
