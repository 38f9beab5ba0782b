#include "vanim/RKVALibrary.h"

#include <atomic>

#include "rklib2/RKText/RKTextModule.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "vanim/RKVABitmapObject.h"
#include "vanim/RKVAImageObject.h"
#include "vanim/RKVALetterObject.h"
#include "vanim/RKVAMorphColour.h"
#include "vanim/RKVAMoviePlayer.h"
#include "vanim/RKVASubVectorObject.h"
#include "vanim/RKVATimeMovie.h"
#include "vanim/RKVATypedMovie.h"
#include "vanim/RKVAVectorAnimationDescription.h"
#include "vanim/RKVAVectorAnimationGlobalDescription.h"
#include "vanim/RKVAVectorAnimationInstance.h"
#include "vanim/RKTextToMovieConverter.h"
#include "vanim/RKVAVectorObject.h"

namespace RKVALibraryLocal {

const RKClassTableEntry kClassTable[] = {
    {&CLSID_RKVATypedMovie, RKCreateVATypedMovie},
    {&CLSID_RKVAMovie, RKCreateVAMovie},
    {&CLSID_RKVATimeMovie, RKCreateVATimeMovie},
    {&CLSID_RKVAMoviePlayer, RKCreateVAMoviePlayer},
    {&CLSID_RKVAVectorObject, RKCreateVAVectorObject},
    {&CLSID_RKVASubVectorObject, RKCreateVASubVectorObject},
    {&CLSID_RKVABitmapObject, RKCreateVABitmapObject},
    {&CLSID_RKVALetterObject, RKCreateVALetterObject},
    {&CLSID_RKVAImageObject, RKCreateVAImageObject},
    {&CLSID_RKVAVectorAnimationDescription, RKCreateVAVectorAnimationDescription},
    {&CLSID_RKVAVectorAnimationGlobalDescription, RKCreateVAVectorAnimationGlobalDescription},
    {&CLSID_RKVAVectorAnimationInstance, RKCreateVAVectorAnimationInstance},
    {&CLSID_RKVAMorphColour, RKCreateVAMorphColour},
    {nullptr, nullptr},
};

std::atomic<RKLibraryEntryPoint*> g_entryPoint{nullptr};

} // namespace RKVALibraryLocal

const RKClassTableEntry* RKGetVALibraryClassTable()
{
    return RKVALibraryLocal::kClassTable;
}

IRKLibraryEntryPoint* RKGetVALibraryEntryPoint()
{
    RKTextModule::SetMovieConverterMaker(RKTextToMovieConverter::Create);
    return RKGetModuleEntryPoint(RKVALibraryLocal::g_entryPoint, RKVALibraryLocal::kClassTable);
}
