#include "rklib2/RKGfxLib2/RKGfxLibrary.h"

#include <atomic>

#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDXOverlaySurface.h"
#include "rklib2/RKGfxLib2/RKDXSurface.h"
#include "rklib2/RKGfxLib2/RKGfxBrushAlpha.h"
#include "rklib2/RKGfxLib2/RKGfxBrushAlphaEffect.h"
#include "rklib2/RKGfxLib2/RKGfxBrushBumpMap.h"
#include "rklib2/RKGfxLib2/RKGfxBrushColour.h"
#include "rklib2/RKGfxLib2/RKGfxBrushGraduated.h"
#include "rklib2/RKGfxLib2/RKGfxBrushTexture.h"
#include "rklib2/RKGfxLib2/RKGfxDrawContextHost.h"
#include "rklib2/RKGfxLib2/RKGfxFillAlpha.h"
#include "rklib2/RKGfxLib2/RKGfxFillAlphaEffect.h"
#include "rklib2/RKGfxLib2/RKGfxFillBumpMap.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxFillGraduated.h"
#include "rklib2/RKGfxLib2/RKGfxFillTexture.h"
#include "rklib2/RKGfxLib2/RKGfxGraduatedFill.h"
#include "rklib2/RKGfxLib2/RKGfxSession.h"
#include "rklib2/RKGfxLib2/RKGfxTextureMapper2.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/spans/RKGradientSpans.h"
#include "rklib2/RKGfxLib2/spans/RKTextureSpans.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"

namespace RKGfxLibraryDetail {

// The creator of a class this build does not have yet: it makes nothing, so
// a request for the id fails cleanly here and the application asks on.
IRKUnknown* CreateNothing(void*)
{
    return nullptr;
}

// The argument points at a device-context handle, or is null.
IRKUnknown* CreateDC(void* argument)
{
    RKSysDC* handle = argument ? *static_cast<RKSysDC**>(argument) : nullptr;
    auto* dc = new RKGfxDC(handle, nullptr);
    void* unknown = nullptr;
    dc->QueryInterface(IID_IRKUnknown, &unknown);
    dc->Release();
    return static_cast<IRKUnknown*>(unknown);
}

// Stored order: requests are matched from the first row down.
const RKClassTableEntry kClassTable[] = {
    {&CLSID_RKGfxSession, RKCreateGfxSession},
    {&CLSID_RKGfxDrawContextHost, RKCreateDrawContextHost},
    {&CLSID_RKDIBAlphaSurface, RKCreateDIBAlphaSurface},
    {&CLSID_RKDIBSurface, RKCreateDIBSurface},
    {&CLSID_RKDXSurface, RKCreateDXSurface},
    {&CLSID_RKDXOverlaySurface, RKCreateDXOverlaySurface},
    {&CLSID_RKGfxTextureMapper2, RKCreateGfxTextureMapper2},
    {&CLSID_RKGfxGraduatedFill, RKCreateGfxGraduatedFill},
    {&CLSID_RKGfxBrushColour, RKCreateGfxBrushColour},
    {&CLSID_RKGfxBrushAlpha, RKCreateGfxBrushAlpha},
    {&CLSID_RKGfxBrushGraduated, RKCreateGfxBrushGraduated},
    {&CLSID_RKGfxBrushTexture, RKCreateGfxBrushTexture},
    {&CLSID_RKGfxBrushBumpMap, RKCreateGfxBrushBumpMap},
    {&CLSID_RKGfxBrushAlphaEffect, RKCreateGfxBrushAlphaEffect},
    {&CLSID_RKGfxFillAlpha, RKCreateGfxFillAlpha},
    {&CLSID_RKGfxFillColour, RKCreateGfxFillColour},
    {&CLSID_RKGfxFillGraduated, RKCreateGfxFillGraduated},
    {&CLSID_RKGfxFillTexture, RKCreateGfxFillTexture},
    {&CLSID_RKGfxFillAlphaEffect, RKCreateGfxFillAlphaEffect},
    {&CLSID_RKGfxFillBumpMap, RKCreateGfxFillBumpMap},
    {&CLSID_RKGfxDC, CreateDC},
    {nullptr, nullptr},
};

std::atomic<RKLibraryEntryPoint*> g_entryPoint{nullptr};

} // namespace RKGfxLibraryDetail

const RKClassTableEntry* RKGetGfxLibraryClassTable()
{
    return RKGfxLibraryDetail::kClassTable;
}

IRKLibraryEntryPoint* RKGetGfxLibraryEntryPoint()
{
    // The span families fill the selection tables once, when the module is
    // first asked for.
    static const bool registered = [] {
        RKTextureSpans::Register();
        RKGradientSpans::Register();
        return true;
    }();
    (void)registered;
    return RKGetModuleEntryPoint(RKGfxLibraryDetail::g_entryPoint, RKGfxLibraryDetail::kClassTable);
}
