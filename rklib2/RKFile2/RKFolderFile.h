#pragma once
// The record stream through which every stored object reads and writes its
// properties: folders of keyed entries opened and closed one level at a
// time, with the bytes of the innermost open folder.
#include <cstdint>

#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFileFolderRead.h"
#include "rklib2/RKUtil2/RKString.h"

class RKFolderFile {
public:
    RKFolderFile() = default;
    RKFolderFile(const RKFolderFile&) = delete;
    RKFolderFile& operator=(const RKFolderFile&) = delete;
    virtual ~RKFolderFile() = default;

    virtual bool Open(bool replace, bool create) = 0;
    virtual void Close() = 0;
    virtual void Write(const void* data, uint32_t length) = 0;
    // Exactly length bytes, or RKFileIncompleteReadException.
    virtual void Read(void* data, uint32_t length) = 0;
    virtual void ReadSome(void* data, uint32_t length, uint32_t* countRead) = 0;
    virtual void OpenFolder(const void* key, uint32_t keyLength, bool create, bool inMemory, bool openData) = 0;
    // For reading: the next record whose stored key is either the first
    // shortLength bytes of key or all keyLength of them (records written
    // under a short or a long form of one key); a stream that keeps one key
    // form answers as OpenFolder with the whole key.
    virtual void OpenFolderEitherKey(const void* key, uint32_t shortLength, uint32_t keyLength, bool inMemory,
                                     bool openData)
    {
        (void)shortLength;
        OpenFolder(key, keyLength, false, inMemory, openData);
    }
    // For reading: as OpenFolder, false where it finds no record with the
    // key (any other failure still throws).
    virtual bool TryOpenFolder(const void* key, uint32_t keyLength, bool inMemory, bool openData)
    {
        try {
            OpenFolder(key, keyLength, false, inMemory, openData);
        } catch (const RKFileFolderNotFoundException&) {
            return false;
        }
        return true;
    }
    virtual void CloseFolder() = 0;
    virtual bool FindFirstKey(void* key, uint32_t keyLength) = 0;
    virtual bool FindNextKey(void* key, uint32_t keyLength) = 0;
    virtual bool IsValid() = 0;
    virtual uint32_t GetVersion() = 0;
    virtual void GetDataLength(uint32_t* length) = 0;
    virtual bool Seek(int32_t offset, uint32_t origin) = 0;
    virtual void AddUse() = 0;
    virtual int32_t GetUseCount() = 0;
    virtual bool IsFolderAvailable(uint32_t number) = 0;
    // True only where opening top-level folder `number` for reading could do
    // nothing but fail for want of it; false where unsure (the open decides).
    virtual bool IsFolderMissing(uint32_t number)
    {
        (void)number;
        return false;
    }

    // As Read, for the short fields of a record: while a stream keeps its
    // innermost record in memory, the copy is made here without a virtual
    // call per field.
    void ReadField(void* data, uint32_t length)
    {
        if (m_heldLeaf && m_heldLeaf->ReadHeld(data, length))
            return;
        Read(data, length);
    }

    // As ReadField, without the copy: where the bytes lie in the held
    // record (valid until the next open or close), or null having read
    // nothing, where the caller reads them as it would have.
    const uint8_t* TakeField(uint32_t length) { return m_heldLeaf ? m_heldLeaf->TakeHeld(length) : nullptr; }

    // The bytes of the held record's data block past its position; false
    // when no record is held (the stream's own answer is then needed).
    bool HeldDataLeft(uint32_t& left) const
    {
        if (!m_heldLeaf)
            return false;
        left = m_heldLeaf->GetDataLeft();
        return true;
    }

    // As FindFirstKey and FindNextKey; while the innermost record is held
    // in memory the scan is answered there without a virtual call.
    bool ScanFirstKey(void* key, uint32_t keyLength)
    {
        bool found = false;
        if (m_heldLeaf && m_heldLeaf->ScanHeld(key, keyLength, true, found))
            return found;
        return FindFirstKey(key, keyLength);
    }
    bool ScanNextKey(void* key, uint32_t keyLength)
    {
        bool found = false;
        if (m_heldLeaf && m_heldLeaf->ScanHeld(key, keyLength, false, found))
            return found;
        return FindNextKey(key, keyLength);
    }

    // True for the compiled container, whose record keys are stored as raw
    // bytes rather than as hexadecimal text.
    bool HasRawKeys() const { return m_rawKeys; }

    // A stored string: a 32-bit length, then the bytes, no terminator.
    void WriteString(const RKString& text);
    // A missing length counts as 0 and a non-fatal read failure gives the
    // empty string; other failures pass on.
    void ReadString(RKString& text);

protected:
    // The in-memory innermost record ReadField may read from directly; a
    // stream sets it only while every read it answers would come from there,
    // and clears it before anything that may change which record that is.
    RKFileFolderRead* m_heldLeaf = nullptr;
    // Set once, by the compiled container's constructors.
    bool m_rawKeys = false;
};

// The 32-bit value under which four characters are stored (file order).
constexpr uint32_t RKFileSignature(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}
