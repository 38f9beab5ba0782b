#pragma once
// Sends publication variables to a web address as an HTTP form post and
// puts the server's answer back into variables (or hands it to the script
// that waits for it). The request runs on the web post's own thread; the
// action answers 0 and tells its waiter when the answer has been applied.
// Class code 3/93.
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Actions/PLXPendingWaiter.h"
#include "PLXCommon/Files/PLXStringField.h"
#include "PLXCommon/Script/PLXWebPost.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

class PLXScriptGlobalObject;

class PLXWebPostAction : public PLXActionListEntry,
                         public PLXWebPost::PLXWebPostCallback,
                         public RKUpdateTarget {
public:
    // (field name, variable name)
    using Entry = std::pair<PLXStringField, PLXStringField>;

    PLXWebPostAction();
    explicit PLXWebPostAction(const PLXObjectCode& code);
    // A copy has no host, no post and no waiter.
    PLXWebPostAction(const PLXWebPostAction& other);
    ~PLXWebPostAction() override;

    void Read(RKFolderFile& file) override;
    // The secure flag is not compared.
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXWebPostAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    // 0 when the post started, 1 otherwise.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    void OnWebPostFinished(int32_t status) override;
    bool UpdateScheduled(uint32_t time, uint32_t& next) override;

    // The body the send mode makes from the variables of the scope.
    RKString BuildBody(PLXScriptGlobalObject* scope) const;
    // The answer's pairs "name=value" joined by "&", each part decoded; a
    // pair without "=" or with "=" first is skipped.
    static void ForEachPair(const RKString& answer, const std::function<void(const RKString&, const RKString&)>& take);
    // Form decoding; a "%" not followed by two hexadecimal digits is kept.
    static RKString DecodeAnswer(const char* text);
    // The answer applied by the receive mode (on the player thread).
    void ApplyAnswer(const RKString& answer);
    // The address posted to: "http://" put in front of one without it.
    RKString CompleteAddress() const;
    bool IsSecure() const;

    void SetAddress(const char* address) { m_address = address; }
    void SetSendMode(int32_t mode) { m_sendMode = mode; }
    void SetReceiveMode(int32_t mode) { m_receiveMode = mode; }
    void SetSecure(bool on) { m_secure = on ? 1 : 0; }
    void AddSend(const char* field, const char* variable) { m_send.emplace_back(field, variable); }
    void AddReceive(const char* field, const char* variable) { m_receive.emplace_back(field, variable); }
    const RKString& GetAddress() const { return m_address; }
    int32_t GetSendMode() const { return m_sendMode; }
    int32_t GetReceiveMode() const { return m_receiveMode; }
    const std::vector<Entry>& GetSendList() const { return m_send; }
    const std::vector<Entry>& GetReceiveList() const { return m_receive; }
    bool IsRunning() const { return m_post != nullptr; }

private:
    static void ReadList(RKFolderFile& file, int32_t mode, std::vector<Entry>& list);
    void Cancel();

    PLXStringField m_address;
    int32_t m_sendMode = 0;
    std::vector<Entry> m_send;
    int32_t m_receiveMode = 0;
    std::vector<Entry> m_receive;
    uint8_t m_secure = 0;
    PLXActionHost* m_host = nullptr;
    PLXWebPost* m_post = nullptr;
    PLXPendingWaiter m_pending;
    uint32_t m_playerThread = 0;
};
