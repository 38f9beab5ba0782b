#pragma once
// Writes a folder: entries as they are opened and closed, then the data
// block (buffered until the folder is closed, or streamed after
// BeginStreamedData).
#include <cstdint>
#include <vector>

#include "rklib2/RKFile2/RKFileFolderWriteBase.h"
#include "rklib2/RKFile2/RKFileWriteHandler.h"

class RKFileFolderWrite : public RKFileFolderWriteBase {
public:
    explicit RKFileFolderWrite(RKFileStream* stream);
    ~RKFileFolderWrite() override;

    virtual void FlushData();

    void OpenFolder(const void* key, uint32_t keyLength, bool create, bool inMemory, bool openData) override;
    bool CloseFolder() override;
    void Write(const void* data, uint32_t length) override;
    void CloseData() override;
    uint32_t Finish() override;
    bool Seek(int32_t offset, uint32_t origin) override;
    uint32_t Tell() override { return m_dataWritten ? 1 : 0; }
    uint32_t GetDataLength() override;

    // The data block's length is known: its word goes out with the first
    // write and the bytes follow unbuffered.
    void BeginStreamedData(uint32_t length);
    void SetWriteHandler(RKFileWriteHandler* handler) { m_handler = handler; }

private:
    void WriteThrough(RKFileStream* stream, const void* data, uint32_t length);
    void WriteWord(RKFileStream* stream, uint32_t word);

    RKFileWriteHandler* m_handler = nullptr;
    bool m_dataWritten = false;
    uint32_t m_total = 0;      // bytes written to the stream by this folder
    uint32_t m_dataLength = 0; // bytes given to Write
    std::vector<uint8_t> m_buffer;
    uint32_t m_childKeyLength = 0;
    bool m_buffering = true;
    bool m_dataWordWritten = false;
    int64_t m_declaredLength = -1;
};
