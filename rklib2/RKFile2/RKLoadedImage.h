#pragma once
// The image loader's result: one packed bitmap block (header, colour table,
// bits) decoded from an image file, with what the file said about
// transparency.
#include <cstddef>
#include <cstdint>

struct RKSysBitmapInfo;

class RKLoadedImage {
public:
    // Also clears the loader's in-progress and cancel flags.
    RKLoadedImage();
    ~RKLoadedImage();
    RKLoadedImage(const RKLoadedImage&) = delete;
    RKLoadedImage& operator=(const RKLoadedImage&) = delete;

    // Frees the block the way it was allocated.
    void FreeBitmap();
    // Takes a block from new uint8_t[] (fromNew) or a locked global block.
    void SetBitmap(void* block, size_t size, bool fromNew);

    const RKSysBitmapInfo* GetBitmap() const { return static_cast<const RKSysBitmapInfo*>(m_bitmap); }
    void* GetBlock() const { return m_bitmap; }
    // The bytes the block holds.
    size_t GetBlockSize() const { return m_blockSize; }

    int32_t error = 0;
    uint32_t transparentColour = 0xFFFFFFFFu; // 0x01000000 | index, or -1
    uint8_t alpha = 0;

private:
    void* m_bitmap = nullptr;
    size_t m_blockSize = 0;
    uint8_t m_fromNew = 0;
};
