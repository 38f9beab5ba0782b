#include "PLXCommon/Actions/PLXScoreAction.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXVariableChangeBatch.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "script/RKScriptValue.h"

namespace PLXScoreActionDetail {

const char* const kValue = "SCORE_VALUE";
const char* const kValueTotal = "SCORE_VALUE_TOTAL";
const char* const kValuePercent = "SCORE_VALUE_PERCENT";
const char* const kCorrect = "SCORE_CORRECT";
const char* const kIncorrect = "SCORE_INCORRECT";
const char* const kTotal = "SCORE_TOTAL";
const char* const kPercent = "SCORE_PERCENT";
const char* const kScaled = "SCORE_SCALED";

// A variable's number, truncated; 0 when it is no number.
int64_t Get(PLXScriptGlobalObject* scope, const char* name)
{
    RKScriptValue v;
    scope->GetVariable(name, v);
    const double d = std::trunc(v.ToNumber());
    if (std::isnan(d))
        return 0;
    return d >= 9.2e18 ? INT64_C(9200000000000000000) : d <= -9.2e18 ? -INT64_C(9200000000000000000) : int64_t(d);
}

void Set(PLXScriptGlobalObject* scope, const char* name, int64_t value)
{
    scope->SetVariable(name, RKScriptValue(double(value)));
}

void Add(PLXScriptGlobalObject* scope, const char* name, int64_t delta)
{
    Set(scope, name, Get(scope, name) + delta);
}

} // namespace PLXScoreActionDetail

PLXScoreAction::PLXScoreAction(const PLXScoreAction& other)
    : PLXActionListEntry(other), m_command(other.m_command), m_correct(other.m_correct), m_score(other.m_score),
      m_question(other.m_question), m_total(other.m_total), m_cumulative(other.m_cumulative)
{
}

void PLXScoreAction::SetAnswer(bool correct, int32_t score, int32_t total)
{
    m_correct = correct ? 1 : 0;
    m_score = score;
    m_total = total;
}

int64_t PLXScoreAction::RoundedPercent(int64_t a, int64_t b)
{
    return b == 0 ? 0 : (a * 100 + b / 2) / b;
}

void PLXScoreAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_command = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, int32_t(kAdd));
    m_correct = PLXFieldReader::Or([&] { return PLXFieldReader::U8(file); }, uint8_t(1));
    m_score = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, int32_t(0));
    PLXString::ReadOrDefault(file, m_question, "");
    m_total = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, m_score);
    m_cumulative = PLXFieldReader::Or([&] { return PLXFieldReader::U8(file); }, uint8_t(0));
    if (file.GetVersion() < kSplitTotalVersion) {
        if (m_correct == 2) {
            m_correct = 1;
        } else {
            m_score = m_total;
            // The magnitude, kept in range for the most negative number.
            m_total = m_total == INT32_MIN ? INT32_MAX : std::abs(m_total);
        }
    }
}

bool PLXScoreAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXScoreAction*>(other);
    return o && o->m_command == m_command && o->m_correct == m_correct && o->m_cumulative == m_cumulative &&
           o->m_score == m_score && o->m_total == m_total && o->m_question == m_question;
}

int32_t PLXScoreAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return 0;
}

void PLXScoreAction::Detach(PLXActionHost* host)
{
    m_host = nullptr;
    PLXActionListEntry::Detach(host);
}

void PLXScoreAction::Add(PLXScriptGlobalObject* s, int32_t sign)
{
    using namespace PLXScoreActionDetail;
    ::PLXScoreActionDetail::Add(s, kValue, int64_t(sign) * m_score);
    ::PLXScoreActionDetail::Add(s, kValueTotal, int64_t(sign) * m_total);
    Set(s, kValuePercent, RoundedPercent(Get(s, kValue), Get(s, kValueTotal)));
    ::PLXScoreActionDetail::Add(s, m_correct ? kCorrect : kIncorrect, sign);
    ::PLXScoreActionDetail::Add(s, kTotal, sign);
    const int64_t percent = RoundedPercent(Get(s, kCorrect), Get(s, kTotal));
    Set(s, kPercent, percent);
    s->SetVariable(kScaled, RKScriptValue(double(percent) / 100.0));
}

