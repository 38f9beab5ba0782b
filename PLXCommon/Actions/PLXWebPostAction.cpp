#include "PLXCommon/Actions/PLXWebPostAction.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptThread.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysThread.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKUtil2/RKNameValuePair.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptValue.h"

namespace PLXWebPostActionImpl {

// How often the player thread looks whether the post has finished.
constexpr int32_t kPollMs = 10;

RKString Encoded(const RKString& text)
{
    RKString out;
    out.URLEncode(text.GetText());
    return out;
}

// Form decoding of an answer: "+" is a space and "%" with two hexadecimal
// digits that byte (a zero byte dropped); a "%" without them stays as it is.
RKString Decoded(const char* text)
{
    const auto hex = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    std::string out;
    out.reserve(std::strlen(text));
    for (const char* p = text; *p; ++p) {
        if (*p == '+') {
            out += ' ';
        } else if (*p == '%' && hex(p[1]) >= 0 && hex(p[2]) >= 0) {
            const char byte = char(hex(p[1]) * 16 + hex(p[2]));
            if (byte)
                out += byte;
            p += 2;
        } else {
            out += *p;
        }
    }
    return RKString(out.c_str());
}

RKScriptValue TextValue(const RKString& text)
{
    return RKScriptValue(text.GetText(), int32_t(text.GetLength()));
}

} // namespace PLXWebPostActionImpl

PLXWebPostAction::PLXWebPostAction() : PLXActionListEntry(PLXObjectCode(3, 93, 0)) {}

PLXWebPostAction::PLXWebPostAction(const PLXObjectCode& code) : PLXActionListEntry(code) {}

PLXWebPostAction::PLXWebPostAction(const PLXWebPostAction& other)
    : PLXActionListEntry(other), PLXWebPost::PLXWebPostCallback(), RKUpdateTarget(), m_address(other.m_address),
      m_sendMode(other.m_sendMode), m_send(other.m_send), m_receiveMode(other.m_receiveMode),
      m_receive(other.m_receive), m_secure(other.m_secure)
{
}

PLXWebPostAction::~PLXWebPostAction()
{
    SetUpdating(false, 0);
    m_send.clear();
    m_receive.clear();
    Cancel();
}

void PLXWebPostAction::ReadList(RKFolderFile& file, int32_t mode, std::vector<Entry>& list)
{
    list.clear();
    if (mode == 1) {
        PLXStringField variable;
        PLXString::Read(file, variable);
        list.emplace_back(PLXStringField("data"), variable);
    } else if (mode == 2) {
        const uint32_t count = PLXFieldReader::U32(file);
        for (uint32_t i = 0; i < count; ++i) {
            // Each entry is read before it is kept: a count beyond the record
            // ends at its end.
            PLXStringField field, variable;
            PLXString::Read(file, field);
            PLXString::Read(file, variable);
            list.emplace_back(field, variable);
        }
    }
}

void PLXWebPostAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    PLXString::Read(file, m_address);
    m_send.clear();
    m_receive.clear();
    m_sendMode = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, 0);
    PLXFieldReader::Or([&] { ReadList(file, m_sendMode, m_send); return 0; }, 0);
    m_receiveMode = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, 0);
    PLXFieldReader::Or([&] { ReadList(file, m_receiveMode, m_receive); return 0; }, 0);
    m_secure = PLXFieldReader::Or([&] { return PLXFieldReader::U8(file); }, uint8_t(0));
}

bool PLXWebPostAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXWebPostAction*>(other);
    return o && o->m_address == m_address && o->m_sendMode == m_sendMode && o->m_send == m_send &&
           o->m_receiveMode == m_receiveMode && o->m_receive == m_receive;
}

int32_t PLXWebPostAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return 0;
}

void PLXWebPostAction::Detach(PLXActionHost* host)
{
    if (!host)
        return;
    m_host = nullptr;
    PLXActionListEntry::Detach(host);
    Cancel();
}

void PLXWebPostAction::Cancel()
{
    SetUpdating(false, 0);
    m_pending.Tell(PLXActionNotifyCallback::kAbandoned);
    if (m_post) {
        // The post goes on by itself; its answer is dropped with it.
        m_post->RemoveCallback(this);
        m_post->Release();
        m_post = nullptr;
        Release(); // the reference Execute took
    }
}

RKString PLXWebPostAction::CompleteAddress() const
{
    RKString address = m_address;
    // An address of either web scheme is kept as it stands.
    const char* text = address.GetText();
    if (strncasecmp(text, "http://", 7) != 0 && strncasecmp(text, "https://", 8) != 0) {
        RKString completed("http://");
        completed += text;
        return completed;
    }
    return address;
}

bool PLXWebPostAction::IsSecure() const
{
    return m_secure != 0 || strncasecmp(m_address.GetText(), "https://", 8) == 0;
}

