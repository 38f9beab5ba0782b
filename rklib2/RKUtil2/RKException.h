#pragma once
// Failures travel as exceptions of one family rooted in RKException.
//
// Code raises RKSEException, RKAssertException and the other kinds it makes
// itself on the heap and throws the pointer; the handler calls Report and
// deletes it. RKNewFailException and RKUserExitException are thrown by value
// and caught by reference.
#include <cstddef>
#include <cstdint>
#include <functional>

class RKException {
public:
    RKException() = default;
    RKException(const RKException&) = default;
    RKException& operator=(const RKException&) = default;
    // Virtual so that a handler may delete any member through a base pointer.
    virtual ~RKException() = default;

    virtual void Report();
};

// A fault of the operating system, with its structured-exception code.
class RKSEException : public RKException {
public:
    explicit RKSEException(uint32_t code) : m_code(code) {}
    uint32_t GetCode() const { return m_code; }
    // Composes "Structured exception : %x" and writes it to the debugger output.
    void Report() override;
    // The composed text (at most size - 1 bytes).
    void FormatText(char* buffer, size_t size) const;

private:
    uint32_t m_code;
};

// An allocation that failed; its report is the one message box of the family.
class RKNewFailException : public RKException {
public:
    explicit RKNewFailException(size_t size) : m_size(size) {}
    RKNewFailException(const RKNewFailException&) = default;
    size_t GetSize() const { return m_size; }
    // Shows "New failed : %ld bytes" in a task-modal warning box titled
    // "RKSEEXCEPTION" and returns when it is closed.
    void Report() override;
    void FormatText(char* buffer, size_t size) const;

private:
    size_t m_size;
};

// A failed assertion: the source file and line.
class RKAssertException : public RKException {
public:
    RKAssertException(const char* file, int32_t line) : m_file(file), m_line(line) {}
    const char* GetFile() const { return m_file; }
    int32_t GetLine() const { return m_line; }
    // Composes "%s(%d)" and writes it to the debugger output.
    void Report() override;
    void FormatText(char* buffer, size_t size) const;

private:
    const char* m_file;
    int32_t m_line;
};

// The orderly way to end the run from deep inside it: no message.
class RKUserExitException : public RKException {
public:
    RKUserExitException() = default;
    RKUserExitException(const RKUserExitException&) = default;
};

// Throws a new RKSEException holding the code (by pointer).
[[noreturn]] void RKTranslateStructuredException(uint32_t code);

// Start-up: faults (access violations and the like) cannot be resumed here;
// they write "Structured exception : %x" to standard error and end the run.
void RKInstallStructuredExceptionHandler();

// Start-up: from now on an allocation through operator new that fails throws
// RKNewFailException with the size asked for.
void RKInstallNewHandler();
bool RKIsNewHandlerInstalled();

// The outermost handlers of a run, in their order: RKNewFailException (report),
// RKAssertException pointers (report, delete), RKUserExitException (no
// message), other RKException pointers (report, delete), anything else.
enum class RKRunResult { Completed, NewFailed, AssertFailed, UserExit, OtherException, UnknownException };
RKRunResult RKRunWithOutermostHandlers(const std::function<void()>& body);

// Throws a new RKAssertException naming this file and line when the
// condition is false.
#define RKASSERT(condition)                                                   \
    do {                                                                      \
        if (!(condition))                                                     \
            throw new RKAssertException(RKAssertSourceFile(__FILE__), __LINE__); \
    } while (0)
const char* RKAssertSourceFile(const char* path);
