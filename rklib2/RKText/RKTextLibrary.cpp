#include "rklib2/RKText/RKTextLibrary.h"

#include <atomic>

#include "rklib2/RKText/IRKTextKern.h"
#include "rklib2/RKText/RKTextKern.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"

namespace RKTextLibraryImpl {

const RKClassTableEntry g_classTable[] = {
    {&CLSID_RKTextKern, RKCreateTextKern},
    {nullptr, nullptr},
};

std::atomic<RKLibraryEntryPoint*> g_entryPoint{nullptr};

} // namespace RKTextLibraryImpl

IRKLibraryEntryPoint* RKGetTextLibraryEntryPoint()
{
    return RKGetModuleEntryPoint(RKTextLibraryImpl::g_entryPoint, RKTextLibraryImpl::g_classTable);
}