RKString PLXWebPostAction::BuildBody(PLXScriptGlobalObject* scope) const
{
    using namespace PLXWebPostActionImpl;
    const auto valueOf = [&](const RKString& name, RKString& text) {
        RKScriptValue* value = scope ? scope->FindVariable(name) : nullptr;
        if (!value)
            return false;
        value->ToString(text);
        return true;
    };
    RKString body;
    if (m_sendMode == 1 && !m_send.empty()) {
        RKString text;
        valueOf(m_send.front().second, text);
        body = "data=";
        body += Encoded(text).GetText();
    } else if (m_sendMode == 2) {
        for (const Entry& e : m_send) {
            RKString text;
            if (!valueOf(e.second, text))
                continue;
            body += Encoded(e.first).GetText();
            body += "=";
            body += Encoded(text).GetText();
            body += "&";
        }
        body.RemoveSuffix("&");
    } else if (m_sendMode == 3 && !m_send.empty()) {
        body = m_send.front().first;
    }
    return body;
}

int32_t PLXWebPostAction::Execute(PLXActionNotifyCallback* callback, int32_t)
{
    if (m_post)
        Cancel();
    const RKString address = CompleteAddress();
    const RKString body = BuildBody(PLXActionScope::Of(m_host));
    auto* post = new PLXWebPost;
    if (!post->LoadInternetLibrary()) {
        post->Release();
        return 1;
    }
    m_post = post;
    m_playerThread = RKSysGetCurrentThreadId();
    AddRef(); // lives until the completion
    m_pending.Set(callback);
    SetUpdating(true, PLXWebPostActionImpl::kPollMs);
    post->Start(address.GetText(), body.GetText(), this, 1, IsSecure() ? 1 : 0);
    return 0;
}

void PLXWebPostAction::OnWebPostFinished(int32_t)
{
    // On the post's thread: the player thread, which looks at its update,
    // is only woken here.
    if (m_playerThread)
        RKSysPostThreadMessage(m_playerThread, RK_WM_NULL, 0, 0);
}

RKString PLXWebPostAction::DecodeAnswer(const char* text)
{
    return PLXWebPostActionImpl::Decoded(text ? text : "");
}

void PLXWebPostAction::ForEachPair(const RKString& answer,
                                   const std::function<void(const RKString&, const RKString&)>& take)
{
    using PLXWebPostActionImpl::Decoded;
    const std::string text = answer.GetText();
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find('&', at), text.size());
        RKNameValuePair pair(text.substr(at, end - at).c_str(), "=");
        if (pair.IsFound())
            take(Decoded(pair.GetName().GetText()), Decoded(pair.GetValue().GetText()));
        at = end + 1;
    }
}

void PLXWebPostAction::ApplyAnswer(const RKString& answer)
{
    using namespace PLXWebPostActionImpl;
    PLXScriptGlobalObject* scope = PLXActionScope::Of(m_host);
    auto* thread = dynamic_cast<PLXScriptThread*>(m_pending.Get());
    const auto pairs = [&](const std::function<void(const RKString&, const RKString&)>& take) { ForEachPair(answer, take); };
    try {
        switch (m_receiveMode) {
        case 1:
            if (scope && !m_receive.empty() && m_receive.front().second.GetLength() > 0)
                scope->SetVariable(m_receive.front().second, TextValue(Decoded(answer.GetText())));
            break;
        case 2:
            pairs([&](const RKString& name, const RKString& value) {
                for (const Entry& e : m_receive)
                    if (scope && e.first == name && e.second.GetLength() > 0)
                        scope->SetVariable(e.second, TextValue(value));
            });
            break;
        case 3:
            if (thread)
                thread->GetPendingResult() = TextValue(Decoded(answer.GetText()));
            break;
        case 4:
            if (thread) {
                auto* object = new RKScriptObject();
                RKScriptValue held(object);
                pairs([&](const RKString& name, const RKString& value) { object->Put(name, TextValue(value)); });
                thread->GetPendingResult() = held;
            }
            break;
        default:
            break;
        }
    } catch (...) {
        // What was set before stays.
    }
}

bool PLXWebPostAction::UpdateScheduled(uint32_t time, uint32_t& next)
{
    next = time + PLXWebPostActionImpl::kPollMs;
    if (!m_post)
        return true;
    if (!m_post->IsFinished())
        return true;
    next = 0xFFFFFFFFu;
    SetUpdating(false, 0);
    if (m_post->GetStatus() == PLXWebPost::kFinished)
        ApplyAnswer(m_post->GetResponse());
    m_post->RemoveCallback(this);
    m_post->Release();
    m_post = nullptr;
    m_pending.Tell(PLXActionNotifyCallback::kCompleted);
    Release(); // may delete this action: nothing follows
    return true;
}
