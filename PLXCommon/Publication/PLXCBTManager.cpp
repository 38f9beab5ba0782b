#include "PLXCommon/Publication/PLXCBTManager.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXCBTTrigger.h"
#include "PLXCommon/Objects/PLXContainerIterator.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/IPLXAnswerTextInput.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageInstance.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXSystemVariables.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "script/RKScriptValue.h"

namespace PLXCBTManagerDetail {

template <class F>
void ForChildren(PLXRecursiveObjectContainer* container, F&& f)
{
    PLXContainerIterator it(container);
    it.Open();
    for (PLXRecursiveObjectContainer* c = container->GetFirstChild(it.GetSlot(), false); c;
         c = container->GetNextChild(it.GetSlot(), false))
        f(c);
}

void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        const size_t at = out.size();
        out.resize(at + size_t(n) + 1);
        std::vsnprintf(out.data() + at, size_t(n) + 1, format, again);
        out.resize(at + size_t(n));
    }
    va_end(again);
}

void SetNumber(PLXScriptGlobalObject* scope, const char* name, double value)
{
    scope->SetVariable(RKString(name), RKScriptValue(value));
}

void SetBool(PLXScriptGlobalObject* scope, const char* name, bool value)
{
    RKScriptValue v;
    v.SetBoolean(value);
    scope->SetVariable(RKString(name), v);
}

void SetElement(PLXScriptGlobalObject* scope, const char* name, int32_t index, const RKScriptValue& value)
{
    scope->SetArrayElement(RKString(name), index, value);
}

RKScriptValue Bool(bool value)
{
    RKScriptValue v;
    v.SetBoolean(value);
    return v;
}

// The whole part, toward zero.
double Whole(double v)
{
    return v < 0 ? -double(int64_t(-v)) : double(int64_t(v));
}

PLXScriptGlobalObject* ScopeOf(PLXRecursiveObjectContainer* context)
{
    if (auto* instance = dynamic_cast<PLXPageInstance*>(context))
        return instance->GetScriptGlobalObject();
    return nullptr;
}

bool IsWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Characters [from, from + count) of the text.
RKString Part(const RKString& text, int32_t from, int32_t count)
{
    if (count <= 0)
        return RKString("");
    return RKString(std::string(text.GetText() + from, size_t(count)).c_str());
}

} // namespace PLXCBTManagerDetail

using namespace PLXCBTManagerDetail;

void PLXCBTManager::Question::SetChosen(int32_t answer, bool on)
{
    if (answer < 0)
        return;
    if (chosen.size() <= size_t(answer))
        chosen.resize(size_t(answer) + 1, 0);
    chosen[size_t(answer)] = on ? 1 : 0;
}

RKString& PLXCBTManager::Question::TypedText(uint32_t unique)
{
    return typedTexts[unique];
}

const char* PLXCBTManager::GetTypeName(int32_t type)
{
    static const char* const names[] = {"Single Select", "Single Select With Confirm", "Multi Select",
                                        "Text Input", "Text Input Multiple", "Drag and Drop",
                                        "Drag and Drop with Confirm", "Drag and Drop Multiple"};
    return type >= 0 && type <= 7 ? names[type] : "";
}

void PLXCBTManager::ClearQuestions()
{
    m_map.clear();
    m_questions.clear();
}

PLXCBTManager::Question* PLXCBTManager::FindQuestion(const PLXObjectCode& code)
{
    auto it = m_map.find(code);
    return it == m_map.end() ? nullptr : it->second;
}

PLXCBTManager::Topic& PLXCBTManager::TopicAt(int32_t index)
{
    if (index >= 0 && size_t(index) < m_topics.size())
        return m_topics[size_t(index)];
    return m_otherTopics[index];
}

const PLXCBTManager::Topic* PLXCBTManager::FindTopic(int32_t index) const
{
    if (index < 0)
        return nullptr;
    if (size_t(index) < m_topics.size())
        return &m_topics[size_t(index)];
    auto it = m_otherTopics.find(index);
    return it == m_otherTopics.end() ? nullptr : &it->second;
}

