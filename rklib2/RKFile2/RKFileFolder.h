#pragma once
// A folder over a stream it owns, with a cursor (a slave of that stream)
// for walking its entries.
#include <memory>

#include "rklib2/RKFile2/RKFileStream.h"
#include "rklib2/RKFile2/RKFolder.h"

class RKFileFolder : public RKFolder {
public:
    // Takes the stream; throws RKFileErrorException when no cursor can be made.
    explicit RKFileFolder(RKFileStream* stream);
    ~RKFileFolder() override;

    virtual void OpenData() {}

    void Write(const void*, uint32_t) override {}
    void Read(void*, uint32_t, uint32_t*) override {}
    bool FindFirstKey(void*, uint32_t) override { return false; }
    bool FindNextKey(void*, uint32_t) override { return false; }

    bool HasChild() const { return m_child != nullptr; }
    RKFolder* GetChild() const { return m_child.get(); }
    RKFileStream* GetStream() const { return m_stream.get(); }

protected:
    // No stream: a folder whose bytes lie in memory.
    RKFileFolder() = default;

    std::unique_ptr<RKFolder> m_child;
    std::unique_ptr<RKFileStream> m_stream;
    std::unique_ptr<RKFileStream> m_cursor;
};
