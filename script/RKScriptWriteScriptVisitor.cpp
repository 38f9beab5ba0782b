#include "script/RKScriptWriteScriptVisitor.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/RKSysEnvironment.h"
#include "platform/RKSysFile.h"
#include "rklib2/RKUtil2/RKException.h"
#include "script/RKScriptTree.h"

namespace {
struct Mirror {
    std::mutex lock;
    bool configured = false;
    std::string path;
};
Mirror& GetMirror()
{
    static Mirror mirror;
    return mirror;
}

// Appends the text to the mirror file, when there is one; the file is
// opened for every text and nothing happens when it cannot be.
void MirrorPiece(const char* text, int32_t length)
{
    Mirror& mirror = GetMirror();
    std::lock_guard<std::mutex> hold(mirror.lock);
    if (!mirror.configured) {
        mirror.configured = true;
        std::string value;
        if (RKSysGetEnvironmentVariable("RK_SCRIPT_WRITER_FILE", value))
            mirror.path = value;
    }
    if (mirror.path.empty())
        return;
    RKSysFile file;
    if (file.Create(mirror.path.c_str(), RK_GENERIC_WRITE, RK_FILE_SHARE_READ | RK_FILE_SHARE_WRITE, RK_OPEN_ALWAYS) &&
        file.Seek(0, RK_FILE_END)) {
        uint32_t written = 0;
        file.Write(text, static_cast<uint32_t>(length), &written);
    }
}

constexpr int32_t kInitialCapacity = 1001;
}

RKScriptWriteScriptVisitor::RKScriptWriteScriptVisitor()
    : m_text(new char[kInitialCapacity + 1]), m_length(0), m_capacity(kInitialCapacity), m_header(0), m_level(0)
{
    m_text[0] = 0;
}

RKScriptWriteScriptVisitor::~RKScriptWriteScriptVisitor()
{
    delete[] m_text;
}

void RKScriptWriteScriptVisitor::SetMirrorFile(const char* path)
{
    Mirror& mirror = GetMirror();
    std::lock_guard<std::mutex> hold(mirror.lock);
    mirror.configured = true;
    mirror.path = path ? path : "";
}

void RKScriptWriteScriptVisitor::Write(const char* text)
{
    Write(text, text ? static_cast<int32_t>(std::strlen(text)) : 0);
}

void RKScriptWriteScriptVisitor::Write(const char* text, int32_t length)
{
    if (!text || length <= 0)
        return;
    if (m_length + length > m_capacity) {
        // Doubling keeps a long script's writing linear.
        int64_t needed = int64_t(m_length) + length;
        int64_t grown = int64_t(m_capacity) * 2;
        if (grown < needed)
            grown = needed;
        if (grown > INT32_MAX - 1)
            throw RKNewFailException(static_cast<size_t>(grown));
        int32_t capacity = static_cast<int32_t>(grown);
        char* buffer = new char[static_cast<size_t>(capacity) + 1];
        std::memcpy(buffer, m_text, static_cast<size_t>(m_length) + 1);
        delete[] m_text;
        m_text = buffer;
        m_capacity = capacity;
    }
    std::memcpy(m_text + m_length, text, static_cast<size_t>(length));
    m_length += length;
    m_text[m_length] = 0;
    MirrorPiece(text, length);
}

void RKScriptWriteScriptVisitor::Indent()
{
    if (m_level <= 0)
        return;
    std::string tabs(static_cast<size_t>(m_level), '\t');
    Write(tabs.data(), static_cast<int32_t>(tabs.size()));
}

void RKScriptWriteScriptVisitor::BeginHeader(const char* opening)
{
    Indent();
    Write(opening);
    m_header = 1;
}

void RKScriptWriteScriptVisitor::EndHeader()
{
    m_header = 0;
    Write(") {\n");
}

void RKScriptWriteScriptVisitor::WriteBody(RKScriptTreeElement* body)
{
    ++m_level;
    Visit(body);
    --m_level;
}

void RKScriptWriteScriptVisitor::CloseBody()
{
    Indent();
    Write("}\n");
}