size_t PLXCBTManager::GetTopicStateCount() const
{
    if (m_otherTopics.empty())
        return m_topics.size();
    return std::max(m_topics.size(), size_t(m_otherTopics.rbegin()->first) + 1);
}

PLXCBTManager* PLXCBTManager::ForHost(PLXActionHost* host)
{
    auto* instance = dynamic_cast<PLXPageInstance*>(host ? host->GetPageInstance() : nullptr);
    PLXPage* page = instance ? instance->GetPage() : nullptr;
    PLXPublication* publication = page ? page->GetPublication() : nullptr;
    if (!publication)
        if (PLXApp* app = PLXApp::GetCurrent())
            publication = app->GetPublication();
    return publication ? publication->GetTestManager() : nullptr;
}

void PLXCBTManager::Initialise(PLXPublication* publication)
{
    ClearQuestions();
    if (!publication)
        return;
    if (PLXPublicationProperties* props = publication->GetPublicationProperties())
        m_options.CopyFrom(props->testOptions);
    m_topics.assign(size_t(m_options.GetTopicCount()), Topic());
    m_otherTopics.clear();
    PLXScriptGlobalObject* scope = publication;
    scope->SetVariable(RKString("Q_COURSE_ADMINISTRATOR"), RKScriptValue(m_options.administratorName.GetText()));
    scope->SetVariable(RKString("Q_COURSE_ADMINISTRATOR_EMAIL"),
                       RKScriptValue(m_options.administratorEmail.GetText()));
    for (int32_t i = 0; i < m_options.GetTopicCount(); ++i) {
        const PLXCBTPublicationOptions::Topic& topic = m_options.topics[size_t(i)];
        SetElement(scope, "Q_TOPIC_NAME", i, RKScriptValue(topic.name.GetText()));
        SetElement(scope, "Q_TOPIC_CRITICAL_PASS", i, Bool(topic.critical));
        SetElement(scope, "Q_TOPIC_PASS_VALUE", i, RKScriptValue(topic.passValue));
    }
    ForChildren(publication, [&](PLXRecursiveObjectContainer* chapter) {
        if (!PLXPublication::IsChapter(chapter))
            return;
        ForChildren(chapter, [&](PLXRecursiveObjectContainer* child) {
            PLXPage* page = PLXPublication::AsPage(child);
            if (!page)
                return;
            for (intptr_t position = page->HasQuestionFrames(); position != 0;) {
                auto question = std::make_unique<Question>();
                question->code = page->GetNextQuestionFrame(question->options, position);
                // The position is 0 after the player page's last frame, and
                // with the zero code when a walk runs past the last.
                if (question->code == PLXObjectCode::Zero())
                    break;
                if (PLXRecursiveObjectContainer* frame = page->FindChildByCode(question->code, true))
                    question->name = frame->GetName();
                const int32_t topic = question->options.topicIndex;
                if (topic >= 0 && topic < int32_t(m_topics.size()))
                    m_topics[size_t(topic)].hasQuestions = 1;
                m_map[question->code] = question.get();
                m_questions.push_back(std::move(question));
            }
        });
    });
    m_courseFinished = m_courseFailed = m_courseReported = false;
    UpdateScores(scope);
}

PLXRecursiveObjectContainer* PLXCBTManager::ResolveTarget(const PLXObjectCode& code,
                                                           PLXRecursiveObjectContainer* context)
{
    if (!context)
        return nullptr;
    if (code.HasClass(0, 4))
        return context;
    return context->FindChildByCode(code, true);
}

void PLXCBTManager::Fire(PLXRecursiveObjectContainer* context, const PLXObjectCode& code, int32_t event,
                         int32_t value)
{
    PLXCBTTrigger trigger(event, code, value);
    FireTrigger(context, &trigger);
}

