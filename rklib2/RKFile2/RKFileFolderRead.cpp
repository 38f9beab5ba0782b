#include "rklib2/RKFile2/RKFileFolderRead.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "rklib2/RKFile2/RKCompressedFileStreamRead.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKMemoryFileStream.h"

namespace {
using RKFileBytes::Get32;

// Folder keys are mostly 4 or 8 bytes: those compare inline, not through
// a call that works for any length.
inline bool FolderReadKeysEqual(const void* a, const void* b, uint32_t length)
{
    if (length == 4) {
        uint32_t x, y;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        return x == y;
    }
    if (length == 8) {
        uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        return x == y;
    }
    return std::memcmp(a, b, length) == 0;
}
} // namespace

RKFileFolderRead::RKFileFolderRead(RKFileStream* stream, uint32_t size)
    : RKFileFolder(stream), m_size(size), m_packed(dynamic_cast<const RKCompressedFileStreamRead*>(stream))
{
}

void RKFileFolderRead::CheckDamage() const
{
    if (m_packed && m_packed->IsDamaged())
        throw RKFileCorruptFileException("a compressed block cannot be read");
}

RKFileFolderRead::RKFileFolderRead(std::unique_ptr<uint8_t[]> bytes, uint32_t size)
    : m_size(size), m_bytes(bytes.get()), m_ownedBytes(std::move(bytes))
{
}

std::unique_ptr<RKFileFolderRead> RKFileFolderRead::CopyWhole(RKFileStream* stream, uint32_t size)
{
    if (!stream || size > kWholeCopyLimit)
        return nullptr;
    if (size >= kMappedCopyMin) {
        // Pages of their own: a big copy made and dropped at every open
        // leaves the heap's small free blocks as they are.
        // Populated at once: one call makes every page, where faulting them
        // in one by one as the read reaches them costs a trap each.
        void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (at != MAP_FAILED) {
            auto folder = std::make_unique<RKFileFolderRead>(std::unique_ptr<uint8_t[]>(), 0);
            folder->m_mapped = static_cast<uint8_t*>(at);
            folder->m_mappedLength = size;
            uint32_t n = 0;
            if (!stream->Read(folder->m_mapped, size, &n) || n != size)
                return nullptr;
            folder->SetSpan(folder->m_mapped, size);
            return folder;
        }
    }
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!bytes)
        return nullptr;
    uint32_t n = 0;
    if (!stream->Read(bytes.get(), size, &n) || n != size)
        return nullptr;
    return std::make_unique<RKFileFolderRead>(std::move(bytes), size);
}

std::unique_ptr<RKFileFolderRead> RKFileFolderRead::TakeCopy(uint32_t length)
{
    if (m_spareCopy && m_spareCopy->m_copyCapacity >= length)
        return std::move(m_spareCopy);
    const uint32_t capacity = std::max(length, 256u);
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[capacity]);
    if (!bytes)
        return nullptr;
    auto copy = std::make_unique<RKFileFolderRead>(std::move(bytes), 0);
    copy->m_copyCapacity = capacity;
    return copy;
}

std::unique_ptr<RKFileFolderRead> RKFileFolderRead::CopyOf(const uint8_t* bytes, uint32_t length)
{
    std::unique_ptr<RKFileFolderRead> copy = TakeCopy(length);
    if (!copy)
        return nullptr;
    if (length)
        std::memcpy(copy->m_ownedBytes.get(), bytes, length);
    copy->SetSpan(copy->m_ownedBytes.get(), length);
    return copy;
}

std::unique_ptr<RKFileFolderRead> RKFileFolderRead::CopySmall(uint32_t length)
{
    std::unique_ptr<RKFileFolderRead> copy = TakeCopy(length);
    if (!copy)
        return nullptr;
    // Read through a cursor of its own, so this one moves on past the entry.
    std::unique_ptr<RKFileStream> at = TakeSlave(*m_cursor);
    uint32_t n = 0;
    const bool read = at && at->Read(copy->m_ownedBytes.get(), length, &n) && n == length;
    KeepSpare(std::move(at));
    if (!read) {
        m_spareCopy = std::move(copy);
        return nullptr;
    }
    copy->SetSpan(copy->m_ownedBytes.get(), length);
    return copy;
}

