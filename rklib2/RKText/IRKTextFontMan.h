#pragma once
// The text engine's registry of fonts: families by name, font files from
// folders and memory, the cache of loaded fonts, and text drawn and
// measured with the current font. One per application thread.
#include <cstdint>

#include "rklib2/RKUtil2/IRKDrawObject.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRect.h"

class IRKDrawText;
class IRKReferencedData;
class IRKTextFont;
class IRKTextTransform;

inline constexpr RKGUID IID_IRKTextFontMan = RKMakeGUID("{178FBD6E-79CB-44A5-AB87-EA1EC591BF66}");

class IRKTextFontMan : public virtual IRKUnknown {
public:
    // Fonts made here are not filed in a family. Reference added.
    virtual IRKTextFont* CreateFontFromData(IRKReferencedData* data, int16_t engineFormat, int16_t format) = 0;
    virtual IRKTextFont* CreateFontFromFile(const char* path, const int16_t* loadOption, bool deferred) = 0;
    virtual IRKDrawText* GetDrawText() = 0; // reference added
    virtual int16_t AddSystemFonts() = 0;
    virtual int16_t AddFontFolder(const char* folder) = 0;
    virtual RKInterfacePtr<IRKTextFont> AddFontFile(const char* path) = 0;
    virtual bool AddFontData(IRKReferencedData* data, int16_t engineFormat, int16_t format) = 0;
    virtual int32_t DrawText(const int32_t* x, const int32_t* y, const char* text) = 0;
    virtual int32_t DrawTextW(const int32_t* x, const int32_t* y, const char16_t* text) = 0;
    virtual float GetScreenDpi() = 0;
    virtual float PointsToPixels(const float* points) = 0;
    virtual float PixelsToPoints(const float* pixels) = 0;
    virtual IRKTextFont* GetCurrentFont() = 0;                          // reference added
    virtual IRKTextTransform* GetFontTransform(IRKTextFont* font) = 0; // reference added
    virtual int32_t MeasureTextW(const char16_t* text, RKRect& out, int32_t flag) = 0;
    virtual int32_t MeasureText(const char* text, RKRect& out, int32_t flag) = 0;
    // The family's draw object, reference added; null when none.
    virtual IRKDrawObject* FindFamily(const char* name) = 0;
    virtual RKInterfacePtr<IRKDrawObject> GetDefaultFamily() = 0;
    virtual RKInterfacePtr<IRKDrawObject> GetSymbolFamily() = 0;
    virtual void TraceFamilies() = 0;
    virtual bool AcquireFont(IRKTextFont* font) = 0;
    virtual void ReleaseFont(IRKTextFont* font) = 0;
    virtual void ClearDrawTextFonts() = 0;

protected:
    ~IRKTextFontMan() = default;
};
