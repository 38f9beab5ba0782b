#pragma once
// The object that shows a picture, its image drawable built from the image
// element of its look. Scroll-bar children move the picture inside the
// rectangle while the picture keeps its own size.
#include <cstdint>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"

class IRKGfxImageObject;

class PLXImage : public PLXActiveGraphicalObject {
public:
    static constexpr int32_t kPictureDrawable = 104;

    class PLXImageProperties : public PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties {
    public:
        PLXImageProperties() = default;
        PLXImageProperties(const PLXImageProperties& other) = default;
        PLXImageProperties& operator=(const PLXImageProperties&) = delete;
        // The active level inside a record of its own.
        void Read(RKFolderFile& file) override;
        PLXObjectProperties* Clone() const override { return new PLXImageProperties(*this); }
    };

    explicit PLXImage(const PLXObjectCode& code) : PLXActiveGraphicalObject(code) {}
    PLXImage(const PLXImage& other) = default;

    virtual PLXImageProperties* GetImageProperties();
    bool MatchesChildClass(const PLXObjectCode& code) override;
    void GetContentRect(RKRect& out) override;
    void OnClientRectChanged() override;

    // The picture drawable of the current look, when it keeps its own size
    // (display modes 0 and 3); null otherwise.
    bool FindScrolledPicture(RKInterfacePtr<IRKGfxImageObject>& out);
};