RKFileFolderRead::~RKFileFolderRead()
{
    // Children read from this folder's bytes and streams: they go first.
    m_child.reset();
    m_spareCopy.reset();
    m_spare.reset();
    m_dataStream.reset();
    m_keyScan.reset();
    m_spareStream.reset();
    if (m_mapped)
        ::munmap(m_mapped, m_mappedLength);
}

std::unique_ptr<RKFileStream> RKFileFolderRead::TakeSlave(RKFileStream& master)
{
    if (m_spareStream && master.IsPlain()) {
        m_spareStream->RestartAsSlave(master);
        return std::move(m_spareStream);
    }
    RKFileStream* s = nullptr;
    if (!master.CreateSlave(&s))
        return nullptr;
    return std::unique_ptr<RKFileStream>(s);
}

void RKFileFolderRead::KeepSpare(std::unique_ptr<RKFileStream> stream)
{
    if (stream && stream->IsPlain())
        m_spareStream = std::move(stream);
}

bool RKFileFolderRead::Restart(const RKFileStream& cursor, uint32_t size, const RKCompressedFileStreamRead* packed)
{
    if (m_bytes || m_child || !m_stream || !m_cursor || !cursor.IsPlain() || !m_stream->IsPlain() ||
        !m_cursor->IsPlain())
        return false;
    m_stream->RestartAsSlave(cursor);
    m_cursor->RestartAsSlave(*m_stream);
    m_size = size;
    m_scanPosition = 0;
    m_dataPosition = 0;
    m_dataLength = 0;
    KeepSpare(std::move(m_dataStream));
    m_dataStream.reset();
    KeepSpare(std::move(m_keyScan));
    m_keyScan.reset();
    m_keyScanPosition = 0;
    m_entryWalk.reset();
    m_entryPosition = 0;
    m_packed = packed;
    return true;
}

void RKFileFolderRead::SetSpan(const uint8_t* bytes, uint32_t size)
{
    m_bytes = bytes;
    m_size = size;
    m_scanPosition = 0;
    m_dataPosition = 0;
    m_dataLength = 0;
    m_dataOffset = 0;
    m_spanData = false;
    m_spanKeyScan = false;
    m_keyScanPosition = 0;
    m_entryPosition = 0;
}

void RKFileFolderRead::OpenSpanChild(const void* key, uint32_t shortLength, uint32_t keyLength, bool openData)
{
    if (!FindSpanChild(key, shortLength, keyLength, openData))
        throw RKFileFolderNotFoundException("no entry with the key");
}

bool RKFileFolderRead::FindSpanChild(const void* key, uint32_t shortLength, uint32_t keyLength, bool openData)
{
    uint32_t at = m_scanPosition;
    while (at < m_size) {
        if (m_size - at < 4)
            break;
        const uint32_t word = Get32(m_bytes + at);
        at += 4;
        uint32_t length = word & RK_ENTRY_LENGTH_MASK;
        bool match = false;
        if (!(word & RK_ENTRY_DATA_BLOCK)) {
            if (keyLength == 0) {
                match = true;
            } else if (!(word & RK_ENTRY_NO_KEY)) {
                if (length < shortLength || m_size - at < shortLength)
                    break; // the entry cannot even hold its key
                match = FolderReadKeysEqual(m_bytes + at, key, shortLength);
                // The longer form only where the entry holds all of it.
                const uint32_t taken = match && length >= keyLength && m_size - at >= keyLength &&
                                               FolderReadKeysEqual(m_bytes + at + shortLength,
                                                            static_cast<const uint8_t*>(key) + shortLength,
                                                            keyLength - shortLength)
                                           ? keyLength
                                           : shortLength;
                at += taken;
                length -= taken;
            }
        }
        if (uint64_t(at) + length > m_size)
            break; // runs past the folder: damaged, nothing beyond it is found
        if (match) {
            std::unique_ptr<RKFileFolderRead> child =
                m_spare ? std::move(m_spare) : std::make_unique<RKFileFolderRead>(std::unique_ptr<uint8_t[]>(), 0);
            child->SetSpan(m_bytes + at, length);
            m_scanPosition = at + length; // passed even when its data is damaged
            if (openData)
                child->OpenSpanData();
            m_child = std::move(child);
            return true;
        }
        at += length;
    }
    // The search position stays where it was.
    return false;
}

