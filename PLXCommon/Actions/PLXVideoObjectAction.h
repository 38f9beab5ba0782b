#pragma once
// Sent to a video object: play a range (320), stop keeping the position
// (321), seek (322) or stop and go back to the start (323). The first value
// is the start or the seek position, the second the end or the seek mode.
#include <cstdint>

#include "PLXCommon/Actions/PLXObjectAction.h"

class PLXVideoObjectAction : public PLXObjectAction {
public:
    static constexpr int32_t kPlay = 320;
    static constexpr int32_t kStop = 321;
    static constexpr int32_t kSeek = 322;
    static constexpr int32_t kRewind = 323;
    // Below it the codes 200, 201 and 204 stood for play, stop and seek.
    static constexpr uint32_t kCurrentCodesVersion = 0x5000019;

    PLXVideoObjectAction() : PLXVideoObjectAction(PLXObjectCode(3, 5, 0)) {}
    explicit PLXVideoObjectAction(const PLXObjectCode& classCode) : PLXObjectAction(classCode) {}
    PLXVideoObjectAction(const PLXVideoObjectAction& other) = default;

    // The object-action fields, then the two values and the events flag;
    // each missing field keeps its default.
    void Read(RKFolderFile& file) override;
    // Equals stays the object action's; this compares the stored fields too.
    bool IsEqual(PLXActionListEntry* other);
    PLXActionListEntry* Clone() override { return new PLXVideoObjectAction(*this); }

    int32_t GetFirstValue() const { return m_first; }
    void SetFirstValue(int32_t v) { m_first = v; }
    int32_t GetSecondValue() const { return m_second; }
    void SetSecondValue(int32_t v) { m_second = v; }
    bool GetEventFlag() const { return m_events != 0; }
    void SetEventFlag(bool on) { m_events = on ? 1 : 0; }

private:
    int32_t m_first = -1;
    int32_t m_second = -1;
    uint8_t m_events = 1;
};
