#include "rklib2/RKFile2/RKFileException.h"

#include "rklib2/RKUtil2/RKTrace.h"

namespace {
// Trace sites of the family name this source by its stem.
constexpr const char* kSource = "rklib2/RKFile2/RKFileException";
}

void RKFileException::Trace(int line, const char* text)
{
    RKTraceSite(kSource, line, "%s", text);
}

RKFileErrorException::RKFileErrorException(const char* detail) : RKFileException("RKFileErrorException", detail)
{
    Trace(84, "RKFileErrorException\n");
}

RKFileIncompleteWriteException::RKFileIncompleteWriteException(const char* detail)
    : RKFileException("RKFileIncompleteWriteException", detail)
{
    Trace(68, "RKFileIncompleteWriteException\n");
}

RKFileCorruptFileException::RKFileCorruptFileException(const char* detail)
    : RKFileException("RKFileCorruptFileException", detail)
{
    Trace(76, "RKFileCorruptFileException\n");
}

RKFileNotSupportedException::RKFileNotSupportedException(const char* detail)
    : RKFileException("RKFileNotSupportedException", detail)
{
    Trace(28, "RKFileNotSupportedException\n");
}

RKFileNonFatalException::RKFileNonFatalException(const char* detail)
    : RKFileNonFatalException("RKFileNonFatalException", detail)
{
}

RKFileNonFatalException::RKFileNonFatalException(const char* name, const char* detail) : RKFileException(name, detail)
{
    Trace(100, "RKFileNonFatalException\n");
}

RKFileFolderNotFoundException::RKFileFolderNotFoundException(const char* detail)
    : RKFileNonFatalException("RKFileFolderNotFoundException", detail)
{
    Trace(108, "RKFileFolderNotFoundException\n");
}

void RKFileFolderNotFoundException::TraceAsConstructed()
{
    Trace(100, "RKFileNonFatalException\n");
    Trace(108, "RKFileFolderNotFoundException\n");
}

RKFileIncompleteReadException::RKFileIncompleteReadException(const char* detail)
    : RKFileNonFatalException("RKFileIncompleteReadException", detail)
{
    Trace(116, "RKFileIncompleteReadException\n");
}
