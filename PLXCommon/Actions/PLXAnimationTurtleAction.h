#pragma once
// Draws its host object with a program of turtle commands (code 48,
// class 3/81). Each stored command is a code and seven values; the turtle
// animation takes them as angle, first, second, duration, pen colour,
// flag and one unused value.
#include <array>
#include <cstdint>
#include <vector>

#include "PLXCommon/Actions/PLXAnimationAction.h"

class PLXAnimationTurtleAction : public PLXAnimationAction {
public:
    struct Command {
        int32_t code = 48;
        std::array<int32_t, 7> values{}; // the sixth is a flag, held as 0 or 1
        bool operator==(const Command&) const = default;
    };

    PLXAnimationTurtleAction() : PLXAnimationTurtleAction(PLXObjectCode(3, 81, 0)) {}
    explicit PLXAnimationTurtleAction(const PLXObjectCode& classCode) : PLXAnimationAction(classCode, 48) {}
    PLXAnimationTurtleAction(const PLXAnimationTurtleAction& other) = default;
    PLXActionListEntry* Clone() override { return new PLXAnimationTurtleAction(*this); }
    // The common fields, then a 32-bit count and each command's code and values.
    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    // Only a graphical object can be drawn: it becomes the target whatever
    // was stored; any other host is refused (0).
    int32_t Attach(PLXActionHost* host) override;

    const std::vector<Command>& GetCommands() const { return m_commands; }
    void AddCommand(int32_t code, const std::array<int32_t, 7>& values);

private:
    std::vector<Command> m_commands;
};
