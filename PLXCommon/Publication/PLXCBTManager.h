#pragma once
// The keeper of a publication's test state: every question frame of every
// page with the answers the reader chose, whether each question is
// answered, the attempts used, and whether each topic and the course are
// finished and passed. Every change recomputes the scores into publication
// variables ("Q_SCORE_...", "Q_TOPIC_...") and announces itself by firing
// test triggers into the page instance and everything below it.
//
// Answers are numbered from 0 here; at most eleven (0 to 10) can be chosen
// or un-chosen one at a time. Player thread only.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "PLXCommon/Actions/PLXCBTOwnerOptions.h"
#include "PLXCommon/Objects/PLXObjectCode.h"
#include "PLXCommon/Publication/PLXCBTPublicationOptions.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXActionHost;
class PLXCBTTrigger;
class PLXPublication;
class PLXRecursiveObjectContainer;
class PLXScriptGlobalObject;

class PLXCBTManager {
public:
    enum Event : int32_t {
        kAnswerChosen = 0x880001,
        kAnswerUnchosen = 0x880002,
        kQuestionAnswered = 0x880003,
        kQuestionReset = 0x880004,
        kAttemptsUsedUp = 0x880005,
        kTopicPassed = 0x880006,
        kTopicFailed = 0x880007,
        kCoursePassed = 0x880008,
        kCourseFailed = 0x880009,
    };
    enum QuestionState : int32_t { kUnanswered = 0, kAnswering = 1, kAnswered = 2 };
    enum QuestionType : int32_t {
        kSingleSelect = 0, kSingleSelectWithConfirm = 1, kMultiSelect = 2, kTextInput = 3,
        kTextInputMultiple = 4, kDragAndDrop = 5, kDragAndDropWithConfirm = 6, kDragAndDropMultiple = 7,
    };
    static constexpr int32_t kMaxAnswerIndex = 10;

    struct Topic {
        uint8_t finishReported = 0;
        uint8_t finished = 0;
        uint8_t passed = 0;
        uint8_t hasQuestions = 0;
    };

    struct Question {
        PLXObjectCode code;
        RKString name;
        PLXCBTOwnerOptions options;
        int32_t state = kUnanswered;
        std::vector<uint8_t> chosen; // by answer index
        // By the input text object's unique number, which may be any 32-bit value.
        std::map<uint32_t, RKString> typedTexts;
        int32_t attemptsUsed = 0;
        bool correct = false;
        bool incorrect = false;
        double value = 0.0;
        double possible = 0.0;

        bool IsChosen(int32_t answer) const
        {
            return answer >= 0 && size_t(answer) < chosen.size() && chosen[size_t(answer)] != 0;
        }
        void SetChosen(int32_t answer, bool on);
        RKString& TypedText(uint32_t unique);
    };

    PLXCBTManager() = default;
    ~PLXCBTManager() { ClearQuestions(); }
    PLXCBTManager(const PLXCBTManager&) = delete;
    PLXCBTManager& operator=(const PLXCBTManager&) = delete;

    // Takes the test options and every question frame of the publication,
    // sets the course and topic variables and the first scores.
    void Initialise(PLXPublication* publication);
    // The test of the publication of the host's page (the running
    // publication's when the page has none), or null.
    static PLXCBTManager* ForHost(PLXActionHost* host);
    void ClearQuestions();
    Question* FindQuestion(const PLXObjectCode& code);

    // The context is the page instance the request arises in: the target is
    // looked up below it, triggers go into it, and its scope gets the scores.
    void SetUserAnswer(const PLXObjectCode& code, int32_t answer, PLXRecursiveObjectContainer* context);
    void ResetUserAnswer(const PLXObjectCode& code, int32_t answer, PLXRecursiveObjectContainer* context);
    void ConfirmQuestion(const PLXObjectCode& code, PLXRecursiveObjectContainer* context);
    void ResetQuestion(const PLXObjectCode& code, PLXRecursiveObjectContainer* context);
    void ResetTopic(int32_t topic, PLXRecursiveObjectContainer* context);
    void ResetAll(PLXRecursiveObjectContainer* context);
    // A question frame shown again gets its typed answers back.
    void RestoreTextAnswers(PLXRecursiveObjectContainer* frame);

