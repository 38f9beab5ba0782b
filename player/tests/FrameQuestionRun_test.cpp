// The question methods of a question frame, headless: a page's script
// chooses, takes back, confirms and resets answers of a multiple-choice
// question through its frame and traces the test manager's answers.
#include <gtest/gtest.h>

#include <string>

#include "testsupport/RKTestPlayerRun.h"

TEST(FrameQuestionRun, AQuestionFrameDrivesItsQuestion)
{
    const std::string script =
        "var q = FindChild('Quiz'), f = FindChild('Plain');"
        "function S(n) { Debug.trace(n + ': ' + q.GetQuestionValue() + ' of ' + q.GetQuestionPossible() + ' ' +"
        " q.GetQuestionCorrect() + ' ' + q.GetQuestionIncorrect() + '\\n'); }"
        "S('start'); q.SetUserAnswer(1); q.SetUserAnswer(2); q.ResetUserAnswer(2); q.SetUserAnswer(3);"
        "q.ConfirmQuestion(); S('right');"
        "q.ResetQuestion(); S('reset');"
        "q.SetUserAnswer(2); q.ConfirmQuestion(); S('wrong');"
        "f.SetUserAnswer(1); Debug.trace('plain ' + typeof f.GetQuestionCorrect() + '\\n');";
    std::string d = "container plain version 0x05000110\ntranslations\n  text 161 \"Quiz\"\n"
                    "publication\n  properties\n    title \"Quiz\"\n    size 320 240\n    window 0x4E\n"
                    "    tests course \"Rivers\" administrator \"Ann\" email \"ann@example.org\"\n"
                    "      topic \"Rivers\" 50 0 0\n"
                    "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
                    "      minimum 320 240\n      title \"Quiz\"\n"
                    "    page 0/4/1 name \"First\" content 10\n"
                    "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
                    "      question 1/15/2 type 2 topic 0\n"
                    "        answer 5 1 \"Rhine\"\n        answer -2 0 \"Seine\"\n        answer 3 1 \"Elbe\"\n";
    for (const char* frame : {"1/15/2", "1/1/3"}) {
        const bool quiz = std::string(frame) == "1/15/2";
        d += std::string("      frame ") + frame + "\n        properties\n          active\n"
             "            hotspot\n              graphical\n                rect " +
             (quiz ? "10 10 150 100" : "160 10 300 100") + "\n" + (quiz ? "            data u8 1 u32 2 u32 0\n" : "") +
             "        name \"" + (quiz ? "Quiz" : "Plain") + "\"\n";
    }
    d += "      definition 0/13/20\n        properties\n          text \"" + RKTestDescriptionText(script) +
         "\"\n        name \"Logic\"\n";
    RKTestPlayerOptions options;
    options.input = "1000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(d, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "start: 0 of 8 false false\nright: 8 of 8 true false\nreset: 0 of 8 false false\n"
                         "wrong: -2 of 8 false true\nplain undefined\n");
}

// A page with a text-input question ("paris" scores 5) in a frame whose
// field is "Answer", its script, the publication's variables, any pages
// after it, the field's unique number and the question's topic.
static std::string TypedAnswerPublication(const std::string& script, const std::string& variables = "",
                                          const std::string& morePages = "", const std::string& unique = "20",
                                          const std::string& topic = "0")
{
    return "container plain version 0x05000110\ntranslations\n  text 161 \"Quiz\"\n"
           "publication\n  properties\n    title \"Quiz\"\n    size 320 240\n    window 0x4E\n"
           "    tests course \"Cities\" administrator \"Ann\" email \"ann@example.org\"\n"
           "      topic \"Cities\" 50 0 0\n" +
           variables +
           "  chapter 0/2/1\n    properties\n      window 320 240\n      pagesize 320 240\n"
           "      minimum 320 240\n      title \"Quiz\"\n"
           "    page 0/4/1 name \"First\" content 10\n"
           "      properties rect 0 0 320 240 name \"First\" colour 0x00FFFFFF\n"
           "      question 1/15/2 type 3 topic " + topic + "\n"
           "        answer 5 1 \"Capital\" \"paris\"\n"
           "      frame 1/15/2\n        properties\n          active\n"
           "            hotspot\n              graphical\n                rect 10 10 310 200\n"
           "            data u8 1 u32 2 u32 0\n"
           "        name \"Quiz\"\n"
           "        textobject 1/4/" + unique + "\n          properties\n            properties\n"
           "              active\n                hotspot\n                  graphical rect 20 40 300 80\n"
           "              text\n"
           "                content \"{\\\\rtf1\\\\ansi\\\\deff0{\\\\fonttbl{\\\\f0 Liberation Sans;}}"
           "\\\\f0\\\\fs24 \\\\par}\"\n"
           "                inputflags 0x8F\n"
           "          name \"Answer\"\n"
           "      definition 0/13/20\n        properties\n          text \"" +
           RKTestDescriptionText(script) + "\"\n        name \"Logic\"\n" + morePages;
}

