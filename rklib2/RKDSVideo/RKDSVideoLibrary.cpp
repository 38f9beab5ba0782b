#include "rklib2/RKDSVideo/RKDSVideoLibrary.h"

#include <atomic>

#include "rklib2/RKDSVideo/IRKDSVideoStream.h"
#include "rklib2/RKDSVideo/RKAMovie.h"
#include "rklib2/RKDSVideo/RKAudioCaptureFilter.h"
#include "rklib2/RKDSVideo/RKDSVideoExportStream.h"
#include "rklib2/RKDSVideo/RKDSVideoStream.h"
#include "rklib2/RKDSVideo/RKFlashVideoStream.h"
#include "rklib2/RKDSVideo/RKFlashWndPlayer.h"
#include "rklib2/RKDSVideo/RKReferenceClock.h"
#include "rklib2/RKDSVideo/RKVideoCaptureFilter.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "rklib2/RKVideoLib/IRKDummyDXVideoStream.h"
#include "rklib2/RKVideoLib/RKDummyDXVideoStream.h"

namespace RKDSVideoLibraryLocal {

// In the module's stored order.
const RKClassTableEntry kClassTable[] = {
    {&CLSID_RKDSVideoStream, RKCreateDSVideoStream},
    {&CLSID_RKReferenceClock, RKCreateReferenceClock},
    {&CLSID_RKAudioCaptureFilter, RKCreateAudioCaptureFilter},
    {&CLSID_RKVideoCaptureFilter, RKCreateVideoCaptureFilter},
    {&CLSID_RKDSVideoExportStream, RKCreateDSVideoExportStream},
    {&CLSID_RKAMovie, RKCreateAMovie},
    {&CLSID_RKDummyDXVideoStream, RKCreateDummyDXVideoStream},
    {&CLSID_RKFlashVideoStream, RKCreateFlashVideoStream},
    {&CLSID_RKFlashWndPlayer, RKCreateFlashWndPlayer},
    {nullptr, nullptr},
};

std::atomic<RKLibraryEntryPoint*> g_entryPoint{nullptr};

const RKClassTableEntry kFlcClassTable[] = {
    {&CLSID_RKFlcVideoStream, RKCreateDSVideoStream},
    {nullptr, nullptr},
};

std::atomic<RKLibraryEntryPoint*> g_flcEntryPoint{nullptr};

} // namespace RKDSVideoLibraryLocal

const RKClassTableEntry* RKGetDSVideoLibraryClassTable()
{
    return RKDSVideoLibraryLocal::kClassTable;
}

IRKLibraryEntryPoint* RKGetDSVideoLibraryEntryPoint()
{
    return RKGetModuleEntryPoint(RKDSVideoLibraryLocal::g_entryPoint, RKDSVideoLibraryLocal::kClassTable);
}

const RKClassTableEntry* RKGetFlcVideoLibraryClassTable()
{
    return RKDSVideoLibraryLocal::kFlcClassTable;
}

IRKLibraryEntryPoint* RKGetFlcVideoLibraryEntryPoint()
{
    return RKGetModuleEntryPoint(RKDSVideoLibraryLocal::g_flcEntryPoint, RKDSVideoLibraryLocal::kFlcClassTable);
}
