// The test manager over writer-made publications: question records taken
// from the pages' question lists when the publication starts, the triggers
// each kind of question fires, attempts, topic and course finishing, the
// score variables and the result report.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/Actions/PLXCBTAction.h"
#include "PLXCommon/Actions/PLXCBTTrigger.h"
#include "PLXCommon/Actions/PLXEventCondition.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Publication/IPLXAnswerTextInput.h"
#include "PLXCommon/Publication/PLXCBTManager.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXCommon/Publication/PLXPlayerPublication.h"
#include "PLXCommon/tests/PLXTestWrittenPages.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "script/RKScriptValue.h"
#include "script/tests/ScriptRunFixture.h"

namespace {

struct Fired {
    int32_t event;
    uint32_t unique;
    int32_t value;
    bool operator==(const Fired& o) const { return event == o.event && unique == o.unique && value == o.value; }
};

std::ostream& operator<<(std::ostream& out, const Fired& f)
{
    return out << std::hex << f.event << std::dec << "/" << f.unique << "/" << f.value;
}

// An object of the page that hears every test trigger fired below the page.
class Listener : public PLXObject {
public:
    explicit Listener(const PLXObjectCode& code, const char* name = "") : PLXObject(code)
    {
        SetName(name);
        GetPropertySets().CreateDefaultSet();
    }
    PLXObjectProperties* CreateProperties() override { return new PLXObjectObjectProperties; }
    PLXObject* Clone() const override { return new Listener(*this); }
    void FireTrigger(PLXTrigger* probe) override
    {
        if (auto* t = dynamic_cast<PLXCBTTrigger*>(probe); t && heard)
            heard->push_back({t->GetEvent(), t->GetCode().uniqueNumber, t->GetValue()});
    }
    std::vector<Fired>* heard = nullptr;
};

// An input text object of a question frame.
class Input : public Listener, public IPLXAnswerTextInput {
public:
    Input(int32_t unique, int32_t bound) : Listener(PLXObjectCode(1, 4, unique)), bound(bound) {}
    bool IsAnswerInput() override { return true; }
    int32_t GetBoundAnswer() override { return bound; }
    RKString GetAnswerText() override { return text; }
    void SetAnswerText(const char* t) override { text = t; }
    void ArmAnswerInput() override { ++armed; }
    int32_t bound;
    RKString text;
    int armed = 0;
};

const char* const kVariables = R"(    variables
      var "Q_SCORE_VALUE" 0
      var "Q_SCORE_CORRECT" 0
      var "Q_SCORE_INCORRECT" 0
      var "Q_SCORE_VALUE_POSSIBLE" 0
      var "Q_SCORE_TOTAL_POSSIBLE" 0
      var "Q_SCORE_VALUE_PERCENT" 0
      var "Q_SCORE_PERCENT_POSSIBLE" 0
      var "Q_SCORE_ANSWERED_QUESTIONS" 0
      var "Q_SCORE_TOTAL_QUESTIONS" 0
      var "Q_SCORE_COURSE_FINISHED" false
      var "Q_SCORE_COURSE_PASSED" false
      var "Q_SCORE_COURSE_SUMMARY" ""
      var "Q_COURSE_ADMINISTRATOR" ""
      var "LOGIN_USER_NAME" ""
      var "Q_TOPIC_NAME" null
      var "Q_TOPIC_PASSED" null
      var "Q_TOPIC_CURRENT_PERCENT" null
)";

