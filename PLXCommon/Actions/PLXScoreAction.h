#pragma once
// Keeps the publication's running score in its eight score variables: adds
// or takes back an answer, scores a named question once (scoring it again
// replaces its result), clears the score or resets the page's or the
// publication's variables. Class code 3/107.
#include "PLXCommon/Actions/PLXActionListEntry.h"
#include "PLXCommon/Files/PLXStringField.h"

class PLXScriptGlobalObject;

class PLXScoreAction : public PLXActionListEntry {
public:
    enum Command : int32_t { kAdd = 800, kClear = 801, kScoreQuestion = 804, kResetVariables = 805, kTakeBack = 806 };
    // Older files keep one signed number for score and total.
    static constexpr uint32_t kSplitTotalVersion = 0x5000045;

    PLXScoreAction() : PLXActionListEntry(PLXObjectCode(3, 107, 0)) {}
    explicit PLXScoreAction(const PLXObjectCode& code) : PLXActionListEntry(code) {}
    PLXScoreAction(const PLXScoreAction& other);

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXScoreAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap&) override {}
    // 2 without a host, else 1.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    // (a * 100 + b / 2) / b, 0 when b is 0.
    static int64_t RoundedPercent(int64_t a, int64_t b);

    int32_t GetCommand() const { return m_command; }
    bool GetCorrect() const { return m_correct != 0; }
    int32_t GetScore() const { return m_score; }
    int32_t GetTotal() const { return m_total; }
    const PLXStringField& GetQuestionVariable() const { return m_question; }
    bool GetCumulative() const { return m_cumulative != 0; }
    void SetCommand(int32_t command) { m_command = command; }
    void SetAnswer(bool correct, int32_t score, int32_t total);
    void SetQuestionVariable(const char* name) { m_question = name; }
    void SetCumulative(bool on) { m_cumulative = on ? 1 : 0; }

private:
    void Add(PLXScriptGlobalObject* scores, int32_t sign);
    void ScoreQuestion(PLXScriptGlobalObject* page, PLXScriptGlobalObject* scores);
    void ResetVariables();

    int32_t m_command = kAdd;
    uint8_t m_correct = 1;
    int32_t m_score = 0;
    PLXStringField m_question;
    int32_t m_total = 0;
    uint8_t m_cumulative = 0;
    PLXActionHost* m_host = nullptr;
};
