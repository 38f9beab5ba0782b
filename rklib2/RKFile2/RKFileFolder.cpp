#include "rklib2/RKFile2/RKFileFolder.h"

#include "rklib2/RKFile2/RKFileException.h"

RKFileFolder::RKFileFolder(RKFileStream* stream) : m_stream(stream)
{
    RKFileStream* cursor = nullptr;
    if (!m_stream || !m_stream->CreateSlave(&cursor))
        throw RKFileErrorException("a folder cursor could not be made");
    m_cursor.reset(cursor);
}

RKFileFolder::~RKFileFolder()
{
    // The child reads through this folder's streams: it goes first.
    m_child.reset();
    m_cursor.reset();
    m_stream.reset();
}