class TestManager : public ScriptFixture {
protected:
    // A publication with two topics and the given pages, started.
    void Open(const std::string& pages, const std::string& topics = "      topic \"Capitals\" 60 1 0\n"
                                                                         "      topic \"Rivers\" 10 0 1\n")
    {
        const std::string description = PLXTestWrittenPages::Head(0x05000110) +
                                        "publication\n  properties title \"Quiz\"\n"
                                        "    tests course \"Geography\" administrator \"Ann\" email \"ann@example.org\"\n" +
                                        topics + kVariables + "  chapter 0/2/1\n" + pages;
        written = std::make_unique<PLXTestWrittenPages::Written>(description);
        ASSERT_FALSE(written->path.empty());
        PLXPlayerPage::SetDefaultPool(written->pool.get());
        pub = std::make_unique<PLXPlayerPublication>();
        pub->SetPath(written->path.c_str());
        PLXCompiledFile* h = written->pool->Open(0, true);
        ASSERT_NE(h, nullptr);
        uint8_t top[4] = {0, 0, 0, 0};
        h->GetFile().OpenFolder(top, 4, false, false, true);
        pub->Read(h->GetFile());
        h->GetFile().CloseFolder();
        written->pool->Release(h, 0);
        h->Release();
        pub->Start();
        pub->Stop();
    }
    void TearDown() override
    {
        held.clear();
        pub.reset();
        PLXPlayerPage::SetDefaultPool(nullptr);
        written.reset();
        ScriptFixture::TearDown();
    }
    PLXPage* Page(int32_t unique)
    {
        PLXPage* page = nullptr;
        pub->FindPage(PLXObjectCode(0, 4, unique), page);
        return page;
    }
    // A listener below the page (with its own code) that records into heard.
    Listener* Listen(PLXPage* page, Listener* listener, bool record = true)
    {
        // Loaded and held first: a page that loads reads its objects afresh.
        if (held.empty() || held.back()->page != page)
            held.push_back(std::make_unique<Hold>(page));
        listener->heard = record ? &heard : nullptr;
        page->AddChild(listener, nullptr);
        return listener;
    }
    std::string Text(const char* name)
    {
        RKScriptValue v;
        pub->GetVariable(RKString(name), v);
        RKString s;
        v.ToString(s);
        return s.GetText();
    }
    std::string Element(const char* name, int32_t index)
    {
        RKScriptValue* v = pub->FindVariable(RKString(name));
        if (!v || !v->GetObject())
            return "none";
        const RKScriptValue* e = v->GetObject()->Get(RKString(std::to_string(index).c_str()));
        RKString s;
        if (e)
            const_cast<RKScriptValue*>(e)->ToString(s);
        return s.GetText();
    }
    PLXCBTManager& Manager() { return *pub->GetTestManager(); }

    struct Hold {
        explicit Hold(PLXPage* p) : page(p), lock(p) {}
        PLXPage* page;
        PLXPageLockManager lock;
    };
    std::unique_ptr<PLXTestWrittenPages::Written> written;
    std::unique_ptr<PLXPlayerPublication> pub;
    std::vector<std::unique_ptr<Hold>> held;
    std::vector<Fired> heard;
};