    bool IsQuestionAnswered(const PLXObjectCode& code);
    bool IsCorrectAnswerChosen(const PLXObjectCode& code);
    bool IsAnswerChosen(const PLXObjectCode& code, int32_t answer);
    bool AreAttemptsUsedUp(const PLXObjectCode& code);
    bool IsTopicFinished(int32_t topic) const;
    bool IsTopicPassed(int32_t topic) const;
    bool IsTopicFailed(int32_t topic) const;

    // Offers the trigger to the object's action host and to every object
    // below it, depth first.
    void FireTrigger(PLXRecursiveObjectContainer* object, PLXCBTTrigger* trigger);
    // Recomputes every score and the result report into the scope.
    void UpdateScores(PLXScriptGlobalObject* scope);
    // Typed answers of text-input questions: judged (answered), put back
    // (restore) or the inputs re-armed (unanswered).
    void EvaluateTextAnswers(Question& question, PLXRecursiveObjectContainer* object,
                             PLXRecursiveObjectContainer* context, bool restore);
    // Whether the typed text satisfies an answer expression of words,
    // quoted phrases, brackets and "and", "or", "not".
    static bool MatchAnswerExpression(const RKString& text, const RKString& expression);
    // The next token of the expression, which keeps the rest; false when empty.
    static bool NextAnswerToken(RKString& expression, RKString& token);
    // Brackets, operators and terms nest no deeper than this, in an
    // expression no longer than this; past either nothing matches.
    static constexpr int32_t kMaxAnswerDepth = 256, kMaxAnswerLength = 1024;
    static const char* GetTypeName(int32_t type);

    const PLXCBTPublicationOptions& GetOptions() const { return m_options; }
    // The topics of the publication's options; FindTopic also answers the
    // topics beyond them that questions named.
    const std::vector<Topic>& GetTopics() const { return m_topics; }
    const Topic* FindTopic(int32_t index) const;
    // One more than the highest topic index with a state.
    size_t GetTopicStateCount() const;
    const std::list<std::unique_ptr<Question>>& GetQuestions() const { return m_questions; }
    bool IsCourseFinished() const { return m_courseFinished; }
    bool IsCourseFailed() const { return m_courseFailed; }

private:
    static bool MatchAnswerExpression(const RKString& text, const RKString& expression, int32_t depth,
                                      bool& exceeded);
    // Whether one bracket pair holds the whole expression.
    static bool EnclosedInBrackets(const char* e, int32_t n);
    struct CodeHash {
        size_t operator()(const PLXObjectCode& c) const
        {
            return size_t(uint32_t(uint16_t(c.kind)) << 16 | uint16_t(c.classId)) * 31u + c.uniqueNumber;
        }
    };

    // The question's target below the context: the context itself for a page code.
    static PLXRecursiveObjectContainer* ResolveTarget(const PLXObjectCode& code, PLXRecursiveObjectContainer* context);
    void Fire(PLXRecursiveObjectContainer* context, const PLXObjectCode& code, int32_t event, int32_t value);
    void UpdateScoresOf(PLXRecursiveObjectContainer* context);
    void NotifyFinished(Question& question, PLXRecursiveObjectContainer* context);
    Topic& TopicAt(int32_t index);

    PLXCBTPublicationOptions m_options;
    std::vector<Topic> m_topics;
    // Topic indices from a question record beyond the options' topics: kept
    // apart, so a far index costs one entry and not an array up to it.
    std::map<int32_t, Topic> m_otherTopics;
    bool m_courseFinished = false;
    bool m_courseFailed = false;
    bool m_courseReported = false;
    std::unordered_map<PLXObjectCode, Question*, CodeHash> m_map;
    std::list<std::unique_ptr<Question>> m_questions;
};
