#include "PLXCommon/Script/PLXScriptTextFunctions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Script/IPLXTextCounts.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "platform/RKSysGuid.h"
#include "platform/RKSysLocaleInfo.h"
#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptObject.h"

namespace PLXScriptTextFunctionsDetail {

using PLXScriptMethodReply::Answer;

constexpr int32_t kReplaceCount = 10000;

std::string Text(const RKScriptValue& value)
{
    return PLXScriptMethodReply::TextOf(value);
}

RKScriptStatus& Undefined(RKScriptStatus& status, RKScriptExecutionContext* context)
{
    return Answer(status, context, RKScriptValue());
}

// A text object's counter, or null; raises 1030 for a dead object.
IPLXTextCounts* TextObject(const RKScriptValue& value)
{
    return dynamic_cast<IPLXTextCounts*>(value.GetObjectChecked());
}

#define PLX_TEXT_FUNCTION(name)                                                                                      \
    RKScriptStatus& name(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,           \
                         int32_t count, const RKScriptValue&)

PLX_TEXT_FUNCTION(CountLines)
{
    if (count < 1)
        return Undefined(status, context);
    if (args[0].IsObject()) {
        IPLXTextCounts* text = TextObject(args[0]);
        return text ? Answer(status, context, RKScriptValue(text->GetTextLineCount())) : Undefined(status, context);
    }
    if (!args[0].IsString())
        return Undefined(status, context);
    return Answer(status, context, RKScriptValue(PLXScriptTextFunctions::CountLines(Text(args[0]))));
}

PLX_TEXT_FUNCTION(CountWords)
{
    if (count < 1)
        return Undefined(status, context);
    if (args[0].IsObject()) {
        IPLXTextCounts* text = TextObject(args[0]);
        return text ? Answer(status, context, RKScriptValue(text->GetTextWordCount())) : Undefined(status, context);
    }
    if (!args[0].IsString())
        return Undefined(status, context);
    return Answer(status, context, RKScriptValue(PLXScriptTextFunctions::CountWords(Text(args[0]))));
}

PLX_TEXT_FUNCTION(TimeGetSeconds)
{
    (void)args;
    (void)count;
    PLXApp* app = PLXApp::GetCurrent();
    PLXPublication* pub = app ? app->GetPublication() : nullptr;
    const uint32_t now = app ? app->GetCurrentTime() : 0;
    const uint32_t start = pub ? pub->GetStartTime() : now;
    // The clock is 32-bit milliseconds: the difference wraps with it.
    return Answer(status, context, RKScriptValue(double(uint32_t(now - start)) / 1000.0));
}

PLX_TEXT_FUNCTION(RGB)
{
    const int32_t r = count > 0 ? args[0].ToInteger() : 0;
    const int32_t g = count > 1 ? args[1].ToInteger() : 0;
    const int32_t b = count > 2 ? args[2].ToInteger() : 0;
    const int32_t colour = (r & 0xFF) + 256 * (g & 0xFF) + 65536 * (b & 0xFF);
    return Answer(status, context, RKScriptValue(colour));
}

PLX_TEXT_FUNCTION(GenerateGUID)
{
    (void)args;
    (void)count;
    const std::string text = PLXScriptTextFunctions::NewGuidText();
    return Answer(status, context, PLXScriptMethodReply::TextValue(text));
}

PLX_TEXT_FUNCTION(StringReplace)
{
    if (count < 3)
        return Undefined(status, context);
    const std::string result = PLXScriptTextFunctions::Replace(Text(args[0]), Text(args[1]), Text(args[2]));
    return Answer(status, context, PLXScriptMethodReply::TextValue(result));
}

PLX_TEXT_FUNCTION(GetLocale)
{
    const std::string name = PLXScriptTextFunctions::Locale(count > 0 ? args[0].ToInteger() : 0);
    return Answer(status, context, PLXScriptMethodReply::TextValue(name));
}

#undef PLX_TEXT_FUNCTION

} // namespace PLXScriptTextFunctionsDetail

