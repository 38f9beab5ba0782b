#include "rklib2/RKQuicktime/RKQuicktimeModule.h"

#include <atomic>

#include "rklib2/RKQuicktime/RKQuicktimeVideoStream.h"
#include "rklib2/RKQuicktime/RKQuicktimeWndPlayer.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"

namespace RKQuicktimeModuleImpl {

// There is no panorama runtime here: its row answers no object, so that
// creating it fails as a missing class does.
IRKUnknown* CreateNoPanorama(void*)
{
    return nullptr;
}

const RKClassTableEntry kClassTable[] = {
    {&CLSID_RKQuicktimeVideoStream, RKCreateQuicktimeVideoStream},
    {&CLSID_RKQuicktimeWndPlayer, RKCreateQuicktimeWndPlayer},
    {&CLSID_RKQuicktimeVR, CreateNoPanorama},
    {nullptr, nullptr},
};

std::atomic<RKLibraryEntryPoint*> g_entryPoint{nullptr};

} // namespace RKQuicktimeModuleImpl

const RKClassTableEntry* RKQuicktimeModule::GetClassTable()
{
    return RKQuicktimeModuleImpl::kClassTable;
}

IRKLibraryEntryPoint* RKQuicktimeModule::GetEntryPoint()
{
    return RKGetModuleEntryPoint(RKQuicktimeModuleImpl::g_entryPoint, RKQuicktimeModuleImpl::kClassTable);
}
