#include "PLXCommon/Player/PLXSCORMManager.h"

#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXPublication.h"

namespace PLXSCORMManagerNames {
const RKString kReady("JSREADY");
} // namespace PLXSCORMManagerNames

PLXSCORMManager::~PLXSCORMManager()
{
    SetUpdating(false, 0, 0);
}

bool PLXSCORMManager::IsHosted()
{
    return m_player.GetHostMode() == kHostedInPage && m_player.GetPublication() != nullptr;
}

bool PLXSCORMManager::IsReady()
{
    PLXPublication* publication = m_player.GetPublication();
    if (!publication)
        return false;
    RKScriptValue value;
    publication->GetVariable(PLXSCORMManagerNames::kReady, value);
    RKString text;
    value.ToString(text);
    return text == "true";
}

void PLXSCORMManager::Send(const PLXSCORMRequest& request)
{
    const RKString call = request.GetCallText();
    if (PLXPublication* publication = m_player.GetPublication()) {
        publication->SetVariable(PLXSCORMManagerNames::kReady, RKScriptValue("false"));
        m_player.OpenScriptLink(call.GetText());
    }
}

void PLXSCORMManager::Complete(const PLXSCORMRequest& request)
{
    if (request.callback)
        request.callback->OnComplete(RKScriptValue(0), 0);
}

void PLXSCORMManager::Initialize(IPLXSCORMManagerCallback* callback)
{
    Enqueue(PLXSCORMRequest(PLXSCORMRequest::kInitialize, callback));
}

void PLXSCORMManager::Commit(IPLXSCORMManagerCallback* callback)
{
    Enqueue(PLXSCORMRequest(PLXSCORMRequest::kCommit, callback));
}

void PLXSCORMManager::Finish(IPLXSCORMManagerCallback* callback)
{
    Enqueue(PLXSCORMRequest(PLXSCORMRequest::kFinish, callback));
}

void PLXSCORMManager::SetValue(const char* element, const RKScriptValue& value, IPLXSCORMManagerCallback* callback)
{
    PLXSCORMRequest request(PLXSCORMRequest::kSetValue, callback);
    request.element = element ? element : "";
    request.value = value;
    Enqueue(request);
}

void PLXSCORMManager::GetValue(const char* element, const char* text, IPLXSCORMManagerCallback* callback)
{
    PLXSCORMRequest request(PLXSCORMRequest::kGetValue, callback);
    request.element = element ? element : "";
    request.text = text ? text : "";
    Enqueue(request);
}

void PLXSCORMManager::Enqueue(const PLXSCORMRequest& request)
{
    m_requests.push_back(request);
    if (IsHosted()) {
        PLXPublication* publication = m_player.GetPublication();
        if (!publication->HasVariable(PLXSCORMManagerNames::kReady))
            publication->DefineVariable(PLXSCORMManagerNames::kReady, RKScriptValue("true"));
        if (IsReady() && m_requests.size() == 1)
            Send(m_requests.front());
    }
    SetUpdating(true, 0, 0);
}

bool PLXSCORMManager::UpdateScheduled(uint32_t time, uint32_t& next)
{
    if (IsHosted()) {
        if (!m_requests.empty() && IsReady()) {
            PLXSCORMRequest done = m_requests.front();
            m_requests.pop_front();
            Complete(done);
            if (!m_requests.empty())
                Send(m_requests.front());
        }
        next = m_requests.empty() ? 0xFFFFFFFFu : time + 1;
        return true;
    }
    while (!m_requests.empty()) {
        PLXSCORMRequest done = m_requests.front();
        m_requests.pop_front();
        Complete(done);
    }
    next = 0xFFFFFFFFu;
    return true;
}
