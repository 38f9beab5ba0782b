#pragma once
// Reads a folder: finds entries by key, forward only, in the order they are
// stored, and serves the folder's data block.
#include <cstring>
#include <memory>

#include "rklib2/RKFile2/RKFileFolder.h"

class RKCompressedFileStreamRead;

class RKFileFolderRead : public RKFileFolder {
public:
    // Records up to this size opened "in memory" are copied whole; bigger
    // ones are read through a cache.
    static constexpr uint32_t kWholeCopyLimit = 32u << 20;
    // Entries up to this size of a read-only disk file are copied whole
    // when opened, so the many small reads and opens inside them are copies
    // from memory instead of stream reads.
    static constexpr uint32_t kSmallCopyLimit = 4096;
    // Bytes past an entry's key read with its word and key, over a stream.
    static constexpr uint32_t kHeadAhead = 480;
    // Whole copies from this size up get pages of their own.
    static constexpr uint32_t kMappedCopyMin = 128u << 10;

    // Over a stream (taken) holding size bytes of folder.
    RKFileFolderRead(RKFileStream* stream, uint32_t size);
    // Over size bytes in memory: taken, or (bytes null) none yet; see SetSpan.
    RKFileFolderRead(std::unique_ptr<uint8_t[]> bytes, uint32_t size);
    // Copies size bytes from the stream's position; null when they cannot
    // all be read.
    static std::unique_ptr<RKFileFolderRead> CopyWhole(RKFileStream* stream, uint32_t size);
    ~RKFileFolderRead() override;

    // Opens the next entry with the key as the child (create is ignored).
    // Throws RKFileFolderNotFoundException when none follows; the search
    // position then stays where it was, so later entries can still be found.
    void OpenFolder(const void* key, uint32_t keyLength, bool create, bool inMemory, bool openData) override;
    void OpenFolderEitherKey(const void* key, uint32_t shortLength, uint32_t keyLength, bool inMemory,
                             bool openData) override;
    // As OpenFolder for reading, false where OpenFolder would throw
    // RKFileFolderNotFoundException: optional records are probed without
    // the cost of an exception.
    bool TryOpenFolder(const void* key, uint32_t keyLength, bool inMemory, bool openData);
    bool CloseFolder() override;
    void OpenData() override;
    void CloseData() override;
    void Read(void* data, uint32_t length, uint32_t* countRead) override;
    void Write(const void* data, uint32_t length) override;
    bool Seek(int32_t offset, uint32_t origin) override;
    // The innermost open folder's data position.
    uint32_t Tell() override { return m_child ? m_child->Tell() : m_dataPosition; }
    uint32_t GetDataLength() override;
    uint32_t GetUncompressedLength() override;
    bool FindFirstKey(void* key, uint32_t keyLength) override;
    bool FindNextKey(void* key, uint32_t keyLength) override;

    // The next length (> 0) bytes of an in-memory data block that holds them
    // all, as Read gives them; false, with nothing read, in every other case.
    bool ReadHeld(void* data, uint32_t length)
    {
        if (!m_bytes || !m_spanData || m_child || length == 0 || m_dataPosition > m_dataLength ||
            length > m_dataLength - m_dataPosition)
            return false;
        const uint8_t* from = m_bytes + m_dataOffset + m_dataPosition;
        // The fields of a record: too short for a call to pay.
        switch (length) {
        case 1:
            *static_cast<uint8_t*>(data) = *from;
            break;
        case 2:
            std::memcpy(data, from, 2);
            break;
        case 4:
            std::memcpy(data, from, 4);
            break;
        case 8:
            std::memcpy(data, from, 8);
            break;
        default:
            if (length < 8) {
                auto* to = static_cast<uint8_t*>(data);
                for (uint32_t i = 0; i < length; ++i)
                    to[i] = from[i];
            } else {
                std::memcpy(data, from, length);
            }
        }
        m_dataPosition += length;
        return true;
    }

    // As ReadHeld, answering where the bytes lie instead of copying them
    // (valid while this folder is open); null where ReadHeld would fail.
    const uint8_t* TakeHeld(uint32_t length)
    {
        if (!m_bytes || !m_spanData || m_child || length == 0 || m_dataPosition > m_dataLength ||
            length > m_dataLength - m_dataPosition)
            return nullptr;
        const uint8_t* at = m_bytes + m_dataOffset + m_dataPosition;
        m_dataPosition += length;
        return at;
    }

    // FindFirstKey (first) or FindNextKey answered at once where this folder
    // is in memory with no child open; false, having done nothing, elsewhere.
    bool ScanHeld(void* key, uint32_t keyLength, bool first, bool& found)
    {
        if (!m_bytes || m_child)
            return false;
        if (first) {
            m_spanKeyScan = true;
            m_keyScanPosition = 0;
        }
        found = FindNextSpanKey(key, keyLength);
        return true;
    }

