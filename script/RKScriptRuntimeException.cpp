#include "script/RKScriptRuntimeException.h"

#include "platform/RKSysStringTable.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "script/RKScriptTreeElement.h"

namespace {
// The message texts of the error numbers, as string resources of the
// program (the session formats them with the two argument texts).
const RKSysStringEntry kMessages[] = {
    {RKScriptLexicalErrorResource, "Unexpected character near '%s'"},
    {1000, "An error in called code has already been reported"},
    {1001, "Internal error in the script engine"},
    {1002, "The script was stopped"},
    {1003, "Internal error: a for-in statement lost its place"},
    {1004, "Internal error: a function call lost its place"},
    {1005, "Call of something that is not a function"},
    {1006, "Internal error: a function lost its place"},
    {1007, "Internal error: a new expression lost its place"},
    {1008, "new: the constructor is not an object"},
    {1009, "new: the constructor did not give an object"},
    {1010, "Internal error: a with statement lost its place"},
    {1011, "A variable or property was expected"},
    {1013, "The object holding '%s' no longer exists"},
    {1014, "Assignment to something that is not a variable or property"},
    {1017, "The Function constructor could not build a function from its text"},
    {1018, "Invalid array length"},
    {1019, "The default value of an object is not a primitive value"},
    {1020, "undefined or null cannot be converted to an object"},
    {1021, "eval could not parse its text"},
    {1022, "Internal error: eval lost its place"},
    {1023, "Neither valueOf nor toString gave a primitive value"},
    {1024, "A String method was applied to an object that is not a String"},
    {1025, "A Boolean method was applied to an object that is not a Boolean"},
    {1026, "A Number method was applied to an object that is not a Number"},
    {1027, "A Date method was applied to an object that is not a Date"},
    {1028, "Function.prototype.toString was applied to something that is not a function"},
    {1029, "'%s' is not defined"},
    {1030, "The object no longer exists"},
    {1031, "A script function called by the application cannot wait"},
    {1032, "The method '%s' cannot be called here"},
    {1033, "The variable '%s' cannot be set"},
};
const RKSysStringTableRegistrar kRegistrar(kMessages, static_cast<int>(sizeof(kMessages) / sizeof(kMessages[0])));
}

RKScriptRuntimeException::RKScriptRuntimeException(int32_t number, const char* text1, const char* text2)
    : m_number(number), m_argument1(text1), m_argument2(text2)
{
}

RKScriptRuntimeException::RKScriptRuntimeException(int32_t number, const RKScriptTreeElement* element,
                                                   const char* text1, const char* text2)
    : m_number(number), m_argument1(text1), m_argument2(text2)
{
    if (element)
        m_position.Assign(element->GetPosition());
}

bool RKScriptRuntimeException::IsReported() const
{
    return m_number != RKScriptErrorAlreadyReported && m_number != RKScriptErrorStopped;
}

RKString RKScriptLoadMessageFormat(uint32_t resourceId)
{
    RKString format;
    if (!format.LoadResource(resourceId))
        format.LoadString(RKSysGetProgramInstance(), resourceId);
    return format;
}

void RKScriptRuntimeException::FormatMessage(RKString& message) const
{
    RKString format = RKScriptLoadMessageFormat(static_cast<uint32_t>(m_number));
    message = RKScriptFormatMessageText(format, m_argument1, m_argument2);
}

void RKScriptRuntimeException::FormatReport(RKString& line) const
{
    RKString message;
    FormatMessage(message);
    line = m_position.GetSourceName();
    line += RKFormatString(" [%d] : ", m_position.GetLine());
    line += message;
    line += "\n";
}

void RKScriptRuntimeException::Report()
{
    RKString line;
    FormatReport(line);
    RKDebugOutput(line);
}

RKString RKScriptFormatMessageText(const char* format, const char* text1, const char* text2)
{
    RKString out;
    if (!format)
        return out;
    const char* texts[2] = {text1 ? text1 : "", text2 ? text2 : ""};
    int next = 0;
    const char* run = format;
    const char* p = format;
    while (*p) {
        if (p[0] == '%' && (p[1] == 's' || p[1] == '%')) {
            if (p > run)
                out += RKString(run, static_cast<int32_t>(p - run));
            if (p[1] == '%')
                out += '%';
            else
                out += next < 2 ? texts[next++] : "";
            p += 2;
            run = p;
        } else {
            ++p;
        }
    }
    if (p > run)
        out += run;
    return out;
}
