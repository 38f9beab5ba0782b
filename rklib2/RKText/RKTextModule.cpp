#include "rklib2/RKText/RKTextModule.h"

#include <atomic>

#include "rklib2/RKText/IRKTextKern.h"
#include "rklib2/RKText/RKLetterRenderItem.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKText/RKReferencedData.h"
#include "rklib2/RKText/RKTextFontMan.h"
#include "rklib2/RKText/RKTextKern.h"
#include "rklib2/RKText/RKTextItem2.h"
#include "rklib2/RKText/RKTextStyle2.h"
#include "rklib2/RKUtil2/RKLibraryEntryPoint.h"

namespace RKTextModuleDetail {

// The converter makes movie objects, a module above this one: that module
// gives its maker, and until it does the request goes on to the next module.
std::atomic<RKCreatorFunction> g_movieConverterMaker{nullptr};

IRKUnknown* CreateTextToMovieConverter(void* argument)
{
    const RKCreatorFunction maker = g_movieConverterMaker.load();
    return maker ? maker(argument) : nullptr;
}

const RKClassTableEntry kClassTable[] = {
    {&CLSID_RKTextFontMan, RKTextFontMan::Create},
    {&CLSID_RKPaginatedText, RKPaginatedText::Create},
    {&CLSID_RKReferencedData, RKReferencedData::Create},
    {&CLSID_RKTextItem2, RKTextItem2::Create},
    {&CLSID_RKTextToMovieConverter, CreateTextToMovieConverter},
    {&CLSID_RKLetterRenderItem, RKLetterRenderItem::Create},
    {&CLSID_RKTextStyle2, RKTextStyle2::Create},
    {&CLSID_RKTextKern, RKCreateTextKern},
    {nullptr, nullptr},
};

std::atomic<RKLibraryEntryPoint*> g_entryPoint{nullptr};

} // namespace RKTextModuleDetail

IRKLibraryEntryPoint* RKTextModule::GetEntryPoint()
{
    return RKGetModuleEntryPoint(RKTextModuleDetail::g_entryPoint, RKTextModuleDetail::kClassTable);
}

const RKClassTableEntry* RKTextModule::GetClassTable()
{
    return RKTextModuleDetail::kClassTable;
}

void RKTextModule::SetMovieConverterMaker(RKCreatorFunction maker)
{
    RKTextModuleDetail::g_movieConverterMaker.store(maker);
}
