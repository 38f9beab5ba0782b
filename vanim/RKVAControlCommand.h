#pragma once
// Plays, stops or seeks a player: the one running the cell, or the nested
// player made for the target object.
#include "rklib2/RKUtil2/RKUnknown.h"
#include "vanim/IRKVACell.h"

class RKVAControlCommand : public RKUnknown, public virtual IRKVACommand {
public:
    enum Kind : int32_t { kPlay = 0, kStop = 1, kSeek = 2 };

    RKVAControlCommand() = default;
    RKVAControlCommand(int32_t target, int32_t kind, int32_t frame, int32_t origin)
        : m_target(target), m_kind(kind), m_frame(frame), m_origin(origin)
    {
    }
    ~RKVAControlCommand() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    RKInterfacePtr<IRKVACommand>* Clone(RKInterfacePtr<IRKVACommand>* out) override;
    void Execute(IRKVAMoviePlayer* player) override;
    bool IsControl() override { return true; }

    int32_t GetTarget() const { return m_target; }
    int32_t GetKind() const { return m_kind; }
    int32_t GetFrame() const { return m_frame; }
    int32_t GetOrigin() const { return m_origin; }

private:
    int32_t m_target = -1;
    int32_t m_kind = kPlay;
    int32_t m_frame = 0;
    int32_t m_origin = 0;
};