void RKFileFolderRead::OpenSpanData()
{
    m_spanData = false;
    m_dataLength = 0;
    m_dataPosition = 0;
    uint32_t position = 0;
    while (uint64_t(position) + 4 <= m_size) {
        const uint32_t word = Get32(m_bytes + position);
        position += 4;
        const uint32_t length = word & RK_ENTRY_LENGTH_MASK;
        if (uint64_t(position) + length > m_size)
            throw RKFileCorruptFileException("an entry runs past its folder");
        if (word & RK_ENTRY_DATA_BLOCK) {
            m_dataOffset = position;
            m_dataLength = length;
            m_spanData = true;
            return;
        }
        position += length;
    }
}

bool RKFileFolderRead::FindNextSpanKey(void* key, uint32_t keyLength)
{
    if (!m_spanKeyScan)
        return false;
    while (m_keyScanPosition < m_size) {
        if (m_size - m_keyScanPosition < 4)
            break;
        const uint32_t word = Get32(m_bytes + m_keyScanPosition);
        m_keyScanPosition += 4;
        const uint32_t length = word & RK_ENTRY_LENGTH_MASK;
        bool found = false;
        if (!(word & (RK_ENTRY_NO_KEY | RK_ENTRY_DATA_BLOCK))) {
            if (length < keyLength || m_size - m_keyScanPosition < keyLength)
                break;
            std::memcpy(key, m_bytes + m_keyScanPosition, keyLength);
            found = true;
        }
        if (uint64_t(m_keyScanPosition) + length > m_size)
            break;
        m_keyScanPosition += length;
        if (found)
            return true;
    }
    m_spanKeyScan = false; // the end, or damage: nothing after it is taken for an entry
    return false;
}

bool RKFileFolderRead::ReadWord(RKFileStream* stream, uint32_t& word)
{
    uint8_t b[4];
    uint32_t n = 0;
    if (!stream->Read(b, 4, &n) || n != 4)
        return false;
    word = Get32(b);
    return true;
}

void RKFileFolderRead::OpenFolder(const void* key, uint32_t keyLength, bool create, bool inMemory, bool openData)
{
    if (m_child) {
        m_child->OpenFolder(key, keyLength, create, inMemory, openData);
        return;
    }
    OpenEntry(key, keyLength, keyLength, inMemory, openData);
}

bool RKFileFolderRead::TryOpenFolder(const void* key, uint32_t keyLength, bool inMemory, bool openData)
{
    if (m_child)
        return GetOpenChild()->TryOpenFolder(key, keyLength, inMemory, openData);
    if (m_bytes)
        return FindSpanChild(key, keyLength, keyLength, openData);
    try {
        OpenEntry(key, keyLength, keyLength, inMemory, openData);
    } catch (const RKFileFolderNotFoundException&) {
        return false;
    }
    return true;
}

void RKFileFolderRead::OpenFolderEitherKey(const void* key, uint32_t shortLength, uint32_t keyLength, bool inMemory,
                                           bool openData)
{
    if (m_child) {
        m_child->OpenFolderEitherKey(key, shortLength, keyLength, inMemory, openData);
        return;
    }
    OpenEntry(key, std::min(shortLength, keyLength), keyLength, inMemory, openData);
}

