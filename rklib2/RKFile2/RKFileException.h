#pragma once
// The file layer's own family of failures, apart from RKException. They are
// thrown by value and caught by type: RKFileNonFatalException and its two
// kinds mean optional data that is not there (readers keep their defaults),
// every other kind a real error of the file.

class RKFileException {
public:
    // The class name, and a few words on what was wrong (may be empty).
    const char* GetName() const { return m_name; }
    const char* GetDetail() const { return m_detail; }

protected:
    RKFileException(const char* name, const char* detail) : m_name(name), m_detail(detail ? detail : "") {}
    // Writes the construction trace of one class of the family.
    static void Trace(int line, const char* text);

private:
    const char* m_name;
    const char* m_detail;
};

// A stream read, write, seek or slave creation failed.
class RKFileErrorException : public RKFileException {
public:
    explicit RKFileErrorException(const char* detail = nullptr);
};

// A write stored fewer bytes than asked and the write handler gave up.
class RKFileIncompleteWriteException : public RKFileException {
public:
    explicit RKFileIncompleteWriteException(const char* detail = nullptr);
};

// Lengths in the file contradict each other.
class RKFileCorruptFileException : public RKFileException {
public:
    explicit RKFileCorruptFileException(const char* detail = nullptr);
};

// The folder kind does not offer the operation.
class RKFileNotSupportedException : public RKFileException {
public:
    explicit RKFileNotSupportedException(const char* detail = nullptr);
};

// Optional data that is not there.
class RKFileNonFatalException : public RKFileException {
public:
    explicit RKFileNonFatalException(const char* detail = nullptr);

protected:
    RKFileNonFatalException(const char* name, const char* detail);
};

// No folder with that number, or no entry with the key.
class RKFileFolderNotFoundException : public RKFileNonFatalException {
public:
    explicit RKFileFolderNotFoundException(const char* detail = nullptr);
    // The trace one construction writes, for callers that answer "not
    // there" without throwing.
    static void TraceAsConstructed();
};

// An exact read got fewer bytes than asked, or there is no data block.
class RKFileIncompleteReadException : public RKFileNonFatalException {
public:
    explicit RKFileIncompleteReadException(const char* detail = nullptr);
};
