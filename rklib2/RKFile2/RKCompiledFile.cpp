#include "rklib2/RKFile2/RKCompiledFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <typeinfo>

#include "platform/RKSysAtomicFile.h"
#include "platform/RKSysFileInfo.h"
#include "platform/RKSysPath.h"
#include "platform/RKSysTempFile.h"
#include "rklib2/RKFile2/IRKStreamingFile.h"
#include "rklib2/RKFile2/RKCompressedFileStreamRead.h"
#include "rklib2/RKFile2/RKCompressedFileStreamWrite.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFileFolderRead.h"
#include "rklib2/RKFile2/RKFileFolderWrite.h"
#include "rklib2/RKFile2/RKFileStream.h"
#include "rklib2/RKFile2/RKMemoryFileStream.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKException.h"

namespace {

constexpr uint32_t kAbsent = 0xFFFFFFFFu;
constexpr uint32_t kTableChunk = 0x10000; // entries read at a time

using RKFileBytes::Get32;
using RKFileBytes::Put32;

// Tables of fewer entries are the general allocator's (small blocks it
// hands out cheaply); larger ones come in powers of two, one kept a thread.
constexpr size_t kKeptTableEntries = 256;

size_t TableBlockEntries(size_t n)
{
    if (n < kKeptTableEntries)
        return n;
    size_t entries = kKeptTableEntries;
    while (entries < n)
        entries *= 2;
    return entries;
}

// Plain data, so a table freed while the thread's destructors run finds it.
struct KeptTableBlock {
    uint32_t* block;
    size_t entries;
    bool closed;
    bool keeperMade;
};
constinit thread_local KeptTableBlock t_keptTable{};

struct KeptTableKeeper {
    ~KeptTableKeeper()
    {
        KeptTableBlock& kept = t_keptTable;
        kept.closed = true;
        ::operator delete(static_cast<void*>(kept.block));
        kept.block = nullptr;
        kept.entries = 0;
    }
};

bool ReadFull(RKFileStream* stream, void* data, uint32_t length)
{
    uint32_t n = 0;
    return stream->Read(data, length, &n) && n == length;
}

// Exactly length bytes through a stream: a failed write is an error, a short
// one an incomplete write.
void WriteFull(RKFileStream* stream, const void* data, uint32_t length)
{
    uint32_t n = 0;
    if (!stream->Write(data, length, &n))
        throw RKFileErrorException("the container could not be written");
    if (n != length)
        throw RKFileIncompleteWriteException("the container was written in part");
}

std::unique_ptr<RKFileStream> MakeSlave(RKFileStream* of)
{
    RKFileStream* s = nullptr;
    if (!of || !of->CreateSlave(&s))
        throw RKFileErrorException("a stream over the container could not be made");
    return std::unique_ptr<RKFileStream>(s);
}

bool WriteAll(RKWin32File& file, const void* data, uint32_t length)
{
    uint32_t n = 0;
    return file.Write(data, length, &n) && n == length;
}

} // namespace

uint32_t* RKCompiledFileTableAllocator::allocate(size_t n)
{
    const size_t entries = TableBlockEntries(n);
    if (entries > SIZE_MAX / sizeof(uint32_t))
        throw std::bad_array_new_length();
    KeptTableBlock& kept = t_keptTable;
    if (entries >= kKeptTableEntries && kept.block && kept.entries == entries) {
        uint32_t* block = kept.block;
        kept.block = nullptr;
        kept.entries = 0;
        return block;
    }
    return static_cast<uint32_t*>(::operator new(entries * sizeof(uint32_t)));
}

void RKCompiledFileTableAllocator::deallocate(uint32_t* block, size_t n) noexcept
{
    if (!block)
        return;
    const size_t entries = TableBlockEntries(n);
    KeptTableBlock& kept = t_keptTable;
    if (entries < kKeptTableEntries || kept.closed || kept.entries >= entries) {
        ::operator delete(static_cast<void*>(block));
        return;
    }
    if (!kept.keeperMade) {
        thread_local KeptTableKeeper keeper;
        (void)keeper;
        kept.keeperMade = true;
    }
    // The larger block is kept: the next large table is likely the same one.
    ::operator delete(static_cast<void*>(kept.block));
    kept.block = block;
    kept.entries = entries;
}

