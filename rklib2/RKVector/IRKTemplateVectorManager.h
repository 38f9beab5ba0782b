#pragma once
// The library of ready-made vector pictures: a folder whose sub-folders are
// categories, each holding ".plv" template files; lookups by index,
// category and name, and cached thumbnails recoloured with a palette.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKString.h"
#include "rklib2/RKVector/IRKTemplateVector.h"

inline constexpr RKGUID IID_IRKTemplateVectorManager = RKMakeGUID("{96FCAEBD-77CE-44DB-A7F1-12ED9E8EDAF0}");
inline constexpr RKGUID CLSID_RKTemplateVectorManager = RKMakeGUID("{60E263D7-EDA7-47EB-A06E-86103CDD359E}");

class IRKTemplateVectorManager : public virtual IRKUnknown {
public:
    // Templates in the folder itself are "Default"; each sub-folder not
    // starting with "." is a category. Appends to what is loaded.
    virtual void ScanFolder(const char* path, uint32_t version) = 0;
    // A new template from the block (of at most `available` bytes).
    virtual void LoadFromBlock(const uint8_t* block, uint32_t available, RKInterfacePtr<IRKTemplateVector>& out) = 0;
    virtual void LoadFile(const char* path, RKInterfacePtr<IRKTemplateVector>& out, uint32_t version) = 0;
    virtual void Reserved(int32_t, int32_t, int32_t) = 0;
    virtual void AddTemplate(const RKInterfacePtr<IRKTemplateVector>& vector, int32_t category) = 0;
    // -1: all templates.
    virtual int32_t CountTemplates(int32_t category) = 0;
    virtual int32_t GetCategoryCount() = 0;
    virtual void GetCategoryName(int32_t index, RKString& out) = 0;
    virtual void FindTemplate(RKInterfacePtr<IRKTemplateVector>& out, const char* name) = 0;
    virtual void GetTemplate(RKInterfacePtr<IRKTemplateVector>& out, int32_t index) = 0;
    virtual void GetCurrentTemplate(RKInterfacePtr<IRKTemplateVector>& out) = 0;
    virtual void SetCurrentTemplate(int32_t index) = 0;
    virtual void SetThumbnailSize(int32_t width, int32_t height) = 0;
    virtual void GetThumbnail(RKInterfacePtr<IRKGfxSurface>& out, int32_t index, bool highlighted) = 0;
    // A copy of the colours; the cached thumbnails are dropped.
    virtual void SetPalette(const uint32_t* colours, int32_t count) = 0;
    virtual void SetCentreOnLoad(bool on) = 0;
    virtual void RecolourFill(IRKGfxFill* fill) = 0;
    virtual void SetHighlightColour(uint32_t colour) = 0;

protected:
    ~IRKTemplateVectorManager() = default;
};