    uint32_t GetSize() const { return m_size; }
    // This folder's data block past its position (no child asked).
    uint32_t GetDataLeft() const { return m_dataPosition >= m_dataLength ? 0 : m_dataLength - m_dataPosition; }
    // The open child: a folder read opens only folders read.
    RKFileFolderRead* GetOpenChild() const { return static_cast<RKFileFolderRead*>(m_child.get()); }
    bool HasData() const { return m_bytes ? m_spanData : m_dataStream != nullptr; }

    // Every entry in stored order, whatever its key, for callers that work
    // out key lengths themselves (tools showing a tree): the entry word and
    // where the entry's bytes lie in this folder.
    struct Entry {
        uint32_t word = 0;
        uint32_t offset = 0; // of the bytes after the word
        uint32_t length = 0;
    };
    // Starts the walk over again at the first entry.
    void RewindEntries();
    // The next entry; false after the last. Throws RKFileCorruptFileException
    // when an entry runs past the folder.
    bool NextEntry(Entry& entry);
    // Up to n bytes from offset of this folder; the count read.
    uint32_t ReadAt(uint32_t offset, void* data, uint32_t n);
    // A folder over length bytes of this one from offset (an entry's bytes
    // after its key).
    std::unique_ptr<RKFileFolderRead> OpenPart(uint32_t offset, uint32_t length);

private:
    // The folder over bytes that a parent holds (not owned), with every
    // position back at the start.
    void SetSpan(const uint8_t* bytes, uint32_t size);
    void OpenSpanChild(const void* key, uint32_t shortLength, uint32_t keyLength, bool openData);
    // False, the search position unchanged, where no entry has the key.
    bool FindSpanChild(const void* key, uint32_t shortLength, uint32_t keyLength, bool openData);
    // The next entry keyed by the first shortLength bytes of key, taking its
    // stored key as all keyLength bytes when the entry holds them and they
    // are equal.
    void OpenEntry(const void* key, uint32_t shortLength, uint32_t keyLength, bool inMemory, bool openData);
    void OpenSpanData();
    bool FindNextSpanKey(void* key, uint32_t keyLength);
    bool ReadWord(RKFileStream* stream, uint32_t& word);
    // A slave of master, the spare cursor restarted when both are plain;
    // null when none can be made.
    std::unique_ptr<RKFileStream> TakeSlave(RKFileStream& master);
    // Keeps a cursor no longer needed for TakeSlave.
    void KeepSpare(std::unique_ptr<RKFileStream> stream);
    // A closed child over a stream made the child over size bytes from the
    // cursor's position, as a new one would be; false when it cannot be.
    bool Restart(const RKFileStream& cursor, uint32_t size, const RKCompressedFileStreamRead* packed);
    // A child holding a copy of the length bytes at the cursor, made from the
    // spare copy when it is big enough; null when they cannot all be read.
    std::unique_ptr<RKFileFolderRead> CopySmall(uint32_t length);
    // The spare copy when it has room for length bytes, else a new one (null
    // when no memory is left); its bytes are the caller's to fill.
    std::unique_ptr<RKFileFolderRead> TakeCopy(uint32_t length);
    // A child over a copy of bytes already read.
    std::unique_ptr<RKFileFolderRead> CopyOf(const uint8_t* bytes, uint32_t length);
    // Throws when the compressed stream below has met a block it cannot
    // read: what is missing then is damage, not the folder's end.
    void CheckDamage() const;

    uint32_t m_size;
    uint32_t m_scanPosition = 0;
    uint32_t m_dataPosition = 0;
    uint32_t m_dataLength = 0;
    std::unique_ptr<RKFileStream> m_dataStream;
    std::unique_ptr<RKFileStream> m_keyScan;
    uint32_t m_keyScanPosition = 0;
    std::unique_ptr<RKFileStream> m_entryWalk;
    uint32_t m_entryPosition = 0;
    const RKCompressedFileStreamRead* m_packed = nullptr; // the stream all this folder's bytes come from

    // In memory: every read is a copy from the bytes, and opening a child
    // makes no stream (a closed child is kept for the next one).
    const uint8_t* m_bytes = nullptr;
    std::unique_ptr<uint8_t[]> m_ownedBytes;
    uint8_t* m_mapped = nullptr; // a big whole copy's own pages
    size_t m_mappedLength = 0;
    uint32_t m_dataOffset = 0;
    bool m_spanData = false;
    bool m_spanKeyScan = false;
    std::unique_ptr<RKFileFolderRead> m_spare;
    // A closed small copy and the room its bytes have, kept for the next.
    std::unique_ptr<RKFileFolderRead> m_spareCopy;
    uint32_t m_copyCapacity = 0;
    // Over a stream: a closed child and a spare cursor, kept so the next
    // entry opened costs no allocation.
    std::unique_ptr<RKFileStream> m_spareStream;
};
