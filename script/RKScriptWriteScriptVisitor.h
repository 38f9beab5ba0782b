#pragma once
// Turns a syntax tree back into script text: a fixed layout (tabs for
// indentation, braces around every body) with parentheses of its own around
// operands, so the output is valid script rather than the source as written.
// Function objects show their source through it.
//
// Every text written is also appended to a mirror file when a setting names
// one (SetMirrorFile, or the environment variable RK_SCRIPT_WRITER_FILE).
#include <cstdint>

#include "script/RKScriptVisitor.h"

class RKScriptTreeElement;

class RKScriptWriteScriptVisitor : public RKScriptVisitor {
public:
    RKScriptWriteScriptVisitor();
    virtual ~RKScriptWriteScriptVisitor();
    RKScriptWriteScriptVisitor(const RKScriptWriteScriptVisitor&) = delete;
    RKScriptWriteScriptVisitor& operator=(const RKScriptWriteScriptVisitor&) = delete;

    // The text written so far.
    const char* GetText() const { return m_text; }
    int32_t GetLength() const { return m_length; }
    int32_t GetCapacity() const { return m_capacity; }

    // Names the mirror file (null or empty: none).
    static void SetMirrorFile(const char* path);

    void VisitExpressionList(RKScriptExpressionList* node) override;
    void VisitIdentifierList(RKScriptIdentifierList* node) override;
    void VisitStatementList(RKScriptStatementList* node) override;
    void VisitFunctionDefinition(RKScriptFunctionDefinition* node) override;
    void VisitBreak(RKScriptBreak* node) override;
    void VisitContinue(RKScriptContinue* node) override;
    void VisitEmptyStatement(RKScriptEmptyStatement* node) override;
    void VisitFor(RKScriptFor* node) override;
    void VisitForIn(RKScriptForIn* node) override;
    void VisitIf(RKScriptIf* node) override;
    void VisitReturn(RKScriptReturn* node) override;
    void VisitStatementBlock(RKScriptStatementBlock* node) override;
    void VisitVar(RKScriptVar* node) override;
    void VisitWhile(RKScriptWhile* node) override;
    void VisitWith(RKScriptWith* node) override;
    void VisitSwitch(RKScriptSwitch* node) override;
    void VisitCaseBlock(RKScriptCaseBlock* node) override;
    void VisitCase(RKScriptCase* node) override;
    void VisitConditionalOperator(RKScriptConditionalOperator* node) override;
    void VisitConstant(RKScriptConstant* node) override;
    void VisitFunctionCall(RKScriptFunctionCall* node) override;
    void VisitIdentifier(RKScriptIdentifier* node) override;
    void VisitMemberSelection(RKScriptMemberSelection* node) override;
    void VisitNew(RKScriptNew* node) override;
    void VisitOperator(RKScriptOperator* node) override;
    void VisitThis(RKScriptThis* node) override;

private:
    // Appends a text (an empty one is dropped).
    void Write(const char* text);
    void Write(const char* text, int32_t length);
    // Tabs for the current level.
    void Indent();
    // A statement with a header in parentheses and a braced body: the
    // opening text (keyword and parenthesis), the header's parts, then the
    // body one level in.
    void BeginHeader(const char* opening);
    void EndHeader();
    void WriteBody(RKScriptTreeElement* body);
    void CloseBody();
    void Visit(RKScriptTreeElement* node);

    char* m_text;
    int32_t m_length;
    int32_t m_capacity;
    int32_t m_header;
    int32_t m_level;
};