std::string Today()
{
    std::string out;
    if (FILE* p = popen("LC_ALL=C date '+%d %B %Y'", "r")) {
        char line[128] = {};
        if (std::fgets(line, sizeof line, p))
            out = line;
        pclose(p);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

TEST_F(TestManager, StartTakesTheQuestionsAndScoresFollowTheAnswers)
{
    Open(R"(    page 0/4/1 content 10 name "One"
      question 0/4/1 type 0 topic 0
        answer 10 1 "Paris"
        answer 0 0 "Lyon"
      question 1/15/2 type 2 topic 1 topiccritical 1
        answer 5 1 "Rhine"
        answer -2 0 "Seine"
        answer 3 1 "Elbe"
    page 0/4/3 content 11 name "Two"
      question 1/15/4 type 1 topic 0
        answer 4 1 "Yes"
        answer 7 0 "No"
)");
    // The course and topic variables, the questions in page order.
    EXPECT_EQ(Text("Q_COURSE_ADMINISTRATOR"), "Ann");
    EXPECT_EQ(Element("Q_TOPIC_NAME", 1), "Rivers");
    std::vector<uint32_t> order;
    for (const auto& q : Manager().GetQuestions())
        order.push_back(q->code.uniqueNumber);
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 4}));
    EXPECT_EQ(Text("Q_SCORE_TOTAL_QUESTIONS"), "3");
    EXPECT_EQ(Text("Q_SCORE_TOTAL_POSSIBLE"), "25"); // 10 best, 5 + 3 summed, 7 best
    EXPECT_EQ(Text("Q_SCORE_COURSE_FINISHED"), "false");

    PLXPage* one = Page(1);
    ASSERT_NE(one, nullptr);
    Listen(one, new Listener(PLXObjectCode(1, 15, 2), "Rivers question"));
    Manager().Initialise(pub.get()); // again, now that the frame is on its page: its name is taken
    // Single select: chosen, then answered, at once; a second choice changes nothing.
    Manager().SetUserAnswer(PLXObjectCode(0, 4, 1), 0, one);
    EXPECT_EQ(heard, (std::vector<Fired>{{0x880001, 1, 0}, {0x880003, 1, 1}}));
    heard.clear();
    Manager().SetUserAnswer(PLXObjectCode(0, 4, 1), 1, one);
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(Manager().IsCorrectAnswerChosen(PLXObjectCode(0, 4, 1)));
    EXPECT_EQ(Text("Q_SCORE_VALUE"), "10");
    EXPECT_EQ(Text("Q_SCORE_VALUE_PERCENT"), "100");
    EXPECT_EQ(Element("Q_TOPIC_CURRENT_PERCENT", 0), "100");

    // Multi select: an answer chosen twice fires once; a wrong one makes it
    // incorrect, and the topic-critical question fails its topic at once.
    const PLXObjectCode rivers(1, 15, 2);
    Manager().SetUserAnswer(rivers, 0, one);
    Manager().SetUserAnswer(rivers, 0, one);
    Manager().SetUserAnswer(rivers, 1, one);
    Manager().SetUserAnswer(rivers, 11, one); // past the eleven answers
    Manager().SetUserAnswer(rivers, -1, one);
    Manager().ConfirmQuestion(rivers, one);
    EXPECT_EQ(heard, (std::vector<Fired>{{0x880001, 2, 0}, {0x880001, 2, 1}, {0x880003, 2, 1}, {0x880007, 2, 1},
                                         {0x880009, 2, 0}}))
        << "the critical topic failed: the course finishes as failed";
    EXPECT_TRUE(Manager().IsTopicFailed(1));
    EXPECT_FALSE(Manager().IsTopicFinished(0)); // its second question is unanswered
    EXPECT_EQ(Text("Q_SCORE_COURSE_FINISHED"), "true");
    EXPECT_EQ(Text("Q_SCORE_COURSE_PASSED"), "false");
    EXPECT_EQ(Text("Q_SCORE_VALUE"), "13");
    EXPECT_EQ(Text("Q_SCORE_INCORRECT"), "1");
    EXPECT_EQ(Element("Q_TOPIC_PASSED", 1), "false");

    const std::string report = Text("Q_SCORE_COURSE_SUMMARY");
    EXPECT_EQ(report, "Course: Geography\nTrainer: Ann\nTrainerEmail: ann@example.org\nDate taken: " + Today() +
                          "\nUser Name: " + Text("LOGIN_USER_NAME") +
                          "\n"
                          "Capitals, 10.00, PASS\n"
                          "Rivers, 3.00, FAIL\n"
                          "1:,Single Select,0,10.00,Paris,CORRECT,10.00\n"
                          "2:Rivers question,Multi Select,0,3.00,Rhine,CORRECT,5.00,Seine,INCORRECT,-2.00\n"
                          "3:,Single Select With Confirm,0,0.00\n");
}