void PLXCBTManager::FireTrigger(PLXRecursiveObjectContainer* object, PLXCBTTrigger* trigger)
{
    if (!object)
        return;
    if (object->IsPageInstance() || dynamic_cast<PLXObject*>(object))
        if (auto* host = dynamic_cast<PLXActionHost*>(object))
            host->FireTrigger(trigger);
    ForChildren(object, [&](PLXRecursiveObjectContainer* child) { FireTrigger(child, trigger); });
}

void PLXCBTManager::UpdateScoresOf(PLXRecursiveObjectContainer* context)
{
    if (PLXScriptGlobalObject* scope = ScopeOf(context))
        UpdateScores(scope);
}

void PLXCBTManager::NotifyFinished(Question& question, PLXRecursiveObjectContainer* context)
{
    const int32_t t = question.options.topicIndex;
    if (FindTopic(t)) {
        Topic& topic = TopicAt(t);
        if (topic.finished && !topic.finishReported) {
            topic.finishReported = 1;
            Fire(context, question.code, topic.passed ? kTopicPassed : kTopicFailed, t);
        }
    }
    if (m_courseFinished && !m_courseReported) {
        m_courseReported = true;
        Fire(context, question.code, m_courseFailed ? kCourseFailed : kCoursePassed, 0);
    }
}

void PLXCBTManager::SetUserAnswer(const PLXObjectCode& code, int32_t answer, PLXRecursiveObjectContainer* context)
{
    if (answer < 0 || answer > kMaxAnswerIndex)
        return;
    Question* q = FindQuestion(code);
    if (!q || q->state == kAnswered)
        return;
    q->state = kAnswering;
    PLXRecursiveObjectContainer* target = ResolveTarget(code, context);
    if (!target)
        return;
    bool scored = false;
    switch (q->options.questionType) {
    case kSingleSelect:
    case kDragAndDrop:
        q->SetChosen(answer, true);
        Fire(context, code, kAnswerChosen, answer);
        q->state = kAnswered;
        UpdateScoresOf(context);
        scored = true;
        Fire(context, target->GetObjectCode(), kQuestionAnswered, 1);
        break;
    case kSingleSelectWithConfirm:
    case kDragAndDropWithConfirm:
        q->SetChosen(answer, true);
        for (int32_t i = 0; i < int32_t(q->chosen.size()); ++i)
            if (i != answer && q->IsChosen(i)) {
                q->SetChosen(i, false);
                Fire(context, code, kAnswerUnchosen, i);
            }
        Fire(context, code, kAnswerChosen, answer);
        break;
    case kMultiSelect:
    case kDragAndDropMultiple:
        if (!q->IsChosen(answer)) {
            q->SetChosen(answer, true);
            Fire(context, code, kAnswerChosen, answer);
        }
        break;
    default:
        break;
    }
    if (!scored)
        UpdateScoresOf(context);
    NotifyFinished(*q, context);
}

void PLXCBTManager::ResetUserAnswer(const PLXObjectCode& code, int32_t answer, PLXRecursiveObjectContainer* context)
{
    if (answer < 0 || answer > kMaxAnswerIndex)
        return;
    Question* q = FindQuestion(code);
    if (!q || q->state == kAnswered)
        return;
    q->state = kAnswering;
    if (!ResolveTarget(code, context))
        return;
    const int32_t type = q->options.questionType;
    if (type != kTextInput && type != kTextInputMultiple) {
        q->SetChosen(answer, false);
        Fire(context, code, kAnswerUnchosen, answer);
    }
    const int32_t t = q->options.topicIndex;
    if (const Topic* state = FindTopic(t); state && state->finished && state->finishReported)
        TopicAt(t).finished = 0;
    m_courseFinished = m_courseReported = false;
    UpdateScoresOf(context);
}

void PLXCBTManager::ConfirmQuestion(const PLXObjectCode& code, PLXRecursiveObjectContainer* context)
{
    PLXRecursiveObjectContainer* target = ResolveTarget(code, context);
    Question* q = FindQuestion(code);
    if (!target || !q)
        return;
    q->state = kAnswered;
    const int32_t type = q->options.questionType;
    if (type == kTextInput || type == kTextInputMultiple)
        EvaluateTextAnswers(*q, target, context, false);
    Fire(context, target->GetObjectCode(), kQuestionAnswered, 1);
    UpdateScoresOf(context);
    NotifyFinished(*q, context);
}