size_t RKCompiledFileTableAllocator::KeptEntries() noexcept
{
    return t_keptTable.entries;
}

RKCompiledFile::RKCompiledFile()
{
    m_rawKeys = true;
}

RKCompiledFile::RKCompiledFile(IRKFile* file, uint32_t version, uint32_t signature)
{
    m_rawKeys = true;
    Init(file, version, signature);
}

RKCompiledFile::~RKCompiledFile()
{
    try {
        if (m_open)
            Close();
    } catch (...) {
    }
    m_heldLeaf = nullptr;
    m_openFolder.reset();
    m_main.reset();
    m_file.Release();
}

bool RKCompiledFile::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKCompiledFile))
        return Answer(static_cast<IRKCompiledFile*>(this), out);
    if (IsEqualGUID(iid, IID_IRKFileRead))
        return Answer(static_cast<IRKFileRead*>(this), out);
    if (IsEqualGUID(iid, IID_IRKFileSeek))
        return Answer(static_cast<IRKFileSeek*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKCompiledFile::Reset()
{
    m_leafStale = true;
    m_heldLeaf = nullptr;
    m_openFolder.reset();
    m_main.reset();
    m_writeMode = false;
    m_open = false;
    m_scanNumber = 0;
    m_keyLength = 0;
    m_writeHandler = nullptr;
    m_writeFailed = false;
    m_offsets.clear();
    m_count = 0;
    m_useCount = 0;
    m_error = 0;
    m_compressed = false;
    m_level = 6;
    m_blocked = false;
}

void RKCompiledFile::Init(IRKFile* file, uint32_t version, uint32_t signature)
{
    if (m_open) {
        try {
            Close();
        } catch (...) {
        }
    }
    Reset();
    m_file = file;
    m_version = version;
    m_signature = signature;
}

bool RKCompiledFile::Open(bool replace, bool create, bool streaming)
{
    if (!m_file || m_open)
        return false;
    if (create) {
        uint32_t flags = RK_OPEN_READ | RK_OPEN_WRITE | (replace ? RK_OPEN_CREATE : 0);
        if (!m_file->Open(flags)) {
            m_error = RK_CONTAINER_CANNOT_OPEN;
            return false;
        }
        m_open = true;
        m_writeMode = true;
        m_writeFailed = false;
        m_openFolder.reset();
        m_main = std::make_unique<RKFileStream>(m_file.Get());
        m_offsets.assign(1, kAbsent);
        m_count = 0;
        return true;
    }

    if (!m_file->Open(RK_OPEN_READ | (streaming ? RK_OPEN_NO_WAIT : 0))) {
        m_error = RK_CONTAINER_CANNOT_OPEN;
        return false;
    }
    m_open = true;
    m_writeMode = false;
    m_main = std::make_unique<RKFileStream>(m_file.Get());
    auto refuse = [this](int32_t error) {
        m_error = error;
        m_main.reset();
        m_open = false;
        return false;
    };
    uint8_t id[16];
    if (!ReadFull(m_main.get(), id, 16))
        return refuse(RK_CONTAINER_BAD_FORMAT);
    RKGUID format = RKGUIDFromBytes(id);
    if (format == RK_CONTAINER_PLAIN)
        m_compressed = false;
    else if (format == RK_CONTAINER_COMPRESSED)
        m_compressed = true;
    else
        return refuse(RK_CONTAINER_BAD_FORMAT);
    uint8_t word[4];
    if (!ReadFull(m_main.get(), word, 4) || Get32(word) != m_signature)
        return refuse(RK_CONTAINER_BAD_SIGNATURE);
    if (!ReadFull(m_main.get(), word, 4))
        return refuse(RK_CONTAINER_NO_VERSION);
    m_version = Get32(word);

    uint32_t n = 0;
    if (ReadFull(m_main.get(), word, 4))
        n = Get32(word);
    m_offsets.clear();
    m_count = 0;
    if (n == 0)
        return true;
    // The table is read as it comes, so a damaged count costs no more memory
    // than the file holds; a table longer than the file fails the open.
    uint32_t size = m_file->GetSize(0);
    bool ok = size == 0 || 28 + 4 * uint64_t(n) <= size;
    for (uint32_t got = 0; ok && got < n;) {
        uint32_t step = std::min(n - got, kTableChunk);
        // Each chunk is read straight into the table and put in the
        // machine's order where it lies.
        m_offsets.resize(size_t(got) + step);
        uint32_t* entries = m_offsets.data() + got;
        if (!ReadFull(m_main.get(), entries, step * 4)) {
            ok = false;
            break;
        }
        for (uint32_t i = 0; i < step; ++i) {
            uint8_t stored[4];
            std::memcpy(stored, entries + i, 4);
            entries[i] = Get32(stored);
        }
        got += step;
    }
    if (!ok) {
        m_offsets.clear();
        m_main.reset();
        m_open = false;
        return false;
    }
    m_count = n;
    return true;
}

void RKCompiledFile::Close()
{
    if (!m_open)
        return;
    m_heldLeaf = nullptr;
    while (m_openFolder)
        CloseFolder();
    m_main.reset();
    m_file->Close();
    m_open = false;
    if (!m_writeMode) {
        m_offsets.clear();
        m_count = 0;
    }
}

void RKCompiledFile::GrowTable(uint32_t number)
{
    if (number > kMaxFolderNumber)
        throw RKFileErrorException("the folder number is too large");
    if (number >= m_offsets.size())
        m_offsets.resize(size_t(number) + 1, kAbsent);
    if (number >= m_count)
        m_count = number + 1;
}

void RKCompiledFile::WriteMain(RKFileStream* stream, const void* data, uint32_t length)
{
    WriteFull(stream, data, length);
}

void RKCompiledFile::OpenFolder(const void* key, uint32_t keyLength, bool create, bool inMemory, bool openData)
{
    OpenFolderEx(key, keyLength, create, inMemory, openData, m_compressed);
}

void RKCompiledFile::OpenFolderEitherKey(const void* key, uint32_t shortLength, uint32_t keyLength, bool inMemory,
                                         bool openData)
{
    if (!m_openFolder) {
        OpenFolderEx(key, keyLength, false, inMemory, openData, m_compressed);
        return;
    }
    RKFileFolderRead* leaf = KnownLeaf();
    m_leafStale = true;
    m_heldLeaf = nullptr;
    if (!leaf) {
        m_openFolder->OpenFolderEitherKey(key, shortLength, keyLength, inMemory, openData);
        HoldFoundLeaf();
        return;
    }
    try {
        leaf->OpenFolderEitherKey(key, shortLength, keyLength, inMemory, openData);
    } catch (const RKFileFolderNotFoundException&) {
        HoldPath(); // nothing opened: it is still the innermost
        throw;
    }
    m_leafPath.push_back(leaf->GetOpenChild());
    HoldPath();
}

bool RKCompiledFile::TryOpenFolder(const void* key, uint32_t keyLength, bool inMemory, bool openData)
{
    RKFileFolderRead* leaf = m_writeMode ? nullptr : KnownLeaf();
    if (!leaf)
        return RKFolderFile::TryOpenFolder(key, keyLength, inMemory, openData);
    m_leafStale = true;
    m_heldLeaf = nullptr;
    const bool found = leaf->TryOpenFolder(key, keyLength, inMemory, openData);
    if (found)
        m_leafPath.push_back(leaf->GetOpenChild());
    HoldPath();
    return found;
}

void RKCompiledFile::OpenFolderEx(const void* key, uint32_t keyLength, bool create, bool inMemory, bool openData,
                                  bool compressed)
{
    RKFileFolderRead* leaf = KnownLeaf();
    m_leafStale = true;
    m_heldLeaf = nullptr;
    if (leaf) {
        try {
            leaf->OpenFolder(key, keyLength, create, inMemory, openData);
        } catch (const RKFileFolderNotFoundException&) {
            HoldPath();
            throw;
        }
        m_leafPath.push_back(leaf->GetOpenChild());
        HoldPath();
        return;
    }
    if (m_openFolder) {
        m_openFolder->OpenFolder(key, keyLength, create, inMemory, openData);
        HoldFoundLeaf();
        return;
    }
    if (!m_open || !m_main)
        throw RKFileErrorException("the container is not open");
    if (create)
        OpenTopLevelForWriting(key, keyLength, compressed);
    else
        OpenTopLevelForReading(key, keyLength, inMemory, openData, compressed);
}

void RKCompiledFile::OpenTopLevelForWriting(const void* key, uint32_t keyLength, bool compressed)
{
    if (!m_writeMode)
        throw RKFileErrorException("the container is not open for writing");
    if (m_writeFailed)
        throw RKFileErrorException("an earlier folder write failed");
    if (keyLength < 4)
        throw RKFileErrorException("a folder key holds its number");
    try {
        const uint32_t number = Get32(static_cast<const uint8_t*>(key));
        GrowTable(number);
        m_offsets[number] = m_main->Tell();
        std::unique_ptr<RKFileStream> slave = MakeSlave(m_main.get());
        uint8_t zero[4] = {};
        WriteMain(slave.get(), zero, 4);
        WriteMain(slave.get(), key, keyLength);
        m_keyLength = keyLength;
        std::unique_ptr<RKFileFolderWrite> folder;
        if (compressed) {
            // The writer takes the slave only once it is made.
            auto* writer = new RKCompressedFileStreamWrite(slave.get(), true, m_level, m_writeHandler, m_blocked);
            slave.release();
            folder = std::make_unique<RKFileFolderWrite>(writer);
        } else {
            folder = std::make_unique<RKFileFolderWrite>(slave.release());
        }
        folder->SetWriteHandler(m_writeHandler);
        m_openFolder = std::move(folder);
    } catch (...) {
        m_writeFailed = true;
        throw;
    }
}

void RKCompiledFile::OpenTopLevelForReading(const void* key, uint32_t keyLength, bool inMemory, bool openData,
                                            bool compressed)
{
    if (keyLength < 4)
        throw RKFileFolderNotFoundException("a folder key holds its number");
    const uint32_t number = Get32(static_cast<const uint8_t*>(key));
    if (number >= m_count || m_offsets[number] == kAbsent)
        throw RKFileFolderNotFoundException("no folder with that number");
    const uint64_t start = m_writeMode ? uint64_t(m_offsets[number]) : GetDataStart() + m_offsets[number];
    if (start > 0xFFFFFFFFu)
        throw RKFileFolderNotFoundException("the folder lies beyond 4 GB");
    std::unique_ptr<RKFileStream> slave = MakeSlave(m_main.get());
    slave->Seek(int64_t(start) - m_main->Tell(), 1);
    uint8_t word[4];
    if (!ReadFull(slave.get(), word, 4))
        throw RKFileFolderNotFoundException("no folder record there");
    uint32_t length = Get32(word);
    if (keyLength) {
        std::vector<uint8_t> found(keyLength);
        if (!ReadFull(slave.get(), found.data(), keyLength) || length < keyLength ||
            std::memcmp(found.data(), key, keyLength) != 0)
            throw RKFileFolderNotFoundException("the folder's key differs");
        length -= keyLength;
    }
    // A record that runs past the end of the file is damaged.
    if (!m_writeMode) {
        uint32_t size = m_file->GetSize(0);
        if (size != 0 && start + 4 + keyLength + length > size)
            throw RKFileCorruptFileException("a folder runs past the end of the file");
    }

    std::unique_ptr<RKFileFolderRead> folder;
    const uint32_t recordAt = slave->Tell();
    if (compressed && !m_writeMode) {
        auto* reader = new RKCompressedFileStreamRead(slave.get(), true, length);
        slave.release();
        std::unique_ptr<RKFileStream> owned(reader);
        folder = std::make_unique<RKFileFolderRead>(owned.release(), reader->GetTotalLength());
    } else if (compressed) {
        // Read back while writing: the stored block as it stands.
        if (length < 10)
            throw RKFileFolderNotFoundException("the folder holds no stored block");
        slave->Seek(10, 1);
        folder = std::make_unique<RKFileFolderRead>(slave.release(), length - 10);
    } else if (inMemory && (folder = RKFileFolderRead::CopyWhole(slave.get(), length))) {
        // The whole record in memory: no stream below it.
    } else if (inMemory) {
        slave->Seek(int64_t(recordAt) - int64_t(slave->Tell()), 1);
        auto* cached = new RKMemoryFileStream(slave.get(), length);
        std::unique_ptr<RKFileStream> owned(cached);
        if (!cached->IsValid())
            throw RKFileErrorException("a cached stream could not be made");
        // The cached stream keeps a slave of its own; this one can go.
        slave.reset();
        folder = std::make_unique<RKFileFolderRead>(owned.release(), length);
    } else {
        folder = std::make_unique<RKFileFolderRead>(slave.release(), length);
    }
    if (openData)
        folder->OpenData();
    RKFileFolderRead* opened = folder.get();
    m_openFolder = std::move(folder);
    if (!m_writeMode) {
        m_leafPath.clear();
        m_leafPath.push_back(opened);
        HoldPath();
    }
}

void RKCompiledFile::CloseFolder()
{
    RKFileFolderRead* leaf = KnownLeaf();
    m_leafStale = true;
    m_heldLeaf = nullptr;
    if (m_writeFailed) {
        m_openFolder.reset();
        return;
    }
    if (!m_openFolder)
        return;
    if (leaf && m_leafPath.size() >= 2) {
        // The folder holding the innermost one closes it, as the walk down
        // from the top would have it do.
        m_leafPath.pop_back();
        m_leafPath.back()->CloseFolder();
        HoldPath();
        return;
    }
    try {
        if (m_openFolder->CloseFolder())
            return;
        // A folder read back while writing is only dropped, as in read mode.
        auto* writer = dynamic_cast<RKFileFolderWriteBase*>(m_openFolder.get());
        if (!m_writeMode || !writer) {
            m_openFolder.reset();
            return;
        }
        uint64_t content = writer->Finish();
        m_openFolder.reset();
        uint64_t length = content + m_keyLength;
        if (length > 0xFFFFFFFFu || uint64_t(m_main->Tell()) + 4 + length > 0xFFFFFFFFu)
            throw RKFileErrorException("a container cannot pass 4 GB");
        uint8_t word[4];
        Put32(word, uint32_t(length));
        WriteMain(m_main.get(), word, 4);
        if (!m_main->Seek(int64_t(length), 1))
            throw RKFileErrorException("the container stream could not move");
    } catch (...) {
        if (m_writeMode)
            m_writeFailed = true;
        m_openFolder.reset();
        throw;
    }
}

void RKCompiledFile::Write(const void* data, uint32_t length)
{
    if (m_writeFailed || !m_openFolder || !m_open || !m_writeMode)
        return;
    try {
        m_openFolder->Write(data, length);
    } catch (...) {
        m_writeFailed = true;
        throw;
    }
}

RKFileFolderRead* RKCompiledFile::KnownLeaf() const
{
    return !m_writeMode && !m_leafStale && m_leafTop == m_openFolder.get() ? m_leaf : nullptr;
}

void RKCompiledFile::HoldPath()
{
    m_leafTop = m_openFolder.get();
    m_leaf = m_leafPath.back();
    m_leafStale = false;
    m_heldLeaf = m_leaf;
}

void RKCompiledFile::HoldFoundLeaf()
{
    if (RKFileFolderRead* leaf = ReadLeaf())
        m_heldLeaf = leaf;
}

RKFileFolderRead* RKCompiledFile::ReadLeaf()
{
    if (m_writeMode || !m_openFolder)
        return nullptr;
    if (m_leafStale || m_leafTop != m_openFolder.get()) {
        m_leafTop = m_openFolder.get();
        RKFileFolder* top = m_openFolder.get();
        m_leaf = typeid(*top) == typeid(RKFileFolderRead) ? static_cast<RKFileFolderRead*>(top)
                                                          : dynamic_cast<RKFileFolderRead*>(top);
        m_leafPath.clear();
        if (m_leaf)
            m_leafPath.push_back(m_leaf);
        while (m_leaf && m_leaf->GetOpenChild()) {
            m_leaf = m_leaf->GetOpenChild();
            m_leafPath.push_back(m_leaf);
        }
        m_leafStale = false;
    }
    return m_leaf;
}

void RKCompiledFile::ReadSome(void* data, uint32_t length, uint32_t* countRead)
{
    if (!m_openFolder || !m_open)
        return;
    if (RKFileFolderRead* leaf = ReadLeaf())
        leaf->Read(data, length, countRead);
    else
        m_openFolder->Read(data, length, countRead);
}

bool RKCompiledFile::ReadHeldAfterChange(void* data, uint32_t length)
{
    // The first read after a folder opened or closed finds the innermost
    // folder again; from there it is answered as the later ones are.
    if (!m_leafStale || !m_open || m_writeMode)
        return false;
    ReadLeaf();
    return ReadHeld(data, length);
}

void RKCompiledFile::Read(void* data, uint32_t length)
{
    if (ReadHeld(data, length) || ReadHeldAfterChange(data, length)) {
        m_heldLeaf = m_leaf;
        return;
    }
    uint32_t n = 0;
    ReadSome(data, length, &n);
    if (n != length)
        throw RKFileIncompleteReadException("fewer bytes than asked");
}

bool RKCompiledFile::Seek(int32_t offset, uint32_t origin)
{
    if (!m_openFolder)
        return false;
    // Reads and Tell answer from the innermost open folder; a seek in the
    // outermost one would leave the next read where it was.
    if (RKFileFolderRead* leaf = ReadLeaf())
        return leaf->Seek(offset, origin);
    return m_openFolder->Seek(offset, origin);
}

void RKCompiledFile::GetDataLength(uint32_t* length)
{
    if (m_openFolder && length)
        *length = m_openFolder->GetDataLength();
}

void RKCompiledFile::GetUncompressedLength(uint32_t* length)
{
    if (length)
        *length = m_openFolder ? m_openFolder->GetUncompressedLength() : 0;
}

bool RKCompiledFile::ReadExact(void* buffer, uint32_t count)
{
    Read(buffer, count);
    return true;
}

bool RKCompiledFile::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (ReadHeld(buffer, count) || ReadHeldAfterChange(buffer, count)) {
        m_heldLeaf = m_leaf;
        if (countRead)
            *countRead = count;
        return true;
    }
    if (countRead)
        *countRead = 0;
    ReadSome(buffer, count, countRead);
    return true;
}

