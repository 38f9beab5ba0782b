#include "draw/RKDrawLibrary.h"

#include <atomic>

#include "draw/RKDraw.h"
#include "draw/RKPolygonRenderGDI.h"
#include "draw/RKPolygonRenderHitTest.h"
#include "draw/RKPolygonRenderIntersect.h"
#include "draw/RKPolygonRenderStrips.h"
#include "draw/RKPolygonRenderer.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"

namespace RKDrawLibraryDetail {

// Rows come with their classes; requests are matched from the first down.
const RKClassTableEntry kClassTable[] = {
    {&CLSID_RKDraw, RKCreateDraw},
    {&CLSID_RKPolygonRenderer, RKCreatePolygonRenderer},
    {&CLSID_RKPolygonRenderStrips, RKCreatePolygonRenderStrips},
    {&CLSID_RKPolygonRenderIntersect, RKCreatePolygonRenderIntersect},
    {&CLSID_RKPolygonRenderGDI, RKCreatePolygonRenderGDI},
    {&CLSID_RKPolygonRenderHitTest, RKCreatePolygonRenderHitTest},
    {nullptr, nullptr},
};

std::atomic<RKLibraryEntryPoint*> g_entryPoint{nullptr};

} // namespace RKDrawLibraryDetail

const RKClassTableEntry* RKGetDrawLibraryClassTable()
{
    return RKDrawLibraryDetail::kClassTable;
}

IRKLibraryEntryPoint* RKGetDrawLibraryEntryPoint()
{
    return RKGetModuleEntryPoint(RKDrawLibraryDetail::g_entryPoint, RKDrawLibraryDetail::kClassTable);
}
