#pragma once
// Moves its object along an animation path of the page, from a start to an
// end position in hundred-thousandths of the path's length, turning it to
// the direction of travel when asked. Code 23 (19 when turning), class 3/55.
#include <cstdint>

#include "PLXCommon/Actions/PLXAnimationAction.h"
#include "PLXCommon/Objects/PLXAnimationFactory.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXAnimationPathAction : public PLXAnimationAction, public IPLXAnimationPathAction {
public:
    static constexpr int32_t kWhole = 100000;
    PLXAnimationPathAction() : PLXAnimationPathAction(PLXObjectCode(3, 55, 0)) {}
    explicit PLXAnimationPathAction(const PLXObjectCode& classCode) : PLXAnimationAction(classCode, 23) {}
    PLXAnimationPathAction(const PLXAnimationPathAction& other) = default;
    PLXActionListEntry* Clone() override { return new PLXAnimationPathAction(*this); }
    // The common fields, then the path's code, the turn flag, start, end and a text.
    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;

    PLXObjectCode GetPathCode() const override { return m_path; }
    void SetPathCode(const PLXObjectCode& code) { m_path = code; }
    bool GetTurn() const { return m_turn != 0; }
    int32_t GetStart() const { return m_start; }
    int32_t GetEnd() const { return m_end; }
    void SetPositions(int32_t start, int32_t end) { m_start = start, m_end = end; }

private:
    PLXObjectCode m_path = PLXObjectCode::Zero();
    uint8_t m_turn = 0;
    int32_t m_start = 0;
    int32_t m_end = kWhole;
    RKString m_text;
};