uint32_t RKCompiledFile::Tell()
{
    return m_openFolder ? m_openFolder->Tell() : RK_FILE_NO_POSITION;
}

bool RKCompiledFile::NextTopLevelKey(void* key, uint32_t keyLength)
{
    if (!m_open || !m_main || keyLength < 4)
        return false;
    // Only numbers whose record starts with the number as its key count: a
    // committed table ends with the data length, which names no folder.
    while (m_scanNumber < m_count) {
        uint32_t number = m_scanNumber++;
        if (m_offsets[number] == kAbsent)
            continue;
        uint64_t start = m_writeMode ? uint64_t(m_offsets[number]) : GetDataStart() + m_offsets[number];
        std::unique_ptr<RKFileStream> slave = MakeSlave(m_main.get());
        uint8_t record[8];
        if (start > 0xFFFFFFFFu || !slave->Seek(int64_t(start) - m_main->Tell(), 1) || !ReadFull(slave.get(), record, 8))
            continue;
        if (Get32(record + 4) != number)
            continue;
        std::memset(key, 0, keyLength);
        Put32(static_cast<uint8_t*>(key), number);
        return true;
    }
    return false;
}

bool RKCompiledFile::FindFirstKey(void* key, uint32_t keyLength)
{
    if (RKFileFolderRead* leaf = ReadLeaf())
        return leaf->FindFirstKey(key, keyLength);
    if (m_openFolder)
        return m_openFolder->FindFirstKey(key, keyLength);
    m_scanNumber = 0;
    return NextTopLevelKey(key, keyLength);
}

