#pragma once
// The image kind of vector files (".plv" template files) and vector
// resources: a template vector read from a polyline block, handed to the
// vector-image drawable as its elements.
#include <cstdint>

#include "PLXCommon/Resources/PLXGfxImage.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKVector/IRKTemplateVector.h"

struct PLXImageKindArguments;

class PLXVectorImage : public PLXGfxImage {
public:
    explicit PLXVectorImage(const PLXResourceIdentifier& identifier);

    bool Load() override;
    void CreateDrawable(RKInterfacePtr<IRKGfxImage>& out) override;
    void AttachDrawable(IRKGfxImage* drawable) override;
    void Reload() override { Load(); }

    // Imports a polyline block in hand into the template vector.
    bool LoadFrom(const uint8_t* data, uint32_t size);
    IRKTemplateVector* GetTemplateVector() const { return m_templateVector.Get(); }

    static PLXGfxImage* Create(const PLXImageKindArguments& arguments);

protected:
    ~PLXVectorImage() override = default;

private:
    bool LoadFile(const RKString& path);

    PLXResourceIdentifier m_identifier;
    RKInterfacePtr<IRKTemplateVector> m_templateVector;
};
