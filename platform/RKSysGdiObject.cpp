#include "platform/RKSysGdiObject.h"

#include <array>
#include <mutex>

#include "platform/RKSysBrush.h"
#include "platform/RKSysFont.h"
#include "platform/RKSysMetaRecorder.h"
#include "platform/RKSysPalette.h"
#include "platform/RKSysPen.h"

namespace {

std::array<RKSysGdiObject*, RKSYS_STOCK_LAST + 1>& StockTable()
{
    static std::array<RKSysGdiObject*, RKSYS_STOCK_LAST + 1> table = [] {
        std::array<RKSysGdiObject*, RKSYS_STOCK_LAST + 1> t{};
        t[RKSYS_WHITE_BRUSH] = RKSysBrush::MakeStock(RKSYS_BS_SOLID, RKSysRGB(255, 255, 255));
        t[RKSYS_LTGRAY_BRUSH] = RKSysBrush::MakeStock(RKSYS_BS_SOLID, RKSysRGB(192, 192, 192));
        t[RKSYS_GRAY_BRUSH] = RKSysBrush::MakeStock(RKSYS_BS_SOLID, RKSysRGB(128, 128, 128));
        t[RKSYS_DKGRAY_BRUSH] = RKSysBrush::MakeStock(RKSYS_BS_SOLID, RKSysRGB(64, 64, 64));
        t[RKSYS_BLACK_BRUSH] = RKSysBrush::MakeStock(RKSYS_BS_SOLID, 0);
        t[RKSYS_NULL_BRUSH] = RKSysBrush::MakeStock(RKSYS_BS_NULL, 0);
        t[RKSYS_WHITE_PEN] = RKSysPen::MakeStock(RKSYS_PS_SOLID, RKSysRGB(255, 255, 255));
        t[RKSYS_BLACK_PEN] = RKSysPen::MakeStock(RKSYS_PS_SOLID, 0);
        t[RKSYS_NULL_PEN] = RKSysPen::MakeStock(RKSYS_PS_NULL, 0);
        t[RKSYS_DEFAULT_PALETTE] = RKSysPalette::MakeStockDefault();
        t[RKSYS_DC_BRUSH] = RKSysBrush::MakeStock(RKSYS_BS_SOLID, RKSysRGB(255, 255, 255));
        t[RKSYS_DC_PEN] = RKSysPen::MakeStock(RKSYS_PS_SOLID, 0);
        return t;
    }();
    return table;
}

bool IsStockFont(int index)
{
    switch (index) {
    case RKSYS_OEM_FIXED_FONT:
    case RKSYS_ANSI_FIXED_FONT:
    case RKSYS_ANSI_VAR_FONT:
    case RKSYS_SYSTEM_FONT:
    case RKSYS_DEVICE_DEFAULT_FONT:
    case RKSYS_SYSTEM_FIXED_FONT:
    case RKSYS_DEFAULT_GUI_FONT:
        return true;
    default:
        return false;
    }
}

// Each stock font is matched and opened when first asked for: a device
// context needs only the system font, and each match reads the font list.
RKSysGdiObject* StockFont(int index)
{
    static std::array<std::once_flag, RKSYS_STOCK_LAST + 1> made;
    static std::array<RKSysGdiObject*, RKSYS_STOCK_LAST + 1> fonts{};
    const auto at = static_cast<size_t>(index);
    std::call_once(made[at], [&] { fonts[at] = RKSysFont::MakeStock(index); });
    return fonts[at];
}

} // namespace

RKSysGdiObject* RKSysGdiObject::GetStockObject(int index)
{
    if (index < 0 || index > RKSYS_STOCK_LAST)
        return nullptr;
    if (IsStockFont(index))
        return StockFont(index);
    return StockTable()[index];
}

bool RKSysGdiObject::DeleteObject(RKSysGdiObject* object)
{
    if (!object)
        return false;
    if (object->m_stock)
        return true;
    RKSysMetaRecorder::ObjectDeleted(object);
    if (object->m_selections > 0) {
        object->m_deletePending = true;
        return true;
    }
    delete object;
    return true;
}

void RKSysGdiObject::ReleaseSelection()
{
    if (!m_stock && m_selections > 0 && --m_selections == 0 && m_deletePending)
        delete this;
}