bool RKCompiledFile::FindNextKey(void* key, uint32_t keyLength)
{
    if (RKFileFolderRead* leaf = ReadLeaf())
        return leaf->FindNextKey(key, keyLength);
    if (m_openFolder)
        return m_openFolder->FindNextKey(key, keyLength);
    return NextTopLevelKey(key, keyLength);
}

void RKCompiledFile::SetCompression(int32_t level, bool blocked)
{
    if (!m_open)
        m_compressed = true;
    m_level = level;
    m_blocked = blocked;
}

bool RKCompiledFile::Commit(const char* targetPath, const char* workingPath, RKFileWriteHandler* handler,
                            RKFileCopyProgress* progress)
{
    // A folder that failed to be written left a broken record behind: such
    // a file must not replace a good one.
    if (m_open || m_writeFailed || !targetPath || !workingPath)
        return false;
    RKSysFileInfo working;
    if (!RKSysGetFileInfo(workingPath, working) || working.size > 0xFFFFFFFFu)
        return false;
    // The new file is written beside the target and put in its place only
    // when every byte is there.
    std::string target;
    if (!RKSysResolvePath(targetPath, target))
        return false;
    std::string folder = target.substr(0, target.find_last_of('/') + 1);
    std::string temporary;
    if (!RKSysGetTempFileName(folder.empty() ? std::string(".") : folder, "RKC", temporary))
        return false;
    bool ok = false;
    {
        RKWin32File out(temporary.c_str());
        out.SetWriteHandler(handler);
        RKWin32File in(workingPath);
        ok = out.Open(RK_OPEN_WRITE | RK_OPEN_CREATE);
        if (ok) {
            std::vector<uint8_t> header(28 + 4 * size_t(m_count + 1));
            RKGUIDToBytes(m_compressed ? RK_CONTAINER_COMPRESSED : RK_CONTAINER_PLAIN, header.data());
            Put32(header.data() + 16, m_signature);
            Put32(header.data() + 20, m_version);
            Put32(header.data() + 24, m_count + 1);
            for (uint32_t i = 0; i < m_count; ++i)
                Put32(header.data() + 28 + 4 * i, m_offsets[i]);
            Put32(header.data() + 28 + 4 * size_t(m_count), uint32_t(working.size));
            ok = WriteAll(out, header.data(), uint32_t(header.size()));
        }
        ok = ok && in.Open(RK_OPEN_READ);
        if (ok) {
            std::vector<uint8_t> chunk(0x100000);
            uint64_t copied = 0;
            for (;;) {
                uint32_t n = 0;
                if (!in.Read(chunk.data(), uint32_t(chunk.size()), &n)) {
                    ok = false;
                    break;
                }
                if (n == 0)
                    break;
                if (!WriteAll(out, chunk.data(), n)) {
                    ok = false;
                    break;
                }
                copied += n;
                if (progress && working.size)
                    progress->OnCopyProgress(std::trunc(double(copied) * 100.0 / double(working.size)));
            }
            ok = ok && copied == working.size;
            in.Close();
        }
        ok = ok && out.Flush();
        out.Close();
    }
    if (ok)
        ok = RKSysMoveFile(temporary.c_str(), target.c_str(), RK_MOVEFILE_REPLACE_EXISTING);
    if (!ok)
        RKSysDeleteFile(temporary.c_str());
    else
        RKSysSyncFolderOf(target); // the rename survives a crash too
    return ok;
}