void PLXScoreAction::ScoreQuestion(PLXScriptGlobalObject* page, PLXScriptGlobalObject* s)
{
    using namespace PLXScoreActionDetail;
    if (!page->HasVariable(m_question))
        return;
    RKScriptValue record;
    page->GetVariable(m_question, record);
    bool earlier = false, earlierCorrect = false;
    int64_t earlierPoints = 0;
    if (record.GetKind() == RKScriptKindString) {
        RKString text;
        record.ToString(text);
        if (text.GetLength() > 0) {
            earlier = true;
            const std::string t(text.GetText(), size_t(text.GetLength()));
            const size_t semi = t.find(';');
            const std::string first = t.substr(0, semi);
            earlierCorrect = RKString(first.c_str()).EqualsNoCase("true");
            if (semi != std::string::npos)
                earlierPoints = std::strtoll(t.c_str() + semi + 1, nullptr, 10);
        }
    }
    const int64_t points = m_score + (m_cumulative ? earlierPoints : 0);
    char text[64];
    std::snprintf(text, sizeof text, "%s;%lld", m_correct ? "true" : "false", static_cast<long long>(points));
    page->SetVariable(m_question, RKScriptValue(text));
    ::PLXScoreActionDetail::Add(s, kValue, points - earlierPoints);
    if (!earlier)
        ::PLXScoreActionDetail::Add(s, kValueTotal, m_total);
    Set(s, kValuePercent, RoundedPercent(Get(s, kValue), Get(s, kValueTotal)));
    if (earlier) {
        if (earlierCorrect && !m_correct) {
            ::PLXScoreActionDetail::Add(s, kCorrect, -1);
            ::PLXScoreActionDetail::Add(s, kIncorrect, 1);
        } else if (!earlierCorrect && m_correct) {
            ::PLXScoreActionDetail::Add(s, kCorrect, 1);
            ::PLXScoreActionDetail::Add(s, kIncorrect, -1);
        }
    } else {
        ::PLXScoreActionDetail::Add(s, m_correct ? kCorrect : kIncorrect, 1);
        ::PLXScoreActionDetail::Add(s, kTotal, 1);
    }
    Set(s, kPercent, RoundedPercent(Get(s, kCorrect), Get(s, kTotal)));
}

void PLXScoreAction::ResetVariables()
{
    const int32_t which = m_score;
    if (which == 0 || which == 2) {
        auto* instance = dynamic_cast<PLXPageInstance*>(m_host->GetPageInstance());
        if (PLXPage* page = instance ? instance->GetPage() : nullptr)
            page->ResetVariables();
    }
    if (which == 1 || which == 2) {
        PLXApp* app = PLXApp::GetCurrent();
        if (PLXPublication* publication = app ? app->GetPublication() : nullptr)
            publication->ResetVariables();
    }
}

int32_t PLXScoreAction::Execute(PLXActionNotifyCallback*, int32_t)
{
    if (!m_host)
        return 2;
    PLXScriptGlobalObject* page = PLXActionScope::Of(m_host);
    if (!page)
        return 1;
    // The score lives in the topmost scope, the publication's.
    PLXScriptGlobalObject* scores = page;
    for (int32_t steps = 0; scores->GetParentScope() && steps < 64; ++steps)
        scores = scores->GetParentScope();
    PLXVariableChangeBatch batch(page);
    switch (m_command) {
    case kAdd:
        Add(scores, 1);
        break;
    case kTakeBack:
        Add(scores, -1);
        break;
    case kClear:
        for (const char* name : {PLXScoreActionDetail::kValue, PLXScoreActionDetail::kValueTotal,
                                 PLXScoreActionDetail::kValuePercent, PLXScoreActionDetail::kCorrect,
                                 PLXScoreActionDetail::kIncorrect, PLXScoreActionDetail::kTotal,
                                 PLXScoreActionDetail::kPercent, PLXScoreActionDetail::kScaled})
            scores->SetVariable(name, RKScriptValue(0));
        break;
    case kScoreQuestion:
        ScoreQuestion(page, scores);
        break;
    case kResetVariables:
        ResetVariables();
        break;
    default:
        break;
    }
    return 1;
}
