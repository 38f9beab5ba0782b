#pragma once
// The pages a view went through: at most 20 object codes, oldest dropped,
// with a current and a top position for going back and forward.
#include <cstdint>

#include "PLXCommon/Objects/PLXObjectCode.h"

class PLXPageHistory {
public:
    static constexpr int32_t kEntries = 20;

    PLXPageHistory() = default;

    // Drops the forward entries.
    void Push(const PLXObjectCode& code);
    bool GoBack(PLXObjectCode& out);
    bool GoForward(PLXObjectCode& out);

    int32_t GetCurrentIndex() const { return m_current; }
    int32_t GetTopIndex() const { return m_top; }
    const PLXObjectCode& GetEntry(int32_t index) const { return m_entries[index]; }

private:
    PLXObjectCode m_entries[kEntries];
    int32_t m_current = -1;
    int32_t m_top = -1;
};
