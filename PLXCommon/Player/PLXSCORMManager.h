#pragma once
// Learning-management reporting: queues the publication's calls and, when
// the player runs inside a hosting page, hands them one at a time to the
// page's script, which sets "JSREADY" back to "true" when a call is done.
// Stand-alone, every call completes on the next update.
#include <list>

#include "PLXCommon/Player/PLXSCORMRequest.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

class PLXPlayer;

class PLXSCORMManager : public RKUpdateTarget {
public:
    static constexpr int32_t kHostedInPage = 3;

    explicit PLXSCORMManager(PLXPlayer& player) : m_player(player) {}
    ~PLXSCORMManager() override;

    bool UpdateScheduled(uint32_t time, uint32_t& next) override;
    virtual void Initialize(IPLXSCORMManagerCallback* callback);
    virtual void Commit(IPLXSCORMManagerCallback* callback);
    virtual void Finish(IPLXSCORMManagerCallback* callback);
    virtual void SetValue(const char* element, const RKScriptValue& value, IPLXSCORMManagerCallback* callback);
    virtual void GetValue(const char* element, const char* text, IPLXSCORMManagerCallback* callback);
    virtual void Enqueue(const PLXSCORMRequest& request);

    size_t GetWaitingCount() const { return m_requests.size(); }

private:
    bool IsHosted();
    void Send(const PLXSCORMRequest& request);
    bool IsReady();
    static void Complete(const PLXSCORMRequest& request);

    PLXPlayer& m_player;
    std::list<PLXSCORMRequest> m_requests;
};