// A text-input question: what the reader types into the frame's field is
// judged when the question is confirmed, and is back in the field when the
// page is shown again; a reset gives the field the keys with its text
// selected, so that typing replaces it. The answer is kept by the input
// text's unique number and the totals by the question's topic.
void TypedAnswersComeBack(const std::string& unique, const std::string& topic)
{
    const std::string first =
        "var q = FindChild('Quiz'), t = q.FindChild('Answer');"
        "visits = visits + 1;"
        "if (visits == 1) { wait(1.0); t.SetSelection(0, -1); Debug.trace('typed: ' + t.GetSelectionText() + '\\n'); q.ConfirmQuestion(); t.SetSelection(0, -1); t.ReplaceSelection('changed');"
        " Debug.trace('value ' + q.GetQuestionValue() + ' answered ' + Q_TOPIC_ANSWERED_QUESTIONS['" + topic + "'] + '\\n');"
        " GotoPage('Second'); }"
        "else { t.SetSelection(0, -1); Debug.trace('back: ' + t.GetSelectionText() + '\\n');"
        " q.ResetQuestion(); wait(2.0); t.SetSelection(0, -1); Debug.trace('again: ' + t.GetSelectionText() + '\\n'); }";
    const std::string second = "Debug.trace('second\\n'); GotoPage('First');";
    const std::string d = TypedAnswerPublication(
        first, "    variables\n      var \"visits\" 0\n      var \"Q_TOPIC_ANSWERED_QUESTIONS\" null\n",
        "    page 0/4/2 name \"Second\" content 11\n"
        "      properties rect 0 0 320 240 name \"Second\" colour 0x00FFFFFF\n"
        "      definition 0/13/21\n        properties\n          text \"" +
            RKTestDescriptionText(second) + "\"\n        name \"Logic\"\n",
        unique, topic);
    RKTestPlayerOptions options;
    options.input = "200 click left 100 60\n300 char I think Paris.\n2500 char Rome\n5000 quit\n";
    RKTestPlayerResult run = RKTestRunPlayerOnDescription(d, options);
    ASSERT_TRUE(RKTestRanCleanly(run));
    EXPECT_EQ(run.trace, "typed: I think Paris.\nvalue 5 answered 1\nsecond\nback: I think Paris.\nagain: Rome\n");
}

TEST(FrameQuestionRun, TypedAnswersComeBackWithTheirPage)
{
    // A far topic, beyond the publication's one, and the largest unique
    // number cost one entry each.
    for (const auto& [unique, topic] : {std::pair{"20", "0"}, std::pair{"4294967295", "2000000000"}}) {
        SCOPED_TRACE(topic);
        TypedAnswersComeBack(unique, topic);
    }
}

// A typed answer is judged at every occurrence of the expected word: one
// that stands alone anywhere in the text scores.
TEST(FrameQuestionRun, ATypedAnswerScoresWhereverTheWordStandsAlone)
{
    const std::string logic = "var q = FindChild('Quiz'); wait(1.0); q.ConfirmQuestion();"
                              " Debug.trace('value ' + q.GetQuestionValue() + '\\n');";
    const std::string d = TypedAnswerPublication(logic);
    struct Case {
        const char* typed;
        const char* trace;
    };
    const Case cases[] = {
        {"comparison paris", "value 5\n"},
        {"Comparison Paris.", "value 5\n"},
        {"comparison parisian", "value 0\n"},
        {"comparison", "value 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        RKTestPlayerOptions options;
        options.input = "200 click left 100 60\n300 char " + std::string(c.typed) + "\n3000 quit\n";
        RKTestPlayerResult run = RKTestRunPlayerOnDescription(d, options);
        ASSERT_TRUE(RKTestRanCleanly(run));
        EXPECT_EQ(run.trace, c.trace);
    }
}