uint32_t RKCompiledFile::CopyFolder(RKCompiledFile* source, uint32_t sourceNumber, uint32_t targetNumber,
                                    RKFileCopyProgress* progress)
{
    if (!source || !source->m_open || !source->m_main)
        throw RKFileFolderNotFoundException("the source container is not open");
    if (!m_open || !m_writeMode || m_openFolder)
        throw RKFileErrorException("the container is not open for writing");
    if (m_writeFailed)
        throw RKFileErrorException("an earlier folder write failed");
    if (sourceNumber >= source->m_count || source->m_offsets[sourceNumber] == kAbsent)
        throw RKFileFolderNotFoundException("no folder with that number");
    const uint64_t start = (source->m_writeMode ? 0 : source->GetDataStart()) + source->m_offsets[sourceNumber];
    std::unique_ptr<RKFileStream> in = MakeSlave(source->m_main.get());
    uint8_t head[8];
    if (start > 0xFFFFFFFFu || !in->Seek(int64_t(start) - source->m_main->Tell(), 1) || !ReadFull(in.get(), head, 8))
        throw RKFileErrorException("the folder record could not be read");
    const uint32_t length = Get32(head);
    if (Get32(head + 4) != sourceNumber)
        throw RKFileErrorException("the folder's key differs from its number");
    if (length < 4)
        throw RKFileCorruptFileException("the folder record is shorter than its key");
    uint32_t size = source->m_file->GetSize(0);
    if (!source->m_writeMode && size != 0 && start + 4 + length > size)
        throw RKFileCorruptFileException("a folder runs past the end of the file");
    if (uint64_t(m_main->Tell()) + 4 + length > 0xFFFFFFFFu)
        throw RKFileErrorException("a container cannot pass 4 GB");

    const uint32_t countBefore = m_count;
    const uint32_t entryBefore = targetNumber < m_offsets.size() ? m_offsets[targetNumber] : kAbsent;
    GrowTable(targetNumber);
    const uint32_t content = length - 4;
    try {
        m_offsets[targetNumber] = m_main->Tell();
        std::unique_ptr<RKFileStream> out = MakeSlave(m_main.get());
        uint8_t newHead[8];
        Put32(newHead, length);
        Put32(newHead + 4, targetNumber);
        WriteMain(out.get(), newHead, 8);
        std::vector<uint8_t> chunk(std::min<uint32_t>(content, 0x10000));
        for (uint32_t copied = 0; copied < content;) {
            uint32_t step = std::min<uint32_t>(content - copied, 0x10000);
            if (!ReadFull(in.get(), chunk.data(), step))
                throw RKFileErrorException("the folder could not be read");
            WriteMain(out.get(), chunk.data(), step);
            copied += step;
            if (progress && !progress->OnCopyProgress(double(copied) * 100.0 / double(content)))
                throw RKUserExitException();
        }
        if (!m_main->Seek(int64_t(length) + 4, 1))
            throw RKFileErrorException("the container stream could not move");
    } catch (...) {
        // The table goes back to what it was: the main stream has not moved,
        // so the next folder is written over the incomplete record.
        m_offsets[targetNumber] = entryBefore;
        m_count = countBefore;
        throw;
    }
    return content;
}

