#pragma once
// The bridge from the joystick to authored behaviour: joystick triggers
// register their hosts with an event code, shown page instances their script
// event handlers. While both kinds are registered the manager polls the
// joystick on every pass of the loop, reduces it to six direction bits and
// tells the hosts and fires the pages' joystick events.
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

class IRKJoystick;
class PLXActionHost;
class PLXScriptEventHandler;

class PLXJoystickManager : public RKUpdateTarget {
public:
    // The direction bits, with their event codes and script event ids.
    enum Bit : uint32_t { kUp = 0x01, kDown = 0x02, kLeft = 0x04, kRight = 0x08, kFire2 = 0x10, kFire1 = 0x20 };

    PLXJoystickManager();
    ~PLXJoystickManager() override;
    PLXJoystickManager(const PLXJoystickManager&) = delete;
    PLXJoystickManager& operator=(const PLXJoystickManager&) = delete;

    // add: append (host, bit of the code); otherwise remove one equal pair.
    void RegisterTrigger(PLXActionHost* host, int32_t code, bool add);
    // add: insert at the head; otherwise remove one equal entry.
    void RegisterPageHandler(PLXScriptEventHandler* handler, bool add);
    void SetRepeat(bool on) { m_repeat = on; }
    bool GetRepeat() const { return m_repeat; }
    void Update(uint32_t time, bool& keep) override;
    void ReleaseJoystick();
    void RemoveAllTriggers();

    // The bit of a joystick event code (0 for any other code), and back.
    static uint32_t BitOfCode(int32_t code);
    static int32_t CodeOfBit(uint32_t bit);
    bool IsPolling() const { return m_polling; }
    uint32_t GetLastBits() const { return m_lastBits; }

private:
    struct Registration {
        PLXActionHost* host;
        uint32_t bit;
        uint64_t id;
    };
    void RecomputeUpdates();
    bool IsRegistered(uint64_t id) const;
    bool IsPageHandler(PLXScriptEventHandler* handler) const;

    RKInterfacePtr<IRKJoystick> m_joystick;
    std::vector<Registration> m_triggers;
    std::vector<PLXScriptEventHandler*> m_pages; // newest first
    bool m_repeat = false;
    uint32_t m_lastBits = 0;
    bool m_polling = false;
    uint64_t m_nextId = 1;
};
