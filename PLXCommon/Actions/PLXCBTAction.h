#pragma once
// Drives the publication's test: chooses or clears an answer, confirms or
// resets questions, resets a topic or the whole test, through the test
// manager, for the questions it names (the question around its host when
// it names none). Runs at once. Class code 3/131.
#include <vector>

#include "PLXCommon/Actions/PLXActionListEntry.h"

class PLXCBTAction : public PLXActionListEntry {
public:
    enum Command : int32_t {
        kConfirmQuestion = 3001,
        kSetUserAnswer = 3002,
        kResetQuestion = 3003,
        kResetUserAnswer = 3004,
        kResetTopic = 3005,
        kResetTest = 3006,
    };

    PLXCBTAction() : PLXCBTAction(PLXObjectCode(3, 131, 0)) {}
    explicit PLXCBTAction(const PLXObjectCode& code) : PLXActionListEntry(code) {}
    // A copy has no host.
    PLXCBTAction(const PLXCBTAction& other)
        : PLXActionListEntry(other), m_command(other.m_command), m_value(other.m_value), m_question(other.m_question),
          m_questions(other.m_questions)
    {
    }

    // Command, value, question and the counted question list; a confirm or
    // reset without a list addresses the question field through it.
    void Read(RKFolderFile& file) override;
    // Command and value only: the questions are not compared.
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXCBTAction(*this); }
    int32_t Attach(PLXActionHost* host) override;
    void Detach(PLXActionHost* host) override;
    int32_t Visit(Visitor visitor, intptr_t user) override { return visitor(this, user); }
    void RemapObjectCodes(PLXObjectCodeRemap& remap) override;
    // 1, with or without a host; the command done for every question.
    int32_t Execute(PLXActionNotifyCallback* callback, int32_t flag) override;

    int32_t GetCommand() const { return m_command; }
    int32_t GetValue() const { return m_value; }
    const PLXObjectCode& GetQuestion() const { return m_question; }
    const std::vector<PLXObjectCode>& GetQuestions() const { return m_questions; }
    void SetCommand(int32_t command) { m_command = command; }
    void SetValue(int32_t value) { m_value = value; }
    void SetQuestion(const PLXObjectCode& code) { m_question = code; }
    void SetQuestions(std::vector<PLXObjectCode> codes) { m_questions = std::move(codes); }

private:
    // The question frame around the host, else the host's page.
    PLXObjectCode EnclosingQuestion() const;

    int32_t m_command = 0;
    int32_t m_value = 1;
    PLXObjectCode m_question = PLXObjectCode(0, 0, 0);
    std::vector<PLXObjectCode> m_questions;
    PLXActionHost* m_host = nullptr;
};
