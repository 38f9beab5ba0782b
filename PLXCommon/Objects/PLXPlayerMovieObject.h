#pragma once
// The movie object the class registry creates: its timeline is the one its
// properties record holds.
#include "PLXCommon/Objects/PLXMovieObject.h"
#include "PLXCommon/Objects/PLXPlayerObjectReader.h"

class PLXPlayerMovieObject : public PLXMovieObject {
public:
    explicit PLXPlayerMovieObject(const PLXObjectCode& code) : PLXMovieObject(code)
    {
        GetPropertySets().CreateDefaultSet();
    }
    PLXPlayerMovieObject(const PLXPlayerMovieObject& other) : PLXMovieObject(other)
    {
        GetPropertySets().CopyFrom(const_cast<PLXPlayerMovieObject&>(other).GetPropertySets());
    }
    PLXObjectProperties* CreateProperties() override { return new PLXMovieObjectProperties; }
    PLXObject* Clone() const override { return new PLXPlayerMovieObject(*this); }
    void Read(RKFolderFile& file) override { PLXPlayerObjectReader::Read(*this, file); }
    PLXTimeline* GetTimeline() override
    {
        PLXMovieObjectProperties* p = GetMovieProperties();
        return p ? &p->GetTimeline() : nullptr;
    }
    PLXMovieObjectProperties* GetMovieProperties() override
    {
        return dynamic_cast<PLXMovieObjectProperties*>(GetProperties());
    }
    PLXMovieObjectProperties* GetMoviePropertiesOfContainer()
    {
        return dynamic_cast<PLXMovieObjectProperties*>(PLXRecursiveObjectContainer::GetProperties());
    }
    static PLXCodedObject* Create(uint32_t word0, uint32_t word1)
    {
        return new PLXPlayerMovieObject(PLXObjectCode::FromWords(word0, word1));
    }
};