void PLXCBTManager::ResetQuestion(const PLXObjectCode& code, PLXRecursiveObjectContainer* context)
{
    Question* q = FindQuestion(code);
    if (!q)
        return;
    const bool limited = q->options.limitAttempts != 0;
    if (limited && q->attemptsUsed == q->options.maxAttempts)
        return;
    ++q->attemptsUsed;
    q->state = kUnanswered;
    q->chosen.assign(q->chosen.size(), 0);
    PLXRecursiveObjectContainer* target = ResolveTarget(code, context);
    if (!target)
        return;
    const int32_t type = q->options.questionType;
    if (type == kTextInput || type == kTextInputMultiple)
        EvaluateTextAnswers(*q, target, context, false);
    UpdateScoresOf(context);
    Fire(context, code, kQuestionReset, 1);
    if (limited && q->attemptsUsed == q->options.maxAttempts)
        Fire(context, target->GetObjectCode(), kAttemptsUsedUp, 1);
}

void PLXCBTManager::ResetTopic(int32_t topic, PLXRecursiveObjectContainer* context)
{
    for (auto& q : m_questions)
        if (q->options.topicIndex == topic) {
            q->state = kUnanswered;
            q->attemptsUsed = 0;
        }
    if (FindTopic(topic))
        TopicAt(topic).finished = TopicAt(topic).finishReported = 0;
    m_courseFinished = m_courseReported = false;
    UpdateScoresOf(context);
}

void PLXCBTManager::ResetAll(PLXRecursiveObjectContainer* context)
{
    for (auto& q : m_questions) {
        q->state = kUnanswered;
        q->attemptsUsed = 0;
    }
    for (Topic& t : m_topics)
        t.finished = t.finishReported = 0;
    for (auto& [index, t] : m_otherTopics)
        t.finished = t.finishReported = 0;
    m_courseFinished = m_courseReported = false;
    UpdateScoresOf(context);
}

void PLXCBTManager::RestoreTextAnswers(PLXRecursiveObjectContainer* frame)
{
    if (!frame)
        return;
    Question* q = FindQuestion(frame->GetObjectCode());
    if (!q)
        return;
    PLXRecursiveObjectContainer* instance = nullptr;
    if (frame->IsPageInstance())
        instance = frame;
    else if (auto* object = dynamic_cast<PLXObject*>(frame))
        instance = object->GetPageInstance();
    if (!instance)
        return;
    const int32_t type = q->options.questionType;
    if (type == kTextInput || type == kTextInputMultiple)
        EvaluateTextAnswers(*q, frame, instance, true);
}

bool PLXCBTManager::IsQuestionAnswered(const PLXObjectCode& code)
{
    Question* q = FindQuestion(code);
    return q && q->state == kAnswered;
}

bool PLXCBTManager::IsCorrectAnswerChosen(const PLXObjectCode& code)
{
    Question* q = FindQuestion(code);
    if (!q || q->state != kAnswered)
        return false;
    const size_t n = std::min(q->options.answers.size(), q->chosen.size());
    for (size_t i = 0; i < n; ++i)
        if (q->chosen[i] && q->options.answers[i].correct)
            return true;
    return false;
}

bool PLXCBTManager::IsAnswerChosen(const PLXObjectCode& code, int32_t answer)
{
    Question* q = FindQuestion(code);
    return q && q->state == kAnswered && q->IsChosen(answer);
}

bool PLXCBTManager::AreAttemptsUsedUp(const PLXObjectCode& code)
{
    Question* q = FindQuestion(code);
    return q && q->state == kAnswered && q->options.limitAttempts && q->attemptsUsed >= q->options.maxAttempts;
}

bool PLXCBTManager::IsTopicFinished(int32_t topic) const
{
    const Topic* state = FindTopic(topic);
    return state && state->finished;
}

