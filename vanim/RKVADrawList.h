#pragma once
// The show commands of one frame in the order they were shown, and the area
// that differs from another frame's list.
#include <vector>

#include "rklib2/RKUtil2/RKUnknown.h"
#include "vanim/RKVAShowCommand.h"

class RKGfxRegion;

class RKVADrawList : public RKUnknown {
public:
    RKVADrawList() = default;
    ~RKVADrawList() override = default;

    void Add(const RKInterfacePtr<RKVAShowCommand>& command) { m_commands.push_back(command); }
    void Reserve(size_t count) { m_commands.reserve(count); }
    // Everything from the first differing pair on, in both lists.
    void AddChangedArea(RKGfxRegion& region, const RKVADrawList* previous) const;

    const std::vector<RKInterfacePtr<RKVAShowCommand>>& GetCommands() const { return m_commands; }

private:
    std::vector<RKInterfacePtr<RKVAShowCommand>> m_commands;
};
