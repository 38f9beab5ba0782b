#include "PLXCommon/Appearance/PLXAppearanceModifierElement.h"

#include <algorithm>

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"

namespace PLXAppearanceModifierElementReg {
PLXCodedObject* Make(uint32_t, uint32_t) { return new PLXAppearanceModifierElement(); }
const PLXClassRegistration g_reg(PLXAppearanceElement::kKind, PLXAppearanceElement::kModifier, &Make);
} // namespace PLXAppearanceModifierElementReg

void PLXAppearanceModifierElement::Read(RKFolderFile& file)
{
    m_stateMap.clear();
    PLXFolderScope scope(file);
    OpenRecord(scope);
    uint16_t count = PLXFieldReader::Or<uint16_t>([&] { return PLXFieldReader::U16(file); }, 0);
    m_stateMap.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        int32_t bit = PLXFieldReader::I32(file);
        int32_t id = PLXFieldReader::I32(file);
        m_stateMap.emplace_back(bit, id);
    }
}

int32_t PLXAppearanceModifierElement::GetStateIndex(int32_t stateBit) const
{
    for (const Pair& p : m_stateMap)
        if (p.first == stateBit)
            return p.second;
    return -1;
}

void PLXAppearanceModifierElement::SetStateIndex(int32_t stateBit, int32_t appearanceId)
{
    for (Pair& p : m_stateMap)
        if (p.first == stateBit) {
            p.second = appearanceId;
            return;
        }
    m_stateMap.emplace_back(stateBit, appearanceId);
}

void PLXAppearanceModifierElement::RemoveState(int32_t stateBit)
{
    std::erase_if(m_stateMap, [&](const Pair& p) { return p.first == stateBit; });
}

int32_t PLXAppearanceModifierElement::ChooseAppearance(int32_t stateWord) const
{
    for (int32_t bit : {8, 4, 2, 1}) {
        if (!(stateWord & bit))
            continue;
        int32_t id = GetStateIndex(bit);
        if (id != -1)
            return id;
    }
    return -1;
}
