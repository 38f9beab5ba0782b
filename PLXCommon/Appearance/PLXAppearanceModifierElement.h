#pragma once
// Which look to show while a bit of the object's interaction state is set
// (1 pointer over, 2 left button held, 4 right button held, 8 trigger key
// held): pairs of state bit and appearance id, first pair of a bit wins.
#include <cstdint>
#include <utility>
#include <vector>

#include "PLXCommon/Appearance/PLXAppearanceElement.h"

class PLXAppearanceModifierElement : public PLXAppearanceElement {
public:
    using Pair = std::pair<int32_t, int32_t>; // state bit, appearance id

    PLXAppearanceModifierElement() : PLXAppearanceElement(kModifier) {}
    PLXAppearanceModifierElement(const PLXAppearanceModifierElement& other) = default;

    void Read(RKFolderFile& file) override;
    PLXAppearanceElement* Clone() const override { return new PLXAppearanceModifierElement(*this); }

    // The id of the first pair with the bit, or -1.
    int32_t GetStateIndex(int32_t stateBit) const;
    void SetStateIndex(int32_t stateBit, int32_t appearanceId);
    void RemoveState(int32_t stateBit);
    const std::vector<Pair>& GetStateMap() const { return m_stateMap; }

    // The appearance for a state word: bits tried 8, 4, 2, 1, the first set
    // bit with a pair gives its id; -1 when none qualifies.
    int32_t ChooseAppearance(int32_t stateWord) const;

private:
    std::vector<Pair> m_stateMap;
};
