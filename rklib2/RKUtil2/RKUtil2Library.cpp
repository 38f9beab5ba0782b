#include "rklib2/RKUtil2/RKUtil2Library.h"

#include <atomic>

#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "rklib2/RKUtil2/RKMiniHeapManager.h"
#include "rklib2/RKUtil2/RKRandomNumberManager.h"
#include "rklib2/RKUtil2/RKThemeManager.h"
#include "rklib2/RKUtil2/RKUndoList.h"

// Creators of the base library's managers. Each class's own source file
// defines its creator; add its row to the table below with it.
namespace {

const RKClassTableEntry g_classTable[] = {
    {&CLSID_RKMiniHeapManager, RKCreateMiniHeapManager},
    {&CLSID_RKRandomNumberManager, RKCreateRandomNumberManager},
    {&CLSID_RKUndoList, RKCreateUndoList},
    {&CLSID_RKThemeManager, RKCreateThemeManager},
    {nullptr, nullptr},
};

std::atomic<RKLibraryEntryPoint*> g_entryPoint{nullptr};

}

IRKLibraryEntryPoint* RKGetUtil2LibraryEntryPoint()
{
    return RKGetModuleEntryPoint(g_entryPoint, g_classTable);
}
