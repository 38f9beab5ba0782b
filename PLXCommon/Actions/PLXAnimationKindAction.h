#pragma once
// An animation action whose own fields are a few 32-bit numbers after the
// nested timing record: move, shear, perspective, scale, rotate, fade,
// reset and bounce keep theirs here, each kind naming its class, first
// action code and defaults.
#include <array>

#include "PLXCommon/Actions/PLXAnimationAction.h"

class PLXAnimationKindAction : public PLXAnimationAction {
public:
    // Up to three own fields, each 32-bit (or 8-bit when its width is 1).
    struct Layout {
        int32_t count;
        std::array<int32_t, 3> widths;
        std::array<int32_t, 3> missing; // taken when the record ends before it
    };

    PLXAnimationKindAction(const PLXObjectCode& classCode, int32_t actionCode, const Layout& layout,
                           std::array<int32_t, 3> initial);
    PLXAnimationKindAction(const PLXAnimationKindAction& other) = default;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;

    int32_t GetField(int32_t i) const { return m_fields[size_t(i)]; }
    void SetField(int32_t i, int32_t v) { m_fields[size_t(i)] = v; }

private:
    Layout m_layout;
    std::array<int32_t, 3> m_fields;
};
