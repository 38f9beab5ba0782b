#pragma once
// A key message sent to the object with the keyboard focus, then to the page
// instances: action code 9 key down, 10 key up, 11 character. Never stored.
#include <cstdint>

#include "PLXCommon/Actions/PLXObjectAction.h"

class PLXKeyboardObjectAction : public PLXObjectAction {
public:
    PLXKeyboardObjectAction() : PLXObjectAction(PLXObjectCode(0, 0, 0)) {}
    PLXKeyboardObjectAction(const PLXKeyboardObjectAction& other) = default;

    PLXActionListEntry* Clone() override { return new PLXKeyboardObjectAction(*this); }
    virtual bool IsEqual(PLXActionListEntry* other);

    uint16_t GetKey() const { return m_key; }
    void SetKey(uint16_t key) { m_key = key; }
    uint16_t GetModifiers() const { return m_modifiers; }
    void SetModifiers(uint16_t modifiers) { m_modifiers = modifiers; }
    uint32_t GetKeyValue() const { return m_keyValue; }
    void SetKeyValue(uint32_t value) { m_keyValue = value; }

private:
    uint16_t m_key = 0;
    uint16_t m_modifiers = 0;
    uint32_t m_keyValue = 0;
};