TEST_F(TestManager, ConfirmKindsAttemptsAndResets)
{
    Open(R"(    page 0/4/1 content 10 name "One"
      question 1/15/5 type 1 topic 0 limit 1 attempts 2
        answer 1 0 "A"
        answer 2 0 "B"
        answer 3 1 "C"
        answer 4 0 "D"
      question 1/15/6 type 1 topic 0
        answer 1 1 "Only"
)",
         "      topic \"Only\" 50 1 0\n");
    PLXPage* one = Page(1);
    Listen(one, new Listener(PLXObjectCode(1, 15, 5)));
    Listen(one, new Listener(PLXObjectCode(1, 15, 6)), false);
    const PLXObjectCode q(1, 15, 5);
    // With confirm: a new choice replaces the old one, answered only on confirm.
    Manager().SetUserAnswer(q, 0, one);
    Manager().SetUserAnswer(q, 3, one);
    EXPECT_EQ(heard, (std::vector<Fired>{{0x880001, 5, 0}, {0x880002, 5, 0}, {0x880001, 5, 3}}));
    EXPECT_FALSE(Manager().IsQuestionAnswered(q));
    heard.clear();
    // Two further attempts; the second uses them up; a third is refused.
    struct Step {
        bool usedUpBefore;
        bool resetFires;
        bool usedUpFires;
    } steps[] = {{false, true, false}, {false, true, true}, {true, false, false}};
    for (const Step& s : steps) {
        Manager().ConfirmQuestion(q, one);
        EXPECT_EQ(Manager().AreAttemptsUsedUp(q), s.usedUpBefore);
        heard.clear();
        Manager().ResetQuestion(q, one);
        std::vector<Fired> expected;
        if (s.resetFires)
            expected.push_back({0x880004, 5, 1});
        if (s.usedUpFires)
            expected.push_back({0x880005, 5, 1});
        EXPECT_EQ(heard, expected);
    }
    EXPECT_EQ(Manager().FindQuestion(q)->attemptsUsed, 2);
    EXPECT_TRUE(Manager().IsQuestionAnswered(q)); // the refused reset left it answered, nothing chosen

    // Finishing the topic: 1 of 5 is 20%, below its 50: failed, and the course with it.
    const PLXObjectCode other(1, 15, 6);
    heard.clear();
    Manager().SetUserAnswer(other, 0, one);
    Manager().ConfirmQuestion(other, one);
    EXPECT_EQ(heard, (std::vector<Fired>{{0x880001, 6, 0}, {0x880003, 6, 1}, {0x880007, 6, 0}, {0x880009, 6, 0}}));
    heard.clear();
    Manager().ConfirmQuestion(other, one); // once per finish
    EXPECT_EQ(heard, (std::vector<Fired>{{0x880003, 6, 1}}));
    Manager().ResetTopic(0, one);
    EXPECT_FALSE(Manager().IsTopicFinished(0));
    EXPECT_EQ(Manager().FindQuestion(q)->attemptsUsed, 0);
    EXPECT_TRUE(Manager().FindQuestion(other)->IsChosen(0)); // chosen answers stay marked
    heard.clear();
    Manager().SetUserAnswer(q, 2, one);
    Manager().ConfirmQuestion(q, one);
    Manager().ConfirmQuestion(other, one);
    EXPECT_EQ(heard, (std::vector<Fired>{{0x880001, 5, 2}, {0x880003, 5, 1}, {0x880003, 6, 1}, {0x880006, 6, 0},
                                         {0x880008, 6, 0}}));
    EXPECT_EQ(Text("Q_SCORE_VALUE"), "4"); // C and the kept Only
    EXPECT_EQ(Text("Q_SCORE_COURSE_PASSED"), "true");
}

TEST_F(TestManager, TypedAnswersAreJudgedRestoredAndRearmed)
{
    Open(R"(    page 0/4/1 content 10 name "One"
      question 1/15/7 type 4 topic 0
        answer 5 1 "Capital" "paris"
        answer 3 1 "River" "(seine or loire) and river" 0
)");
    PLXPage* one = Page(1);
    auto* frame = Listen(one, new Listener(PLXObjectCode(1, 15, 7)));
    auto* free = new Input(20, -1);
    auto* bound = new Input(21, 1);
    frame->AddChild(free, nullptr);
    frame->AddChild(bound, nullptr);
    free->text = "I think Paris.";
    bound->text = "the Seine river";
    Manager().ConfirmQuestion(PLXObjectCode(1, 15, 7), one);
    // The free input matches answer 0 (ignoring case); the bound one only
    // answer 1, compared case-sensitively: "Seine" is not "seine".
    EXPECT_TRUE(Manager().IsAnswerChosen(PLXObjectCode(1, 15, 7), 0));
    EXPECT_FALSE(Manager().IsAnswerChosen(PLXObjectCode(1, 15, 7), 1));
    EXPECT_EQ(Text("Q_SCORE_VALUE"), "5");
    free->text = "";
    bound->text = "";
    Manager().RestoreTextAnswers(frame);
    EXPECT_EQ(std::string(free->text.GetText()), "I think Paris.");
    EXPECT_EQ(std::string(bound->text.GetText()), "the Seine river");
    Manager().ResetQuestion(PLXObjectCode(1, 15, 7), one);
    EXPECT_EQ(free->armed, 1);
    EXPECT_EQ(bound->armed, 1);
}

