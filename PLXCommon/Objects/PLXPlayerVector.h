#pragma once
// The vector the class registry creates: its record names a resource with
// the vector's shape as a polyline block, loaded once, at the first attach
// that finds it, and given to the sub-vector polygons.
#include <cstdint>

#include "PLXCommon/Objects/PLXPlayerKind.h"
#include "PLXCommon/Objects/PLXVector.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"

class PLXPlayerVectorProperties : public PLXVector::PLXVectorProperties {
public:
    PLXPlayerVectorProperties() = default;
    PLXPlayerVectorProperties(const PLXPlayerVectorProperties& other) = default;
    // The template identifier, then the vector's own record.
    void Read(RKFolderFile& file) override;
    PLXObjectProperties* Clone() const override { return new PLXPlayerVectorProperties(*this); }
    void CopyFrom(const PLXObjectProperties& other) override;

    PLXResourceIdentifier templateIdentifier;
};

class PLXPlayerVector : public PLXPlayerKind<PLXVector, PLXPlayerVectorProperties> {
public:
    using PLXPlayerKind::PLXPlayerKind;
    // A copy loads its template again.
    PLXPlayerVector(const PLXPlayerVector& other) : PLXPlayerKind(other) {}
    PLXObject* Clone() const override { return new PLXPlayerVector(*this); }
    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    PLXPlayerVectorProperties* GetPlayerVectorProperties() { return GetKindProperties(); }
    bool IsTemplateLoaded() const { return m_templateLoaded; }
    static PLXCodedObject* Create(uint32_t word0, uint32_t word1)
    {
        return new PLXPlayerVector(PLXObjectCode::FromWords(word0, word1));
    }

private:
    // The block of the template resource to the children; false when the
    // resource could not be opened.
    bool LoadTemplate(const PLXResourceIdentifier& identifier);

    bool m_templateLoaded = false;
};