void RKFileFolderRead::OpenEntry(const void* key, uint32_t shortLength, uint32_t keyLength, bool inMemory,
                                 bool openData)
{
    if (m_bytes) {
        OpenSpanChild(key, shortLength, keyLength, openData);
        return;
    }
    const uint32_t startScan = m_scanPosition;
    const uint32_t startCursor = m_cursor->Tell();
    uint8_t shortKey[32];
    std::vector<uint8_t> longKey(keyLength > sizeof shortKey ? keyLength : 0);
    uint8_t* const found = keyLength > sizeof shortKey ? longKey.data() : shortKey;
    std::unique_ptr<RKFileStream> childStream;
    std::unique_ptr<RKFileFolderRead> reused;
    std::unique_ptr<RKFileFolderRead> whole;
    uint32_t childSize = 0;
    bool taken = false;
    // A plain cursor gives an entry's word and the longest key form in one
    // read where the folder holds them; what the entry does not take of
    // them is given back before its bytes are read.
    // The same read takes the first bytes after the key too: a small entry
    // found is then copied from them, with no second read.
    const bool headAtOnce = keyLength != 0 && keyLength <= sizeof shortKey && !m_packed && m_cursor->IsPlain();
    const bool smallCopies = !inMemory && headAtOnce && m_cursor->ReadsDiskAhead();
    uint8_t head[4 + sizeof shortKey + kHeadAhead];
    while (!taken && m_scanPosition < m_size) {
        uint32_t headLength = 0, headUsed = 0;
        if (headAtOnce && uint64_t(m_scanPosition) + 4 + keyLength <= m_size) {
            const uint32_t want = std::min<uint32_t>(m_size - m_scanPosition, 4 + keyLength + kHeadAhead);
            uint32_t n = 0;
            if (m_cursor->Read(head, want, &n) && n == want)
                headLength = n;
            else if (!m_cursor->Seek(int64_t(startCursor) + (m_scanPosition - startScan), 0))
                throw RKFileErrorException("a folder cursor could not move");
        }
        // The next count bytes of the entry, from the head when it holds them.
        auto take = [&](uint8_t* to, uint32_t count) {
            if (headLength) {
                std::memcpy(to, head + headUsed, count);
                headUsed += count;
                return true;
            }
            uint32_t n = 0;
            return m_cursor->Read(to, count, &n) && n == count;
        };
        uint8_t wordBytes[4];
        if (!take(wordBytes, 4))
            break;
        const uint32_t word = Get32(wordBytes);
        m_scanPosition += 4;
        uint32_t length = word & RK_ENTRY_LENGTH_MASK;
        bool match = false;
        if (!(word & RK_ENTRY_DATA_BLOCK)) {
            if (keyLength == 0) {
                match = true;
            } else if (!(word & RK_ENTRY_NO_KEY)) {
                if (length < shortLength)
                    break; // the entry cannot even hold its key
                if (!take(found, shortLength))
                    break;
                length -= shortLength;
                m_scanPosition += shortLength;
                match = FolderReadKeysEqual(found, key, shortLength);
                // The longer form only where the entry holds all of it; the
                // bytes looked at are the entry's own, given back unless they
                // are the rest of the key.
                const uint32_t rest = keyLength - shortLength;
                if (match && rest != 0 && length >= rest) {
                    if (!take(found + shortLength, rest))
                        break;
                    if (FolderReadKeysEqual(found + shortLength, static_cast<const uint8_t*>(key) + shortLength, rest)) {
                        length -= rest;
                        m_scanPosition += rest;
                    } else if (headLength) {
                        headUsed -= rest;
                    } else if (!m_cursor->Seek(-int64_t(rest), 1)) {
                        throw RKFileErrorException("a folder cursor could not move");
                    }
                }
            }
        }
        if (headUsed < headLength && !m_cursor->Seek(-int64_t(headLength - headUsed), 1))
            throw RKFileErrorException("a folder cursor could not move");
        if (uint64_t(m_scanPosition) + length > m_size)
            break; // runs past the folder: damaged, nothing beyond it is found
        if (match && length <= headLength - headUsed && (inMemory || (smallCopies && length <= kSmallCopyLimit))) {
            whole = CopyOf(head + headUsed, length);
            taken = whole != nullptr; // else read again below
        }
        if (match && !taken && inMemory && length <= kWholeCopyLimit) {
            // Read through a cursor of its own, so this one moves on below.
            if (std::unique_ptr<RKFileStream> at = TakeSlave(*m_cursor)) {
                whole = CopyWhole(at.get(), length);
                KeepSpare(std::move(at));
            }
            taken = whole != nullptr; // else through a cache, as a big record
        }
        if (match && !taken && !inMemory && length <= kSmallCopyLimit && !m_packed && m_cursor->IsPlain() &&
            m_cursor->ReadsDiskAhead()) {
            whole = CopySmall(length);
            taken = whole != nullptr; // else through a stream, as before
        }
        if (match && !taken) {
            RKFileStream* s = nullptr;
            if (inMemory && !dynamic_cast<RKMemoryFileStream*>(m_cursor.get())) {
                auto* cached = new RKMemoryFileStream(m_cursor.get(), length);
                if (!cached->IsValid()) {
                    delete cached;
                    throw RKFileErrorException("a cached stream could not be made");
                }
                s = cached;
            } else if (m_spare && m_spare->Restart(*m_cursor, length, m_packed)) {
                reused = std::move(m_spare);
            } else if (!m_cursor->CreateSlave(&s)) {
                throw RKFileErrorException("an entry stream could not be made");
            }
            childStream.reset(s);
            childSize = length;
            taken = true;
        }
        if (!m_cursor->Seek(length, 1))
            throw RKFileErrorException("a folder cursor could not move");
        m_scanPosition += length;
    }
    if (!taken) {
        CheckDamage();
        m_scanPosition = startScan;
        m_cursor->Seek(startCursor, 0);
        throw RKFileFolderNotFoundException("no entry with the key");
    }
    if (whole) {
        if (openData)
            whole->OpenData();
        m_child = std::move(whole);
        return;
    }
    if (reused) {
        if (openData)
            reused->OpenData();
        m_child = std::move(reused);
        return;
    }
    auto child = std::make_unique<RKFileFolderRead>(childStream.release(), childSize);
    child->m_packed = m_packed;
    if (openData)
        child->OpenData();
    m_child = std::move(child);
}