void RKScriptWriteScriptVisitor::Visit(RKScriptTreeElement* node)
{
    if (node)
        node->Accept(*this);
}

void RKScriptWriteScriptVisitor::VisitExpressionList(RKScriptExpressionList* node)
{
    for (int32_t i = 0; i < node->GetCount(); ++i) {
        if (i)
            Write(", ");
        Visit(node->GetAt(i));
    }
}

void RKScriptWriteScriptVisitor::VisitIdentifierList(RKScriptIdentifierList* node)
{
    for (int32_t i = 0; i < node->GetCount(); ++i) {
        if (i)
            Write(", ");
        Visit(node->GetAt(i));
    }
}

void RKScriptWriteScriptVisitor::VisitStatementList(RKScriptStatementList* node)
{
    for (int32_t i = 0; i < node->GetCount(); ++i) {
        RKScriptStatement* statement = node->GetAt(i);
        if (!statement)
            continue;
        if (dynamic_cast<RKScriptExpression*>(statement)) {
            Indent();
            statement->Accept(*this);
            Write(";\n");
        } else {
            statement->Accept(*this);
        }
    }
}

void RKScriptWriteScriptVisitor::VisitFunctionDefinition(RKScriptFunctionDefinition* node)
{
    Write("function ");
    Visit(node->GetNameIdentifier());
    Write("(");
    Visit(node->GetParameters());
    Write(") {\n");
    WriteBody(node->GetBody());
    Write("}\n");
}

void RKScriptWriteScriptVisitor::VisitBreak(RKScriptBreak*)
{
    Indent();
    Write("break;\n");
}

void RKScriptWriteScriptVisitor::VisitContinue(RKScriptContinue*)
{
    Indent();
    Write("continue;\n");
}

void RKScriptWriteScriptVisitor::VisitEmptyStatement(RKScriptEmptyStatement*)
{
    Indent();
    Write(";\n");
}

void RKScriptWriteScriptVisitor::VisitFor(RKScriptFor* node)
{
    BeginHeader("for (");
    Visit(node->GetInitial());
    if (node->GetDeclarations()) {
        Write("var ");
        Visit(node->GetDeclarations());
    }
    Write(";");
    Visit(node->GetCondition());
    Write(";");
    Visit(node->GetIncrement());
    EndHeader();
    WriteBody(node->GetStatement());
    CloseBody();
}

void RKScriptWriteScriptVisitor::VisitForIn(RKScriptForIn* node)
{
    BeginHeader("for (");
    Visit(node->GetVariable());
    Write(" in ");
    Visit(node->GetObject());
    EndHeader();
    WriteBody(node->GetStatement());
    CloseBody();
}

void RKScriptWriteScriptVisitor::VisitIf(RKScriptIf* node)
{
    BeginHeader("if (");
    Visit(node->GetCondition());
    EndHeader();
    WriteBody(node->GetStatement());
    if (node->GetElseStatement()) {
        Indent();
        Write("} else {\n");
        WriteBody(node->GetElseStatement());
    }
    CloseBody();
}

void RKScriptWriteScriptVisitor::VisitReturn(RKScriptReturn* node)
{
    Indent();
    Write("return");
    if (node->GetValue()) {
        Write(" ");
        Visit(node->GetValue());
    }
    Write(";\n");
}

void RKScriptWriteScriptVisitor::VisitStatementBlock(RKScriptStatementBlock* node)
{
    Visit(node->GetStatementList());
}

void RKScriptWriteScriptVisitor::VisitVar(RKScriptVar* node)
{
    Indent();
    Write("var ");
    Visit(node->GetDeclarations());
    Write(";\n");
}

void RKScriptWriteScriptVisitor::VisitWhile(RKScriptWhile* node)
{
    BeginHeader("while (");
    Visit(node->GetCondition());
    EndHeader();
    WriteBody(node->GetStatement());
    CloseBody();
}

void RKScriptWriteScriptVisitor::VisitWith(RKScriptWith* node)
{
    BeginHeader("with (");
    Visit(node->GetObject());
    EndHeader();
    WriteBody(node->GetStatement());
    CloseBody();
}