bool PLXCBTManager::IsTopicPassed(int32_t topic) const
{
    return IsTopicFinished(topic) && FindTopic(topic)->passed;
}

bool PLXCBTManager::IsTopicFailed(int32_t topic) const
{
    return IsTopicFinished(topic) && !FindTopic(topic)->passed;
}

// ---- scores ----

void PLXCBTManager::UpdateScores(PLXScriptGlobalObject* scope)
{
    if (!scope)
        return;
    struct TopicData {
        int32_t correct = 0, incorrect = 0, answered = 0, total = 0;
        double value = 0, totalPossible = 0, answeredPossible = 0;
        bool criticalFailure = false;
    };
    std::string report;
    if (m_options.reportHeader) {
        Append(report, "Course: %s\n", m_options.courseName.GetText());
        Append(report, "Trainer: %s\n", m_options.administratorName.GetText());
        Append(report, "TrainerEmail: %s\n", m_options.administratorEmail.GetText());
        Append(report, "Date taken: %s\n",
               PLXSystemVariables::FormatFullDate(PLXSystemVariables::GetCalendarTime()).c_str());
        if (scope->HasVariable(RKString("LOGIN_USER_NAME"))) {
            RKScriptValue user;
            scope->GetVariable(RKString("LOGIN_USER_NAME"), user);
            RKString text;
            user.ToString(text);
            Append(report, "User Name: %s\n", text.GetText());
        }
    }
    std::string lines;
    std::map<int32_t, TopicData> topics;
    auto topicAt = [&](int32_t t) -> TopicData* {
        if (t < 0)
            return nullptr; // a question of no topic counts for the course only
        return &topics[t];
    };
    double courseValue = 0, answeredPossible = 0, totalPossible = 0;
    int32_t correct = 0, incorrect = 0, answered = 0, total = 0;
    int32_t number = 1;
    for (auto& qp : m_questions) {
        Question& q = *qp;
        q.value = q.possible = 0.0;
        q.correct = q.incorrect = false;
        const int32_t t = q.options.topicIndex;
        const int32_t type = q.options.questionType;
        const bool summed = type == kMultiSelect || type == kTextInputMultiple || type == kDragAndDropMultiple;
        double best = 0.0;
        std::string details;
        bool seen = false;
        Append(lines, "%d:", number);
        Append(lines, "%s,", q.name.GetText());
        Append(lines, "%s,", GetTypeName(type));
        Append(lines, "%d,", q.attemptsUsed);
        for (size_t i = 0; i < q.options.answers.size(); ++i) {
            const PLXCBTOwnerOptions::Answer& a = q.options.answers[i];
            if (q.state == kAnswered && q.IsChosen(int32_t(i))) {
                q.value += a.value;
                if (!a.correct)
                    q.correct = false;
                else if (!seen)
                    q.correct = true;
                seen = true;
                Append(details, ",%s,%s,%0.2lf", a.text.GetText(), a.correct ? "CORRECT" : "INCORRECT", a.value);
            }
            if (summed) {
                if (a.value > 0)
                    q.possible += a.value;
            } else if (a.value > best) {
                best = a.value;
            }
        }
        if (!summed)
            q.possible += best;
        TopicData* topic = topicAt(t);
        if (q.state == kAnswered) {
            if (q.correct) {
                ++correct;
                if (topic)
                    ++topic->correct;
            } else {
                ++incorrect;
                if (topic)
                    ++topic->incorrect;
                q.incorrect = true;
                if (q.options.topicCritical && topic)
                    topic->criticalFailure = true;
                if (q.options.testCritical)
                    m_courseFinished = m_courseFailed = true;
            }
            ++answered;
            if (topic)
                ++topic->answered;
        }
        ++total;
        courseValue += q.value;
        if (q.state == kAnswered)
            answeredPossible += q.possible;
        totalPossible += q.possible;
        if (topic) {
            ++topic->total;
            topic->value += q.value;
            if (q.state == kAnswered)
                topic->answeredPossible += q.possible;
            topic->totalPossible += q.possible;
        }
        Append(lines, "%.02lf", q.value);
        lines += details;
        lines += "\n";
        ++number;
    }

    const double V = courseValue, A = answeredPossible, P = totalPossible;
    SetNumber(scope, "Q_SCORE_VALUE", V);
    SetNumber(scope, "Q_SCORE_CORRECT", correct);
    SetNumber(scope, "Q_SCORE_INCORRECT", incorrect);
    SetNumber(scope, "Q_SCORE_VALUE_POSSIBLE", A);
    SetNumber(scope, "Q_SCORE_TOTAL_POSSIBLE", P);
    SetNumber(scope, "Q_SCORE_VALUE_TOTAL_REMAINING", P - A);
    SetNumber(scope, "Q_SCORE_CURRENT_POSSIBLE", P - A + V);
    SetNumber(scope, "Q_SCORE_PERCENT_POSSIBLE", P > 0 ? (P - A + V) * 100 / P : 0);
    SetNumber(scope, "Q_SCORE_VALUE_PERCENT", A > 0 ? Whole(V * 100 / A) : 0);
    SetNumber(scope, "Q_SCORE_OVERALL_PERCENT", P > 0 ? V * 100 / P : 0);
    SetNumber(scope, "Q_SCORE_ANSWERED_QUESTIONS", answered);
    SetNumber(scope, "Q_SCORE_TOTAL_QUESTIONS", total);

    // Every topic of the options up to the highest one used, as zeroes when
    // no question has it; beyond the options only the topics used.
    std::vector<int32_t> visited;
    if (!topics.empty()) {
        const int32_t highest = topics.rbegin()->first;
        const int32_t dense = std::min(highest + 1, m_options.GetTopicCount());
        for (int32_t i = 0; i < dense; ++i)
            visited.push_back(i);
        for (auto it = topics.lower_bound(std::max(dense, 0)); it != topics.end(); ++it)
            visited.push_back(it->first);
    }
    std::string summary;
    for (const int32_t at : visited) {
        const TopicData& d = topics[at];
        const size_t i = size_t(at);
        SetElement(scope, "Q_TOPIC_CURRENT_VALUE", at, RKScriptValue(d.value));
        double current = 0;
        if (d.answeredPossible > 0) {
            current = d.value * 100 / d.answeredPossible;
            SetElement(scope, "Q_TOPIC_CURRENT_PERCENT", at, RKScriptValue(Whole(current)));
            SetElement(scope, "Q_TOPIC_OVERALL_PERCENT", at, RKScriptValue(Whole(d.value * 100 / d.totalPossible)));
        } else {
            SetElement(scope, "Q_TOPIC_CURRENT_PERCENT", at, RKScriptValue(0.0));
            SetElement(scope, "Q_TOPIC_OVERALL_PERCENT", at, RKScriptValue(0.0));
        }
        SetElement(scope, "Q_TOPIC_CURRENT_POSSIBLE", at, RKScriptValue(d.answeredPossible));
        SetElement(scope, "Q_TOPIC_TOTAL_POSSIBLE", at, RKScriptValue(d.totalPossible));
        SetElement(scope, "Q_TOPIC_VALUE_TOTAL_REMAINING", at, RKScriptValue(d.totalPossible - d.answeredPossible));
        SetElement(scope, "Q_TOPIC_CORRECT", at, RKScriptValue(double(d.correct)));
        SetElement(scope, "Q_TOPIC_INCORRECT", at, RKScriptValue(double(d.incorrect)));
        SetElement(scope, "Q_TOPIC_ANSWERED_QUESTIONS", at, RKScriptValue(double(d.answered)));
        SetElement(scope, "Q_TOPIC_TOTAL_QUESTIONS", at, RKScriptValue(double(d.total)));
        bool pass = false;
        if (at < m_options.GetTopicCount()) {
            const PLXCBTPublicationOptions::Topic& option = m_options.topics[i];
            if (!d.criticalFailure)
                pass = option.percentage ? current >= option.passValue : d.value >= option.passValue;
            Append(summary, "%s, %.02lf, %s\n", option.name.GetText(), d.value, pass ? "PASS" : "FAIL");
        }
        Topic& state = TopicAt(at);
        if (d.answered == d.total || d.criticalFailure) {
            state.finished = 1;
            state.passed = pass ? 1 : 0;
        }
        SetElement(scope, "Q_TOPIC_FINISHED", at, Bool(state.finished != 0));
        SetElement(scope, "Q_TOPIC_PASSED", at, Bool(state.finished && pass));
    }
    if (m_options.topicSummary)
        report += summary;
    if (m_options.questionDetails)
        report += lines;
    scope->SetVariable(RKString("Q_SCORE_COURSE_SUMMARY"), RKScriptValue(report.c_str(), int32_t(report.size())));

    if (!m_courseFinished) {
        bool unfinished = false, failed = false;
        for (size_t j = 0; j < m_topics.size(); ++j) {
            const Topic& state = m_topics[j];
            if (!state.hasQuestions)
                continue;
            if (!state.finished) {
                unfinished = true;
            } else if (!state.passed) {
                failed = true;
                if (j < size_t(m_options.GetTopicCount()) && m_options.topics[j].critical) {
                    unfinished = false;
                    break;
                }
            }
        }
        if (!unfinished) {
            m_courseFinished = true;
            m_courseFailed = failed;
        }
    }
    SetBool(scope, "Q_SCORE_COURSE_FINISHED", m_courseFinished);
    SetBool(scope, "Q_SCORE_COURSE_PASSED", m_courseFinished && !m_courseFailed);
}

