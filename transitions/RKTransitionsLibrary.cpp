#include "transitions/RKTransitionsLibrary.h"

#include <atomic>

#include "rklib2/RKGfxLib2/IRKBlockTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKSimpleTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "rklib2/RKGfxLib2/IRKBlindTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKSlideTransitionBlock.h"
#include "transitions/RKBlindTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKPixelTransitionBlock.h"
#include "transitions/RKBlockTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKGradientMaskRevealTransitionBlock.h"
#include "transitions/RKGradientMaskRevealTransitionBlock.h"
#include "transitions/RKPixelTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKJigsawTransitionBlock.h"
#include "transitions/RKJigsawTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKPageCurlTransitionBlock.h"
#include "transitions/RKPageCurlTransitionBlock.h"
#include "transitions/RKRevealTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKScrollAngleTransitionBlock.h"
#include "transitions/RKScrollAngleTransitionBlock.h"
#include "transitions/RKScrollTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRK3DTransitionBlock.h"
#include "transitions/RK3DTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKShapeTransitionBlock.h"
#include "transitions/RKShapeTransitionBlock.h"
#include "transitions/RKSlideTransitionBlock.h"
#include "transitions/RKTransitionSession.h"
#include "transitions/RKZoomTransitionBlock.h"

namespace RKTransitionsLibraryLocal {

// In the module's stored order.
const RKClassTableEntry kClassTable[] = {
    {&CLSID_RKTransitionSession, RKCreateTransitionSession},
    {&CLSID_RKBlockTransitionBlock, RKCreateBlockTransitionBlock},
    {&CLSID_RKRevealTransitionBlock, RKCreateRevealTransitionBlock},
    {&CLSID_RKScrollTransitionBlock, RKCreateScrollTransitionBlock},
    {&CLSID_RKZoomTransitionBlock, RKCreateZoomTransitionBlock},
    {&CLSID_RKBlindTransitionBlock, RKCreateBlindTransitionBlock},
    {&CLSID_RKGradientMaskRevealTransitionBlock, RKCreateGradientMaskRevealTransitionBlock},
    {&CLSID_RK3DTransitionBlock, RKCreate3DTransitionBlock},
    {&CLSID_RKShapeTransitionBlock, RKCreateShapeTransitionBlock},
    {&CLSID_RKPixelTransitionBlock, RKCreatePixelTransitionBlock},
    {&CLSID_RKJigsawTransitionBlock, RKCreateJigsawTransitionBlock},
    {&CLSID_RKSlideTransitionBlock, RKCreateSlideTransitionBlock},
    {&CLSID_RKScrollAngleTransitionBlock, RKCreateScrollAngleTransitionBlock},
    {&CLSID_RKPageCurlTransitionBlock, RKCreatePageCurlTransitionBlock},
    {nullptr, nullptr},
};

std::atomic<RKLibraryEntryPoint*> g_entryPoint{nullptr};

} // namespace RKTransitionsLibraryLocal

const RKClassTableEntry* RKGetTransitionsLibraryClassTable()
{
    return RKTransitionsLibraryLocal::kClassTable;
}

IRKLibraryEntryPoint* RKGetTransitionsLibraryEntryPoint()
{
    return RKGetModuleEntryPoint(RKTransitionsLibraryLocal::g_entryPoint, RKTransitionsLibraryLocal::kClassTable);
}
