#pragma once
// An image file of any kind the image loader reads, opened as a file whose
// bytes are the decoded picture as a packed bitmap: header, colour table and
// bits, as a BMP file holds them after its file header. Read only.
#include <mutex>

#include "rklib2/RKFile2/IRKFileRead.h"
#include "rklib2/RKFile2/RKFileBase.h"

class RKLoadedImage;

inline constexpr RKGUID CLSID_RKImageFile = RKMakeGUID("{FD3ACE81-C0AA-4705-9245-762E9F1DEAB4}");

class RKImageFile : public RKFileBase, public virtual IRKFileRead {
public:
    RKImageFile() = default;
    ~RKImageFile() override;

    // Answers IRKFileRead and IRKFileSeek; the rest goes to RKFileBase.
    bool QueryInterface(RKREFIID iid, void** out) override;

    // The flags are not looked at. Opens nest; the outermost decodes.
    bool Open(uint32_t flags) override;
    void Close() override;
    IRKFile* Clone() override;
    bool Seek(int32_t distance, uint32_t origin) override;
    uint32_t Tell() override { return m_position; }
    bool Read(void* buffer, uint32_t count, uint32_t* countRead) override;

    // The class table's creator (the argument is ignored).
    static IRKUnknown* Create(void* argument);

private:
    uint32_t m_position = 0;
    RKLoadedImage* m_image = nullptr;
    std::recursive_mutex m_lock;
};
