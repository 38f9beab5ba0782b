#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"

#include <atomic>

#include "rklib2/RKGfxObject/RKGfxAlphaElement.h"
#include "rklib2/RKGfxObject/RKGfxBackground.h"
#include "rklib2/RKGfxObject/RKGfxBlur.h"
#include "rklib2/RKGfxObject/RKGfxBorder.h"
#include "rklib2/RKGfxObject/RKGfxChequeredBackground.h"
#include "rklib2/RKGfxObject/RKGfxGDIText.h"
#include "rklib2/RKGfxObject/RKGfxFlare.h"
#include "rklib2/RKGfxObject/RKGfxBitmapImage.h"
#include "rklib2/RKGfxObject/RKGfxIconImage.h"
#include "rklib2/RKGfxObject/RKGfxImageObject.h"
#include "rklib2/RKGfxObject/RKGfxMetaFileImage.h"
#include "rklib2/RKGfxObject/RKGfxObjectSize.h"
#include "rklib2/RKGfxObject/RKGfxPolygon.h"
#include "rklib2/RKGfxObject/RKGfxShadow.h"
#include "rklib2/RKGfxObject/RKGfxTextObject.h"
#include "rklib2/RKGfxObject/RKGfxTexture.h"
#include "rklib2/RKGfxObject/RKGfxThemeBackground.h"
#include "rklib2/RKGfxObject/RKGfxVectorAnim.h"
#include "rklib2/RKGfxObject/RKGfxVectorImage.h"
#include "rklib2/RKGfxObject/RKGfxVideoStreamImage.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"

namespace RKGfxObjectLibraryDetail {

const RKClassTableEntry kClassTable[] = {
    {&CLSID_RKGfxBackground, RKCreateGfxBackground},
    {&CLSID_RKGfxObjectSize, RKCreateGfxObjectSize},
    {&CLSID_RKGfxPolygon, RKCreateGfxPolygon},
    {&CLSID_RKGfxBorder, RKCreateGfxBorder},
    {&CLSID_RKGfxImageObject, RKCreateGfxImageObject},
    {&CLSID_RKGfxVectorImage, RKCreateGfxVectorImage},
    {&CLSID_RKGfxShadow, RKCreateGfxShadow},
    {&CLSID_RKGfxFlare, RKCreateGfxFlare},
    {&CLSID_RKGfxBitmapImage, RKCreateGfxBitmapImage},
    {&CLSID_RKGfxTextObject, RKCreateGfxTextObject},
    {&CLSID_RKGfxVideoStreamImage, RKCreateGfxVideoStreamImage},
    {&CLSID_RKGfxAlphaElement, RKCreateGfxAlphaElement},
    {&CLSID_RKGfxTexture, RKCreateGfxTexture},
    {&CLSID_RKGfxMetaFileImage, RKCreateGfxMetaFileImage},
    {&CLSID_RKGfxChequeredBackground, RKCreateGfxChequeredBackground},
    {&CLSID_RKGfxIconImage, RKCreateGfxIconImage},
    {&CLSID_RKGfxGDIText, RKCreateGfxGDIText},
    {&CLSID_RKGfxVectorAnim, RKCreateGfxVectorAnim},
    {&CLSID_RKGfxThemeBackground, RKCreateGfxThemeBackground},
    {&CLSID_RKGfxBlur, RKCreateGfxBlur},
    {nullptr, nullptr},
};

std::atomic<RKLibraryEntryPoint*> g_entryPoint{nullptr};

} // namespace RKGfxObjectLibraryDetail

const RKClassTableEntry* RKGetGfxObjectLibraryClassTable()
{
    return RKGfxObjectLibraryDetail::kClassTable;
}

IRKLibraryEntryPoint* RKGetGfxObjectLibraryEntryPoint()
{
    return RKGetModuleEntryPoint(RKGfxObjectLibraryDetail::g_entryPoint, RKGfxObjectLibraryDetail::kClassTable);
}
