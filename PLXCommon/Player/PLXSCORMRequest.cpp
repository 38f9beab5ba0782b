#include "PLXCommon/Player/PLXSCORMRequest.h"

#include <cstdio>
#include <string>

PLXSCORMRequest::PLXSCORMRequest(int32_t kindValue, IPLXSCORMManagerCallback* callbackValue)
    : kind(kindValue), callback(callbackValue)
{
    if (callback)
        callback->AddRef();
}

PLXSCORMRequest::PLXSCORMRequest(const PLXSCORMRequest& other)
    : kind(other.kind), element(other.element), value(other.value), text(other.text), callback(other.callback)
{
    if (callback)
        callback->AddRef();
}

PLXSCORMRequest& PLXSCORMRequest::operator=(const PLXSCORMRequest& other)
{
    if (this != &other) {
        if (other.callback)
            other.callback->AddRef();
        if (callback)
            callback->Release();
        kind = other.kind;
        element = other.element;
        value = other.value;
        text = other.text;
        callback = other.callback;
    }
    return *this;
}

PLXSCORMRequest::~PLXSCORMRequest()
{
    if (callback)
        callback->Release();
}

RKString PLXSCORMRequest::EscapeForScript(const char* source)
{
    std::string out;
    for (const char* p = source ? source : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\'': out += "\\'"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '<': out += "\\x3C"; break; // no "</script>" inside a page
        default:
            if (c < 0x20 || c == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += char(c);
            }
        }
    }
    return RKString(out.c_str());
}

RKString PLXSCORMRequest::GetCallText() const
{
    RKString call;
    switch (kind) {
    case kInitialize: call = "LMSInitialize()"; break;
    case kCommit: call = "LMSCommit()"; break;
    case kFinish: call = "LMSFinish()"; break;
    case kGetValue:
        call.Format("LMSGetValue(\"%s\",\"%s\")", EscapeForScript(element).GetText(), EscapeForScript(text).GetText());
        break;
    case kSetValue: {
        RKString literal;
        value.ToLiteralText(literal);
        if (value.IsString())
            call.Format("LMSSetValue(\"%s\",%s)", EscapeForScript(element).GetText(), literal.GetText());
        else
            call.Format("LMSSetValue(\"%s\",\"%s\")", EscapeForScript(element).GetText(),
                        EscapeForScript(literal).GetText());
        break;
    }
    default: break;
    }
    return call;
}