TEST(AnswerExpression, WordsPhrasesAndOperators)
{
    struct Case {
        const char* expression;
        const char* text;
        bool match;
    } cases[] = {
        {"paris", "paris", true},
        {"paris", "i think paris.", true},
        {"paris", "paris, france", true},
        {"paris", "parisian", false},
        // Every occurrence is tried: the whole word after "comparison" counts.
        {"paris", "comparison paris", true},
        {"paris", "comparison parisian", false},
        {"paris", "parisparis paris.", true},
        {"cat and dog", "dog cat", true},
        {"cat and dog", "cat", false},
        {"cat dog", "cat", true},
        {"cat dog", "dog", true},
        {"not cat", "dog", true},
        {"not cat", "a cat", false},
        {"dog not cat", "a dog and a cat", false},
        {"dog not cat", "a bird", true},
        {"(red or blue) and car", "blue car", true},
        {"(red or blue) and car", "blue bike", false},
        {"\"big cat\"", "a big cat", true},
        {"\"big cat\"", "a big black cat", false},
        // Only a bracket pair that holds the whole expression is taken off.
        {"(cat) or (dog)", "a dog", true},
        {"(cat) or (dog)", "a cow", false},
        {"(cat) and (dog)", "dog and cat", true},
        {"((cat) or (dog))", "a cat", true},
        {"", "anything", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PLXCBTManager::MatchAnswerExpression(RKString(c.text), RKString(c.expression)), c.match)
            << c.expression << " / " << c.text;
    RKString e("\"a \\\"b\\\\\" rest");
    RKString token;
    ASSERT_TRUE(PLXCBTManager::NextAnswerToken(e, token));
    EXPECT_STREQ(token.GetText(), "\"a \"b\\\"");
    EXPECT_STREQ(e.GetText(), " rest");
    RKString empty("");
    EXPECT_FALSE(PLXCBTManager::NextAnswerToken(empty, token));
}

} // namespace