// ---- typed answers ----

void PLXCBTManager::EvaluateTextAnswers(Question& question, PLXRecursiveObjectContainer* object,
                                        PLXRecursiveObjectContainer* context, bool restore)
{
    if (!object)
        return;
    ForChildren(object, [&](PLXRecursiveObjectContainer* child) {
        auto* input = dynamic_cast<IPLXAnswerTextInput*>(child);
        if (input && child->GetObjectCode().classId == 4 && input->IsAnswerInput()) {
            const uint32_t unique = child->GetObjectCode().uniqueNumber;
            if (restore) {
                input->SetAnswerText(question.TypedText(unique).GetText());
            } else if (question.state == kAnswered) {
                RKString typed = input->GetAnswerText();
                question.TypedText(unique) = typed;
                const int32_t count = int32_t(question.options.answers.size());
                int32_t first = 0, last = count - 1;
                const int32_t bound = input->GetBoundAnswer();
                if (bound != -1) {
                    first = bound;
                    last = bound < count ? bound : -1;
                }
                for (int32_t i = first; i <= last && i >= 0; ++i) {
                    const PLXCBTOwnerOptions::Answer& a = question.options.answers[size_t(i)];
                    RKString u = typed, e = a.matchText;
                    if (a.ignoreCase) {
                        u.MakeLower();
                        e.MakeLower();
                    }
                    if (MatchAnswerExpression(u, e)) {
                        question.SetChosen(i, true);
                        Fire(context, question.code, kAnswerChosen, i);
                    } else {
                        question.SetChosen(i, false);
                    }
                }
            } else if (question.state == kUnanswered) {
                input->ArmAnswerInput();
            }
        }
        EvaluateTextAnswers(question, child, context, restore);
    });
}

