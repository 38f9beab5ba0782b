#pragma once
// Drives an object by a small command program in the manner of turtle
// graphics: a position inside its container and a heading (0 up), moved,
// turned, scaled, waiting and jumping within the program, each command on
// its own clock. Runs the program once; loops and go-tos inside it may make
// it run for ever. Posts no synchronisation events.
#include <cstdint>
#include <vector>

#include "PLXCommon/Animation/PLXAnimationBase.h"
#include "PLXCommon/Objects/PLXDisplayData.h"
#include "rklib2/RKUtil2/RKRect.h"

class PLXAnimationTurtleStruct : public PLXAnimationBase {
public:
    struct Command {
        int32_t code = 0;
        int32_t angle = 0; // degrees
        int32_t first = 0;
        int32_t second = 0;
        int32_t duration = 0; // ms
        int32_t penColour = 0;
        int32_t flag = 0;
        // A stored command: the code and its seven values in stored order
        // (angle, first, second, duration, pen colour, flag, one unused).
        static Command FromStored(int32_t code, const int32_t (&values)[7]);
    };
    static constexpr int32_t kLastCode = 41;

    PLXAnimationTurtleStruct(PLXActiveGraphicalObject* owner, std::vector<Command> program,
                             PLXActionNotifyCallback* notify);
    PLXAnimationBase* Clone() const override { return new PLXAnimationTurtleStruct(*this); }
    uint32_t GetKindBits() const override { return 0x2013; }
    void Start() override;
    bool Step(uint32_t now) override;
    void BeginPass(uint32_t now) override;
    void BeginReturnPass(uint32_t now) override { (void)now; }

    float GetHeading() const { return m_heading; }
    int32_t GetProgramCounter() const { return m_pc; }
    bool IsPenDown() const { return m_penDown; }
    int32_t GetPenColour() const { return m_penColour; }

private:
    struct Loop {
        int32_t label, command, counter;
    };

    static PLXAnimationTiming Timing(PLXActionNotifyCallback* notify);
    void ComputeContainer();
    bool Interpret(uint32_t now);
    void Execute(const Command& c, int32_t index, uint32_t now);
    void Timed(uint32_t now, int32_t duration);
    void Instant(uint32_t now);
    void MoveTo(float x, float y, uint32_t now, int32_t duration);
    void Turn(float target, bool increasing, bool wraps, uint32_t now, int32_t duration);
    void ScaleBy(float x, float y, bool fixX, bool fixY, uint32_t now, int32_t duration);
    float RandomX();
    float RandomY();
    bool Advance(uint32_t now);
    Loop* LoopOf(int32_t index);

    PLXDisplayData m_own;
    std::vector<Command> m_program;
    float m_containerSize[2] = {0, 0};
    RKRect m_containerRect;
    uint32_t m_commandStart = 0;
    std::vector<Loop> m_loops;
    float m_halfWidth = 0, m_halfHeight = 0;
    int32_t m_pc = 0;
    bool m_firstRun = true;
    bool m_turning = false, m_moving = false, m_scaling = false;
    bool m_xFixed = false, m_yFixed = false;
    float m_position[2] = {0, 0};
    float m_from[2] = {0, 0};
    float m_goal[2] = {0, 0};
    float m_base[2] = {0, 0};
    float m_heading = 0;
    bool m_increasing = false, m_wraps = false;
    float m_targetHeading = 0;
    float m_scale[2] = {1, 1};
    float m_startScale[2] = {1, 1};
    float m_scaleChange[2] = {0, 0};
    uint32_t m_commandEnd = 0;
    bool m_waiting = false;
    int32_t m_penColour = 0;
    bool m_penDown = false, m_trail = false;
};