bool RKFileFolderRead::CloseFolder()
{
    if (!m_child)
        return false;
    if (!m_child->CloseFolder()) {
        // Every child is a folder reader. One over this folder's bytes, or
        // over a stream, is kept for the next; a whole copy is let go.
        auto* child = static_cast<RKFileFolderRead*>(m_child.get());
        if (m_bytes || (!child->m_bytes && child->m_stream))
            m_spare.reset(static_cast<RKFileFolderRead*>(m_child.release()));
        else if (child->m_copyCapacity)
            m_spareCopy.reset(static_cast<RKFileFolderRead*>(m_child.release()));
        else
            m_child.reset();
    }
    return true;
}

void RKFileFolderRead::OpenData()
{
    if (m_bytes) {
        OpenSpanData();
        return;
    }
    KeepSpare(std::move(m_dataStream));
    m_dataStream.reset();
    m_dataLength = 0;
    m_dataPosition = 0;
    std::unique_ptr<RKFileStream> walk = TakeSlave(*m_stream);
    if (!walk)
        throw RKFileErrorException("a data stream could not be made");
    // The data block comes after every entry: through a plain stream the
    // words are taken from blocks of the folder read at once, not a read and
    // a seek an entry. A word a block does not hold is read on its own.
    const bool inBlocks = !m_packed && walk->IsPlain();
    uint8_t block[2048];
    uint32_t blockAt = 0, blockLength = 0;
    uint32_t walkAt = 0; // where the walk stands, from this folder's start
    auto moveWalkTo = [&](uint32_t to) {
        if (to != walkAt && !walk->Seek(int64_t(to) - int64_t(walkAt), 1))
            throw RKFileErrorException("a folder cursor could not move");
        walkAt = to;
    };
    uint32_t position = 0;
    for (;;) {
        uint32_t word = 0;
        bool held = false;
        if (inBlocks && uint64_t(position) + 4 <= m_size) {
            if (position < blockAt || uint64_t(position) + 4 > uint64_t(blockAt) + blockLength) {
                moveWalkTo(position);
                uint32_t n = 0;
                if (!walk->Read(block, std::min<uint32_t>(sizeof block, m_size - position), &n))
                    n = 0;
                walkAt += n;
                blockAt = position;
                blockLength = n;
            }
            if (uint64_t(position) + 4 <= uint64_t(blockAt) + blockLength) {
                word = Get32(block + (position - blockAt));
                held = true;
            }
        }
        if (!held) {
            moveWalkTo(position);
            // The walk's stream runs on past this folder: stop at its end.
            if (uint64_t(position) + 4 > m_size || !ReadWord(walk.get(), word)) {
                KeepSpare(std::move(walk));
                CheckDamage();
                return; // no data block
            }
            walkAt += 4;
        }
        position += 4;
        uint32_t length = word & RK_ENTRY_LENGTH_MASK;
        if (uint64_t(position) + length > m_size)
            throw RKFileCorruptFileException("an entry runs past its folder");
        if (word & RK_ENTRY_DATA_BLOCK) {
            moveWalkTo(position);
            m_dataLength = length;
            m_dataStream = std::move(walk);
            return;
        }
        position += length;
    }
}