// The test action on the real test: a button inside a question frame
// chooses an answer of that frame's question; actions name questions of
// their own, reset one topic or the whole test; the condition reads the
// same test's questions, topics and course.
TEST_F(TestManager, TestActionsAndConditionsWorkOnThePublicationsTest)
{
    Open(R"(    page 0/4/1 content 10 name "One"
      question 1/15/5 type 0 topic 0
        answer 1 0 "A"
        answer 2 0 "B"
        answer 3 1 "C"
      question 1/15/6 type 1 topic 1
        answer 4 1 "Yes"
        answer 0 0 "No"
)",
         "      topic \"Letters\" 60 1 0\n      topic \"Words\" 50 1 0\n");
    PLXPage* one = Page(1);
    auto* frame = Listen(one, new Listener(PLXObjectCode(1, 15, 5)));
    auto* button = new Listener(PLXObjectCode(1, 2, 9));
    frame->AddChild(button, nullptr);
    Listen(one, new Listener(PLXObjectCode(1, 15, 6)), false);
    auto* outside = Listen(one, new Listener(PLXObjectCode(1, 2, 10)), false);
    const PLXObjectCode five(1, 15, 5), six(1, 15, 6);

    // No host: done, and nothing changes.
    PLXCBTAction choose;
    choose.SetCommand(PLXCBTAction::kSetUserAnswer);
    choose.SetValue(2);
    EXPECT_EQ(choose.Execute(nullptr, 0), 1);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(choose.Attach(button), 0);
    EXPECT_EQ(choose.Execute(nullptr, 0), 1);
    // Its topic (0) has no other question: passed with it.
    EXPECT_EQ(heard, (std::vector<Fired>{{0x880001, 5, 2}, {0x880003, 5, 1}, {0x880006, 5, 0}}));
    EXPECT_TRUE(Manager().IsCorrectAnswerChosen(five));
    // A copy has no host.
    PLXActionListEntry* copy = choose.Clone();
    heard.clear();
    EXPECT_EQ(copy->Execute(nullptr, 0), 1);
    EXPECT_TRUE(heard.empty());
    // The questions are not compared.
    static_cast<PLXCBTAction*>(copy)->SetQuestion(six);
    EXPECT_TRUE(choose.Equals(copy));
    static_cast<PLXCBTAction*>(copy)->SetValue(1);
    EXPECT_FALSE(choose.Equals(copy));
    copy->Release();
    choose.Detach(button);

    // From records: a reset without a list resets its question field; a
    // list with a count past the record keeps its codes.
    PLXWrittenFolder folder(0x05000110, "  testaction 3/131/1 command 3003 question 1/15/6\n"
                                        "  testaction 3/131/2 command 3002 value 0 count 3\n    each 1/15/6\n"
                                        "  testaction 3/131/3 command 3001\n    each 1/15/6\n"
                                        "  testaction 3/131/4 command 3005 end command\n");
    PLXCBTAction reset, pick, confirm, topic;
    reset.Read(folder.File());
    pick.Read(folder.File());
    confirm.Read(folder.File());
    topic.Read(folder.File());
    EXPECT_EQ(reset.GetQuestions(), std::vector<PLXObjectCode>{six});
    EXPECT_EQ(pick.GetQuestions(), std::vector<PLXObjectCode>{six});
    EXPECT_EQ(topic.GetValue(), 1);
    EXPECT_TRUE(topic.GetQuestions().empty());
    for (PLXCBTAction* a : {&pick, &confirm, &topic})
        a->Attach(outside);
    pick.Execute(nullptr, 0);
    confirm.Execute(nullptr, 0);
    EXPECT_TRUE(Manager().IsTopicFinished(0));
    EXPECT_TRUE(Manager().IsTopicPassed(1));
    EXPECT_TRUE(Manager().IsCourseFinished());

    // What the conditions read of the same test.
    struct Case {
        int32_t source, mode;
        uint32_t number;
        PLXObjectCode question;
        bool want;
    } cases[] = {
        {PLXEventCondition::kQuestion, 0, 0, five, false},  // unanswered
        {PLXEventCondition::kQuestion, 1, 3, five, true},   // the third answer chosen
        {PLXEventCondition::kQuestion, 1, 2, five, false},
        {PLXEventCondition::kQuestion, 2, 0, five, true},   // a correct answer chosen
        {PLXEventCondition::kQuestion, 3, 0, six, false},
        {PLXEventCondition::kTopic, 5, 1, five, true},      // topic 1 finished
        {PLXEventCondition::kTopic, 7, 1, five, false},     // and not failed
        {PLXEventCondition::kTopic, 6, 2, five, false},     // no topic 2
        {PLXEventCondition::kTest, 8, 0, five, true},       // the course finished
        {PLXEventCondition::kTest, 9, 0, five, true},       // and passed
    };
    auto check = [&](const char* when) {
        for (const Case& c : cases) {
            PLXEventCondition q;
            q.SetSourceKind(c.source);
            q.SetMode(c.mode);
            q.SetNumber(c.number);
            q.SetObjectCodeField(c.question);
            q.Attach(outside);
            const bool got = c.source == PLXEventCondition::kQuestion ? q.GetQuestionValue()
                             : c.source == PLXEventCondition::kTopic  ? q.GetTopicValue()
                                                                      : q.GetTestValue();
            EXPECT_EQ(got, c.want) << when << ": source " << c.source << " mode " << c.mode << " " << c.number;
            q.Detach(outside);
        }
    };
    check("answered");

    // Resetting topic 1 leaves topic 0 finished; resetting the test clears it all.
    topic.Execute(nullptr, 0);
    EXPECT_FALSE(Manager().IsTopicFinished(1));
    EXPECT_TRUE(Manager().IsTopicFinished(0));
    PLXCBTAction all;
    all.SetCommand(PLXCBTAction::kResetTest);
    all.Attach(outside);
    all.Execute(nullptr, 0);
    EXPECT_FALSE(Manager().IsTopicFinished(0));
    EXPECT_FALSE(Manager().IsQuestionAnswered(five));
    for (Case& c : cases)
        c.want = c.source == PLXEventCondition::kQuestion && c.mode == 0;
    check("reset");
    for (PLXCBTAction* a : {&pick, &confirm, &topic, &all})
        a->Detach(outside);
}

TEST(AnswerExpression, DeepBracketsAndLongListsEndWithinTheirBound)
{
    auto nested = [](int depth, const std::string& inner) {
        return std::string(size_t(depth), '(') + inner + std::string(size_t(depth), ')');
    };
    auto match = [](const char* text, const std::string& expression) {
        return PLXCBTManager::MatchAnswerExpression(RKString(text), RKString(expression.c_str()));
    };
    EXPECT_TRUE(match("a cat", nested(100, "cat")));
    // Deeper or longer than any author writes: no match (whatever the
    // operators around the cut), and no exhausted stack or quadratic time.
    EXPECT_FALSE(match("a cat", nested(300, "cat")));
    EXPECT_FALSE(match("a cat", nested(200000, "cat")));
    EXPECT_FALSE(match("not", std::string(300000, '!')));
    std::string list, nots;
    for (int i = 0; i < 200; ++i)
        list += "w" + std::to_string(i) + " ";
    EXPECT_TRUE(match("a cat", list + "cat"));
    for (int i = 0; i < 200; ++i)
        nots += "not ";
    EXPECT_TRUE(match("cat", nots + "cat"));
    EXPECT_FALSE(match("cat", nots + nots + "cat"));
}
