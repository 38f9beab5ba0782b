#include "rklib2/RKVector/RKVectorLibrary.h"

#include <atomic>

#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"
#include "rklib2/RKVector/RKContour.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKPolygonCreator.h"
#include "rklib2/RKVector/RKPolygonExporter.h"
#include "rklib2/RKVector/RKPolygonImporter.h"
#include "rklib2/RKVector/RKPolylineImporter.h"
#include "rklib2/RKVector/RKTemplateVector.h"
#include "rklib2/RKVector/RKTemplateVectorManager.h"
#include "rklib2/RKVector/RKVectorDraw.h"
#include "rklib2/RKVector/RKVectorDrawBrush.h"
#include "rklib2/RKVector/RKVectorDrawPen.h"
#include "rklib2/RKVector/RKVectorPenItem.h"
#include "rklib2/RKVector/RKVectorPenStyle.h"
#include "rklib2/RKVector/RKVectorProperties.h"

namespace RKVectorLibraryDetail {

// Stored order: requests are matched from the first row down.
const RKClassTableEntry kClassTable[] = {
    {&CLSID_RKVectorDraw, RKCreateVectorDraw},
    {&CLSID_RKVectorDrawPen, RKCreateVectorDrawPen},
    {&CLSID_RKVectorDrawBrush, RKCreateVectorDrawBrush},
    {&CLSID_RKPolygon, RKCreatePolygon},
    {&CLSID_RKPolygonCreator, RKCreatePolygonCreator},
    {&CLSID_RKVectorPenProperties2, RKCreateVectorPenProperties2},
    {&CLSID_RKVectorBrushProperties, RKCreateVectorBrushProperties},
    {&CLSID_RKVectorPenItemPolygon, RKCreateVectorPenItemPolygon},
    {&CLSID_RKVectorPenItemSingleContour, RKCreateVectorPenItemSingleContour},
    {&CLSID_RKPolylineImporter, RKCreatePolylineImporter},
    {&CLSID_RKEditorPolylineImporter, RKCreateEditorPolylineImporter},
    {&CLSID_RKPolygonExporter, RKCreatePolygonExporter},
    {&CLSID_RKPolygonImporter, RKCreatePolygonImporter},
    {&CLSID_RKVectorPenStyle, RKCreateVectorPenStyle},
    {&CLSID_RKContour, RKCreateContour},
    {&CLSID_RKTemplateVector, RKCreateTemplateVector},
    {&CLSID_RKTemplateVectorManager, RKCreateTemplateVectorManager},
    {nullptr, nullptr},
};

std::atomic<RKLibraryEntryPoint*> g_entryPoint{nullptr};

} // namespace RKVectorLibraryDetail

const RKClassTableEntry* RKGetVectorLibraryClassTable()
{
    return RKVectorLibraryDetail::kClassTable;
}

IRKLibraryEntryPoint* RKGetVectorLibraryEntryPoint()
{
    return RKGetModuleEntryPoint(RKVectorLibraryDetail::g_entryPoint, RKVectorLibraryDetail::kClassTable);
}
