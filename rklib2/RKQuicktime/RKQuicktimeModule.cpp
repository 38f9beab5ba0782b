#include "rklib2/RKQuicktime/RKQuicktimeModule.h"

#include <atomic>

#include "rklib2/RKQuicktime/RKQuicktimeVR.h"
#include "rklib2/RKQuicktime/RKQuicktimeVideoStream.h"
#include "rklib2/RKQuicktime/RKQuicktimeWndPlayer.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"

namespace RKQuicktimeModuleImpl {

const RKClassTableEntry kClassTable[] = {
    {&CLSID_RKQuicktimeVideoStream, RKCreateQuicktimeVideoStream},
    {&CLSID_RKQuicktimeWndPlayer, RKCreateQuicktimeWndPlayer},
    {&CLSID_RKQuicktimeVR, RKCreateQuicktimeVR},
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
