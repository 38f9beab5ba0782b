#pragma once
// Starts an event on a key going down (0x800401) or up (0x800402). Key
// 10000 is any key, with any modifiers and either event; modifier word
// 0xFFFF is any modifiers (otherwise 0x100 Ctrl, 0x200 Alt, 0x400 Shift).
// Class code 3/15.
#include <cstdint>

#include "PLXCommon/Actions/PLXTrigger.h"

class PLXKeyboardTrigger : public PLXTrigger {
public:
    static constexpr uint16_t kAnyKey = 10000;
    static constexpr uint16_t kAnyModifiers = 0xFFFF;
    static constexpr int32_t kKeyDown = 0x800401;
    static constexpr int32_t kKeyUp = 0x800402;

    PLXKeyboardTrigger() : PLXTrigger(PLXObjectCode(3, 15, 0)) {}
    // A probe.
    PLXKeyboardTrigger(int32_t event, uint16_t key, uint16_t modifiers)
        : PLXTrigger(PLXObjectCode(3, 15, 0)), m_event(event), m_key(key), m_modifiers(modifiers)
    {
    }
    PLXKeyboardTrigger(const PLXKeyboardTrigger& other) = default;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXTrigger* other) override;
    PLXTrigger* Clone() override { return new PLXKeyboardTrigger(*this); }

    int32_t GetEvent() const { return m_event; }
    uint16_t GetKey() const { return m_key; }
    uint16_t GetModifiers() const { return m_modifiers; }

private:
    int32_t m_event = kKeyDown;
    uint16_t m_key = 0xFFFF;
    uint16_t m_modifiers = kAnyModifiers;
};