void RKFileFolderRead::CloseData()
{
    KeepSpare(std::move(m_dataStream));
    m_dataStream.reset();
    m_spanData = false;
}

void RKFileFolderRead::Read(void* data, uint32_t length, uint32_t* countRead)
{
    if (m_child) {
        m_child->Read(data, length, countRead);
        return;
    }
    if (countRead)
        *countRead = 0;
    if (!HasData() || m_dataLength == 0)
        throw RKFileIncompleteReadException("the folder has no data block");
    uint32_t left = m_dataPosition < m_dataLength ? m_dataLength - m_dataPosition : 0;
    if (length > left)
        length = left;
    if (length == 0)
        return;
    if (m_bytes) {
        std::memcpy(data, m_bytes + m_dataOffset + m_dataPosition, length);
        m_dataPosition += length;
        if (countRead)
            *countRead = length;
        return;
    }
    uint32_t n = 0;
    if (!m_dataStream->Read(data, length, &n)) {
        CheckDamage();
        throw RKFileErrorException("the data block could not be read");
    }
    if (n < length)
        CheckDamage();
    m_dataPosition += n;
    if (countRead)
        *countRead = n;
}

void RKFileFolderRead::Write(const void* data, uint32_t length)
{
    if (m_child) {
        m_child->Write(data, length);
        return;
    }
    if (!HasData() || m_dataLength == 0)
        throw RKFileIncompleteReadException("the folder has no data block");
    if (uint64_t(m_dataPosition) + length > m_dataLength)
        throw RKFileCorruptFileException("a write runs past the data block");
    if (m_bytes)
        throw RKFileErrorException("the data block could not be written");
    uint32_t n = 0;
    if (!m_dataStream->Write(data, length, &n) || n != length)
        throw RKFileErrorException("the data block could not be written");
    m_dataPosition += length;
}

bool RKFileFolderRead::Seek(int32_t offset, uint32_t origin)
{
    if (!HasData())
        throw RKFileCorruptFileException("a seek in a folder without a data block");
    int64_t target;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = int64_t(m_dataPosition) + offset;
        break;
    case 2:
        target = int64_t(m_dataLength) + offset;
        break;
    default:
        return true;
    }
    if (target < 0 || target > int64_t(m_dataLength))
        return false;
    if (!m_bytes && !m_dataStream->Seek(target - int64_t(m_dataPosition), 1))
        return false;
    m_dataPosition = uint32_t(target);
    return true;
}

uint32_t RKFileFolderRead::GetDataLength()
{
    return m_child ? m_child->GetDataLength() : m_dataLength;
}

uint32_t RKFileFolderRead::GetUncompressedLength()
{
    if (m_child)
        return m_child->GetDataLength();
    if (m_bytes)
        return m_dataLength;
    if (auto* compressed = dynamic_cast<RKCompressedFileStreamRead*>(m_stream.get()))
        return compressed->GetTotalLength();
    return m_dataLength;
}

bool RKFileFolderRead::FindFirstKey(void* key, uint32_t keyLength)
{
    if (m_child)
        return m_child->FindFirstKey(key, keyLength);
    if (m_bytes) {
        m_spanKeyScan = true;
        m_keyScanPosition = 0;
        return FindNextSpanKey(key, keyLength);
    }
    KeepSpare(std::move(m_keyScan));
    m_keyScan.reset();
    m_keyScan = TakeSlave(*m_stream);
    if (!m_keyScan)
        throw RKFileErrorException("a key scan could not be made");
    m_keyScanPosition = 0;
    return FindNextKey(key, keyLength);
}

bool RKFileFolderRead::FindNextKey(void* key, uint32_t keyLength)
{
    if (m_child)
        return m_child->FindNextKey(key, keyLength);
    if (m_bytes)
        return FindNextSpanKey(key, keyLength);
    if (!m_keyScan)
        return false;
    // Damage ends the scan: nothing after it is taken for an entry.
    auto end = [this] {
        KeepSpare(std::move(m_keyScan));
        m_keyScan.reset();
        return false;
    };
    bool found = false;
    while (!found && m_keyScanPosition < m_size) {
        uint32_t word;
        if (!ReadWord(m_keyScan.get(), word))
            return end();
        m_keyScanPosition += 4;
        uint32_t length = word & RK_ENTRY_LENGTH_MASK;
        uint32_t readBytes = 0;
        if (!(word & (RK_ENTRY_NO_KEY | RK_ENTRY_DATA_BLOCK))) {
            if (length < keyLength)
                return end();
            uint32_t n = 0;
            if (!m_keyScan->Read(key, keyLength, &n) || n != keyLength)
                return end();
            readBytes = keyLength;
            found = true;
        }
        if (uint64_t(m_keyScanPosition) + length > m_size)
            return end();
        if (!m_keyScan->Seek(int64_t(length) - readBytes, 1))
            throw RKFileErrorException("a key scan could not move");
        m_keyScanPosition += length;
    }
    return found;
}

