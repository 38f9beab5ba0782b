#pragma once
// Sent to a browser: navigate to an address (981) or to the one a script
// variable holds (982), stop, back, forward, home, poll the status (987),
// print (988; the value asks for the dialog) and refresh (989).
#include <cstdint>

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXBrowserAction : public PLXObjectAction {
public:
    enum Code : int32_t {
        kNavigate = 981, kNavigateToVariable = 982, kStop = 983, kBack = 984, kForward = 985, kHome = 986,
        kPoll = 987, kPrint = 988, kRefresh = 989,
    };
    // Below it a command index came first and the variable stood in the address.
    static constexpr uint32_t kCurrentCodesVersion = 0x5000019;

    PLXBrowserAction() : PLXBrowserAction(PLXObjectCode(3, 25, 0)) {}
    explicit PLXBrowserAction(const PLXObjectCode& classCode) : PLXObjectAction(classCode) {}
    PLXBrowserAction(const PLXBrowserAction& other) = default;

    void Read(RKFolderFile& file) override;
    // Equals stays the object action's; this compares the stored fields too.
    bool IsEqual(PLXActionListEntry* other);
    PLXActionListEntry* Clone() override { return new PLXBrowserAction(*this); }

    const RKString& GetAddress() const { return m_address; }
    void SetAddress(const RKString& address) { m_address = address; }
    const RKString& GetVariableName() const { return m_variable; }
    void SetVariableName(const RKString& name) { m_variable = name; }
    uint8_t GetFlag() const { return m_flag; }
    void SetFlag(uint8_t flag) { m_flag = flag; }

private:
    RKString m_address;
    uint8_t m_flag = 0;
    RKString m_variable;
};