void RKCompiledFile::BeginStreamedData(uint32_t length, RKFileProgressHandler* handler)
{
    auto* folder = dynamic_cast<RKFileFolderWrite*>(m_openFolder.get());
    if (!folder)
        throw RKFileNotSupportedException("no folder open for writing");
    try {
        folder->BeginStreamedData(length);
        if (handler)
            folder->GetStream()->SetProgress(handler, length);
    } catch (...) {
        m_writeFailed = true;
        throw;
    }
}

int32_t RKCompiledFile::GetDownloadState(bool* finished)
{
    RKInterfacePtr<IRKStreamingFile> streaming;
    if (m_file && m_file.QueryInto(IID_IRKStreamingFile, streaming)) {
        uint32_t state = streaming->GetState();
        if (finished)
            *finished = state == RK_DOWNLOAD_FINISHED || state == RK_DOWNLOAD_FAILED;
        return int32_t(streaming->GetAvailable());
    }
    if (finished)
        *finished = true;
    return -1;
}

uint32_t RKCompiledFile::GetFolderEnd(uint32_t number)
{
    if (m_count == 0 || number >= m_count - 1)
        return 0;
    for (uint32_t j = number + 1; j < m_count; ++j) {
        if (m_offsets[j] != kAbsent) {
            uint64_t end = GetDataStart() + m_offsets[j];
            return end > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(end);
        }
    }
    return 0;
}

bool RKCompiledFile::IsFolderAvailable(uint32_t number)
{
    RKInterfacePtr<IRKStreamingFile> streaming;
    if (m_file && m_file.QueryInto(IID_IRKStreamingFile, streaming)) {
        // A folder the table does not reach (or a table not read) has no
        // end to wait for: only a finished download holds all there is.
        const uint32_t end = GetFolderEnd(number);
        return end != 0 ? streaming->GetAvailable() >= end : streaming->GetState() == RK_DOWNLOAD_FINISHED;
    }
    return true;
}

bool RKCompiledFile::IsFolderMissing(uint32_t number)
{
    // As a top-level open decides it: nothing open, and no table entry.
    return m_open && m_main && !m_openFolder && (number >= m_count || m_offsets[number] == kAbsent);
}

IRKUnknown* RKCompiledFile::Create(void*)
{
    auto* file = new (std::nothrow) RKCompiledFile();
    return file ? static_cast<IRKUnknown*>(static_cast<RKUnknown*>(file)) : nullptr;
}