void RKFileFolderRead::RewindEntries()
{
    m_entryWalk.reset();
    m_entryPosition = 0;
}

bool RKFileFolderRead::NextEntry(Entry& entry)
{
    if (m_bytes) {
        if (m_entryPosition >= m_size)
            return false;
        if (m_size - m_entryPosition < 4)
            throw RKFileCorruptFileException("a folder ends inside an entry word");
        const uint32_t word = Get32(m_bytes + m_entryPosition);
        const uint32_t length = word & RK_ENTRY_LENGTH_MASK;
        if (uint64_t(m_entryPosition) + 4 + length > m_size)
            throw RKFileCorruptFileException("an entry runs past its folder");
        entry.word = word;
        entry.offset = m_entryPosition + 4;
        entry.length = length;
        m_entryPosition = entry.offset + length;
        return true;
    }
    if (!m_entryWalk) {
        RKFileStream* s = nullptr;
        if (!m_stream->CreateSlave(&s))
            throw RKFileErrorException("an entry walk could not be made");
        m_entryWalk.reset(s);
        m_entryPosition = 0;
    }
    if (m_entryPosition >= m_size)
        return false;
    uint32_t word;
    if (!ReadWord(m_entryWalk.get(), word)) {
        // A compressed total may promise more than its blocks hold.
        CheckDamage();
        if (!m_packed)
            throw RKFileCorruptFileException("a folder ends inside an entry word");
        return false;
    }
    const uint32_t length = word & RK_ENTRY_LENGTH_MASK;
    if (uint64_t(m_entryPosition) + 4 + length > m_size) {
        // The walk stays at the damaged entry, so asking again says so again.
        m_entryWalk->Seek(-4, 1);
        throw RKFileCorruptFileException("an entry runs past its folder");
    }
    entry.word = word;
    entry.offset = m_entryPosition + 4;
    entry.length = length;
    if (!m_entryWalk->Seek(length, 1))
        throw RKFileErrorException("an entry walk could not move");
    m_entryPosition = entry.offset + length;
    return true;
}

uint32_t RKFileFolderRead::ReadAt(uint32_t offset, void* data, uint32_t n)
{
    if (offset >= m_size)
        return 0;
    n = std::min(n, m_size - offset);
    if (m_bytes) {
        std::memcpy(data, m_bytes + offset, n);
        return n;
    }
    RKFileStream* s = nullptr;
    if (!m_stream->CreateSlave(&s))
        throw RKFileErrorException("a stream could not be made");
    std::unique_ptr<RKFileStream> at(s);
    uint32_t got = 0;
    if (!at->Seek(offset, 1) || !at->Read(data, n, &got))
        got = 0;
    if (got < n)
        CheckDamage();
    return got;
}

std::unique_ptr<RKFileFolderRead> RKFileFolderRead::OpenPart(uint32_t offset, uint32_t length)
{
    if (uint64_t(offset) + length > m_size)
        throw RKFileCorruptFileException("a part runs past its folder");
    if (m_bytes) {
        auto part = std::make_unique<RKFileFolderRead>(std::unique_ptr<uint8_t[]>(), 0);
        part->SetSpan(m_bytes + offset, length);
        return part;
    }
    RKFileStream* s = nullptr;
    if (!m_stream->CreateSlave(&s))
        throw RKFileErrorException("a stream could not be made");
    std::unique_ptr<RKFileStream> at(s);
    if (!at->Seek(offset, 1))
        throw RKFileErrorException("a stream could not move");
    auto part = std::make_unique<RKFileFolderRead>(at.release(), length);
    part->m_packed = m_packed;
    return part;
}