bool PLXCBTManager::NextAnswerToken(RKString& expression, RKString& token)
{
    token = RKString("");
    const std::string e(expression.GetText(), size_t(expression.GetLength()));
    if (e.empty())
        return false;
    auto keep = [&](size_t from) { expression = RKString(from < e.size() ? e.substr(from).c_str() : ""); };
    if (e[0] == '(') {
        int depth = 1;
        size_t i = 1;
        for (; i < e.size() && depth > 0; ++i) {
            if (e[i] == '(')
                ++depth;
            else if (e[i] == ')')
                --depth;
        }
        token = RKString(e.substr(0, i).c_str());
        keep(i);
        return true;
    }
    if (e[0] == '"') {
        std::string t = "\"";
        size_t i = 1;
        bool closed = false;
        while (i < e.size()) {
            const char c = e[i++];
            if (c == '\\' && i < e.size()) {
                t += e[i++];
            } else if (c == '"') {
                t += c;
                closed = true;
                break;
            } else {
                t += c;
            }
        }
        token = RKString(t.c_str());
        keep(closed ? i : e.size());
        return true;
    }
    size_t start = e.find_first_not_of(' ');
    if (start == std::string::npos)
        start = e.size();
    const size_t stop = e.find_first_of(" &|(!+-", start);
    if (stop == std::string::npos) {
        token = RKString(e.substr(start).c_str());
        expression = RKString("");
    } else {
        token = RKString(e.substr(start, stop - start).c_str());
        keep(stop + 1);
    }
    return true;
}