int32_t PLXScriptTextFunctions::CountLines(std::string_view text)
{
    int32_t lines = 1;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

int32_t PLXScriptTextFunctions::CountWords(std::string_view text)
{
    int32_t words = 0;
    bool inWord = false;
    for (char c : text) {
        const bool gap = c == ' ' || c == '\n' || c == '\t' || c == 0;
        words += !gap && !inWord;
        inWord = !gap;
    }
    return words;
}

namespace {

// Byte by byte, inline: the finds and replacements are short words, and a
// library call per place costs more than the compare or the copy itself.
bool SameBytes(const char* a, const char* b, size_t n)
{
    for (size_t k = 0; k < n; ++k)
        if (a[k] != b[k])
            return false;
    return true;
}

void CopyBytes(char* to, const char* from, size_t n)
{
    if (n > 16) {
        std::memcpy(to, from, n);
        return;
    }
    for (size_t k = 0; k < n; ++k)
        to[k] = from[k];
}

// The next place of a non-empty find at or after from: memchr to each
// candidate for the first letter (string_view's own search steps one byte
// at a time).
size_t FindFrom(std::string_view text, std::string_view find, size_t from)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* at = begin + std::min(from, text.size());
    while (size_t(end - at) >= find.size()) {
        at = static_cast<const char*>(std::memchr(at, find[0], size_t(end - at) - find.size() + 1));
        if (!at)
            return std::string_view::npos;
        if (SameBytes(at + 1, find.data() + 1, find.size() - 1))
            return size_t(at - begin);
        ++at;
    }
    return std::string_view::npos;
}

} // namespace

std::string PLXScriptTextFunctions::Replace(std::string_view text, std::string_view find, std::string_view with)
{
    // The first occurrence and up to 10,000 more, each search going on
    // after the text just put in (the string's own replacement rule).
    if (text.empty() || find.empty())
        return std::string(text);
    const size_t first = FindFrom(text, find, 0);
    if (first == std::string_view::npos)
        return std::string(text);
    int32_t left = PLXScriptTextFunctionsDetail::kReplaceCount + 1;
    if (find.size() == with.size()) {
        // Same length: the text copied whole, the replacements written over
        // it. The search goes on in the copy (past each replacement it is
        // the text itself), so that the bytes it reads are the ones about
        // to be written: a long text's copy has left the cache by then.
        std::string out(text);
        for (size_t at = first; at != std::string_view::npos && left > 0; --left) {
            CopyBytes(out.data() + at, with.data(), with.size());
            at = FindFrom(out, find, at + find.size());
        }
        return out;
    }
    // Otherwise the places first, then the result written once at its size.
    std::vector<size_t> places;
    for (size_t at = first; at != std::string_view::npos && left > 0; --left) {
        places.push_back(at);
        at = FindFrom(text, find, at + find.size());
    }
    std::string out;
    out.resize(text.size() - places.size() * find.size() + places.size() * with.size());
    char* to = out.data();
    size_t pos = 0;
    for (size_t at : places) {
        std::memcpy(to, text.data() + pos, at - pos);
        to += at - pos;
        CopyBytes(to, with.data(), with.size());
        to += with.size();
        pos = at + find.size();
    }
    std::memcpy(to, text.data() + pos, text.size() - pos);
    return out;
}

std::string PLXScriptTextFunctions::NewGuidText()
{
    RKSysGUID g;
    RKSysCreateGuid(g);
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", unsigned(g.Data1),
                  unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

std::string PLXScriptTextFunctions::Locale(int32_t kind)
{
    const uint32_t type = kind == 1   ? RK_LOCALE_SISO3166CTRYNAME
                          : kind == 2 ? RK_LOCALE_SISO639LANGNAME
                                      : RK_LOCALE_SABBREVCTRYNAME;
    char name[10] = {};
    if (RKSysGetLocaleInfo(RK_LOCALE_USER_DEFAULT, type, name, int32_t(sizeof name)) <= 0)
        return {};
    return name;
}

const PLXScriptMethodEntry PLXScriptTextFunctions::MethodTable[] = {
    {"TimeGetSeconds", PLXScriptTextFunctionsDetail::TimeGetSeconds, 1, 411},
    {"CountLines", PLXScriptTextFunctionsDetail::CountLines, 1, 418},
    {"CountWords", PLXScriptTextFunctionsDetail::CountWords, 1, 419},
    {"RGB", PLXScriptTextFunctionsDetail::RGB, 1, 1142},
    {"GenerateGUID", PLXScriptTextFunctionsDetail::GenerateGUID, 0, 0},
    {"StringReplace", PLXScriptTextFunctionsDetail::StringReplace, 1, 0},
    {"GetLocale", PLXScriptTextFunctionsDetail::GetLocale, 1, 1353},
    {nullptr, nullptr, 0, 0},
};
