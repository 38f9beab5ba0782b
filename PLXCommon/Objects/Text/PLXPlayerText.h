#pragma once
// The text the class registry creates: its properties add the embedded
// fonts the text needs and the picture of a text published as an image.
#include <vector>

#include "PLXCommon/Objects/PLXPlayerKind.h"
#include "PLXCommon/Objects/Text/PLXText.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"

class IRKGfxImageObject;

class PLXPlayerTextRecord : public PLXText::PLXTextProperties {
public:
    PLXPlayerTextRecord() = default;
    PLXPlayerTextRecord(const PLXPlayerTextRecord& other) = default;
    void Read(RKFolderFile& file) override;
    void CopyFrom(const PLXObjectProperties& other) override;
    PLXObjectProperties* Clone() const override;

    std::vector<PLXResourceIdentifier> fontResources;
    PLXResourceIdentifier textImage;
};

class PLXPlayerText : public PLXPlayerKind<PLXText, PLXPlayerTextRecord> {
public:
    using PLXPlayerTextProperties = PLXPlayerTextRecord;
    explicit PLXPlayerText(const PLXObjectCode& code);
    PLXPlayerText(const PLXPlayerText& other);
    ~PLXPlayerText() override;
    PLXObject* Clone() const override { return new PLXPlayerText(*this); }
    static PLXCodedObject* Create(uint32_t word0, uint32_t word1)
    {
        return new PLXPlayerText(PLXObjectCode::FromWords(word0, word1));
    }

    PLXTextProperties* GetTextPropertiesOfContainer() override;
    PLXTextProperties* GetTextProperties() override;
    PLXObjectProperties* CreateProperties() override;
    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void Detach(PLXRecursiveObjectContainer* pageInstance) override;
    void BuildGraphics() override;
    PLXPlayerTextProperties* GetPlayerTextProperties() { return GetKindProperties(); }
    IRKGfxImageObject* GetTextImage() const { return m_textImage.Get(); }

private:
    RKInterfacePtr<IRKGfxImageObject> m_textImage;
};
