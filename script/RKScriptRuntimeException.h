#pragma once
// A run-time error of a script: an error number from the fixed table, the
// source position where it happened and up to two argument texts for the
// message. Thrown as a heap object by pointer; whoever catches it and does
// not throw it on deletes it.
#include <cstdint>

#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptSourcePosition.h"

class RKScriptTreeElement;

enum RKScriptErrorNumber : int32_t {
    RKScriptErrorAlreadyReported = 1000,   // called code failed and reported it
    RKScriptErrorInternal = 1001,          // a foreign exception, or a forbidden suspension
    RKScriptErrorStopped = 1002,           // the session asked the loop to stop
    RKScriptErrorForInRecord = 1003,
    RKScriptErrorCallRecord = 1004,
    RKScriptErrorNotAFunction = 1005,
    RKScriptErrorFunctionRecord = 1006,
    RKScriptErrorNewRecord = 1007,
    RKScriptErrorNewNotObject = 1008,
    RKScriptErrorNewResultNotObject = 1009,
    RKScriptErrorWithRecord = 1010,
    RKScriptErrorReferenceExpected = 1011,
    RKScriptErrorBaseObjectGone = 1013,    // argument 1: the property name
    RKScriptErrorNotAReference = 1014,
    RKScriptErrorFunctionConstructor = 1017,
    RKScriptErrorArrayLength = 1018,
    RKScriptErrorNotPrimitive = 1019,
    RKScriptErrorToObject = 1020,
    RKScriptErrorEvalParse = 1021,
    RKScriptErrorEvalRecord = 1022,
    RKScriptErrorNoDefaultValue = 1023,
    RKScriptErrorNotString = 1024,
    RKScriptErrorNotBoolean = 1025,
    RKScriptErrorNotNumber = 1026,
    RKScriptErrorNotDate = 1027,
    RKScriptErrorNotFunction = 1028,
    RKScriptErrorUndefinedName = 1029,     // argument 1: the name
    RKScriptErrorNoObject = 1030,
    RKScriptErrorCannotSuspend = 1031,
    RKScriptErrorMethodNotAllowed = 1032,  // argument 1: the method name
    RKScriptErrorStoreRefused = 1033,      // argument 1: the variable name
};

// String resource of the lexer's message about a byte no rule accepts.
constexpr uint32_t RKScriptLexicalErrorResource = 3;

class RKScriptRuntimeException : public RKException {
public:
    // Position unknown; null texts leave the arguments empty.
    RKScriptRuntimeException(int32_t number, const char* text1 = nullptr, const char* text2 = nullptr);
    // The position is copied from a syntax-tree element (unknown for none).
    RKScriptRuntimeException(int32_t number, const RKScriptTreeElement* element, const char* text1 = nullptr,
                             const char* text2 = nullptr);

    int32_t GetNumber() const { return m_number; }
    const RKScriptSourcePosition& GetPosition() const { return m_position; }
    void SetPosition(const RKScriptSourcePosition& position) { m_position.Assign(position); }
    const RKString& GetArgument1() const { return m_argument1; }
    const RKString& GetArgument2() const { return m_argument2; }

    // Errors 1000 and 1002 are never reported: the first was reported
    // already, the second is a stop on request.
    bool IsReported() const;
    // The message text of the number (its string resource) with the two
    // arguments put in place of its "%s" conversions, in order.
    void FormatMessage(RKString& message) const;
    // The report line "%s [%d] : %s\n": source name, line, message.
    void FormatReport(RKString& line) const;

    // Writes the report line to the debugger output.
    void Report() override;

private:
    int32_t m_number;
    RKScriptSourcePosition m_position;
    RKString m_argument1;
    RKString m_argument2;
};

// Puts the texts in place of the "%s" conversions of a message format, in
// order ("%%" gives "%"; any other conversion is copied as it stands). The
// format is never handed to printf, so argument texts cannot act as one.
RKString RKScriptFormatMessageText(const char* format, const char* text1, const char* text2);

// The text of a message's string resource: the current application's, or the
// program's own table when the application has none.
RKString RKScriptLoadMessageFormat(uint32_t resourceId);
