#pragma once
// The base of every element of an object's look (background, border,
// shadow, rotation, text...). Each kind is a stored record keyed by its own
// class code (kind 3) and is created through the class registry.
#include <cstdint>

#include "PLXCommon/Objects/PLXFileDataObject.h"

class PLXFolderScope;

class PLXAppearanceElement : public PLXFileDataObject {
public:
    static constexpr int16_t kKind = 3;
    // Class ids of the element kinds (kind 3).
    enum ClassId : int16_t {
        kBackground = 35,
        kBorder = 36,
        kImage = 37,
        kModifier = 38,
        kRotate = 40,
        kStretch = 41,
        kShear = 42,
        kDeform = 43,
        kShadow = 44,
        kTransparency = 46,
        kButtonFace = 47,
        kFlare = 80,
        kTexture = 100,
        kAlpha = 101,
        kSubObjectVisibility = 106,
        kMovie = 123, // looked for, never registered
        kModifyText = 124,
        kBlur = 127,
    };

    explicit PLXAppearanceElement(int16_t classId) : PLXFileDataObject(PLXObjectCode(kKind, classId, 0)) {}
    PLXAppearanceElement(const PLXAppearanceElement& other) = default;
    ~PLXAppearanceElement() override = default;

    // A new element made with the kind's copy constructor; the caller owns it.
    virtual PLXAppearanceElement* Clone() const = 0;

protected:
    // Opens the element's own record (its code, unique number 0) on the
    // scope; a missing record raises the file's error.
    void OpenRecord(PLXFolderScope& scope) const;
};