void RKScriptWriteScriptVisitor::VisitSwitch(RKScriptSwitch* node)
{
    BeginHeader("switch (");
    Visit(node->GetDiscriminant());
    EndHeader();
    WriteBody(node->GetCaseBlock());
    CloseBody();
}

void RKScriptWriteScriptVisitor::VisitCaseBlock(RKScriptCaseBlock* node)
{
    for (int32_t i = 0; i < node->GetCount(); ++i)
        Visit(node->GetAt(i));
}

void RKScriptWriteScriptVisitor::VisitCase(RKScriptCase* node)
{
    Indent();
    if (node->GetExpression()) {
        Write("case ");
        Visit(node->GetExpression());
        Write(":\n");
    } else {
        Write("default:\n");
    }
    WriteBody(node->GetBody());
}

void RKScriptWriteScriptVisitor::VisitConditionalOperator(RKScriptConditionalOperator* node)
{
    Write("(");
    Visit(node->GetCondition());
    Write(" ? ");
    Visit(node->GetTrueValue());
    Write(" : ");
    Visit(node->GetFalseValue());
    Write(")");
}

void RKScriptWriteScriptVisitor::VisitConstant(RKScriptConstant* node)
{
    RKString text;
    node->GetValue().ToLiteralText(text);
    Write(text.GetText(), text.GetLength());
}

void RKScriptWriteScriptVisitor::VisitFunctionCall(RKScriptFunctionCall* node)
{
    Visit(node->GetCallee());
    Write("(");
    Visit(node->GetArguments());
    Write(")");
}

void RKScriptWriteScriptVisitor::VisitIdentifier(RKScriptIdentifier* node)
{
    Write(node->GetNameString().GetText(), node->GetNameString().GetLength());
}

void RKScriptWriteScriptVisitor::VisitMemberSelection(RKScriptMemberSelection* node)
{
    Visit(node->GetObject());
    if (node->IsBracketForm()) {
        Write("[");
        Visit(node->GetMember());
        Write("]");
    } else {
        Write(".");
        Visit(node->GetMember());
    }
}

void RKScriptWriteScriptVisitor::VisitNew(RKScriptNew* node)
{
    Write(" (");
    Write("new ");
    Visit(node->GetConstructor());
    Write(" (");
    Visit(node->GetArguments());
    Write("))");
}

void RKScriptWriteScriptVisitor::VisitOperator(RKScriptOperator* node)
{
    const char* symbol = RKScriptOperator::GetSymbol(node->GetCode());
    switch (RKScriptOperator::GetArgumentType(node->GetCode())) {
    case RKScriptOperatorPrefix:
        Write(symbol);
        Write("(");
        Visit(node->GetFirst());
        Write(")");
        break;
    case RKScriptOperatorPostfix:
        Write("(");
        Visit(node->GetFirst());
        Write(")");
        Write(symbol);
        break;
    default: {
        // A chain is written from its innermost link out, each link's text
        // being the bracketed first operand of the next.
        std::vector<RKScriptOperator*> links{node};
        if (RKScriptOperator::IsChainCode(node->GetCode()))
            while (RKScriptOperator* link = RKScriptOperator::AsChainLink(links.back()->GetFirst()))
                links.push_back(link);
        for (size_t i = 1; i < links.size(); ++i)
            Write("(");
        RKScriptExpression* first = links.back()->GetFirst();
        if (dynamic_cast<RKScriptIdentifier*>(first)) {
            Visit(first);
        } else {
            Write("(");
            Visit(first);
            Write(")");
        }
        for (size_t i = links.size(); i-- > 0;) {
            if (i + 1 < links.size())
                Write(")");
            Write(RKScriptOperator::GetSymbol(links[i]->GetCode()));
            Write("(");
            Visit(links[i]->GetSecond());
            Write(")");
        }
        break;
    }
    }
}

void RKScriptWriteScriptVisitor::VisitThis(RKScriptThis*)
{
    Write("this");
}