bool PLXCBTManager::MatchAnswerExpression(const RKString& text, const RKString& expression)
{
    // Past the bounds no part of the answer is judged: nothing matches.
    if (expression.GetLength() > kMaxAnswerLength)
        return false;
    bool exceeded = false;
    const bool match = MatchAnswerExpression(text, expression, 0, exceeded);
    return match && !exceeded;
}

bool PLXCBTManager::EnclosedInBrackets(const char* e, int32_t n)
{
    if (n < 2 || e[0] != '(' || e[n - 1] != ')')
        return false;
    // "(a) or (b)": the first bracket closes before the end.
    int32_t depth = 0;
    for (int32_t i = 0; i < n - 1; ++i) {
        if (e[i] == '(')
            ++depth;
        else if (e[i] == ')' && --depth == 0)
            return false;
    }
    return true;
}

bool PLXCBTManager::MatchAnswerExpression(const RKString& text, const RKString& expression, int32_t depth,
                                          bool& exceeded)
{
    const int32_t n = expression.GetLength();
    // An expression nested deeper than any author writes matches nothing.
    if (depth > kMaxAnswerDepth)
        exceeded = true;
    if (n == 0 || exceeded)
        return false;
    const char* e = expression.GetText();
    if (EnclosedInBrackets(e, n))
        return MatchAnswerExpression(text, Part(expression, 1, n - 2), depth + 1, exceeded);
    RKString rest = expression;
    RKString term;
    RKString token;
    while (NextAnswerToken(rest, token)) {
        RKString lower = token.ToLowerCopy();
        if (lower == RKString("not"))
            return !MatchAnswerExpression(text, rest, depth + 1, exceeded);
        if (lower == RKString("and"))
            return MatchAnswerExpression(text, term, depth + 1, exceeded) &&
                   MatchAnswerExpression(text, rest, depth + 1, exceeded);
        if (lower == RKString("or"))
            return MatchAnswerExpression(text, term, depth + 1, exceeded) ||
                   MatchAnswerExpression(text, rest, depth + 1, exceeded);
        if (!term.IsEmpty()) {
            RKString next = token;
            if (!rest.IsEmpty()) {
                next += " ";
                next += rest;
            }
            return MatchAnswerExpression(text, term, depth + 1, exceeded) ||
                   MatchAnswerExpression(text, next, depth + 1, exceeded);
        }
        term = token;
    }
    if (term.IsEmpty())
        return false;
    if (term.GetText()[0] == '"')
        term = Part(term, 1, term.GetLength() - 2);
    if (term.IsEmpty())
        return false;
    // Any occurrence that stands as a whole word answers: "comparison paris"
    // holds "paris" after the one inside "comparison".
    const std::string_view t(text.GetText(), size_t(text.GetLength()));
    const std::string_view word(term.GetText(), size_t(term.GetLength()));
    for (size_t at = t.find(word); at != std::string_view::npos; at = t.find(word, at + 1)) {
        const size_t after = at + word.size();
        if ((at == 0 || !IsWordCharacter(t[at - 1])) && (after >= t.size() || !IsWordCharacter(t[after])))
            return true;
    }
    return false;
}
