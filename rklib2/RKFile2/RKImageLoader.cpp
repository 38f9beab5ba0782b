#include "rklib2/RKFile2/RKImageLoader.h"

#include <cstring>

#include "imagefilters/ImageFilters.h"
#include "imaging/RKPngReader.h"
#include "platform/RKSysGlobalMemory.h"
#include "platform/RKSysBitmapInfo.h"
#include "rklib2/RKFile2/RKImageLoaderState.h"
#include "rklib2/RKFile2/RKLoadedImage.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace RKImageLoaderParts {

int32_t ReadBmp(RKLoadedImage* record, const char* path)
{
    int32_t error = 0;
    const int32_t result = RKReadBmpFile(path, record, &error);
    record->error = error;
    return result;
}

int32_t ReadPng(RKLoadedImage* record, const char* path)
{
    try {
        RKPngReader reader;
        if (!reader.Load(path, RKImageLoaderState::progress.load()))
            return 0;
        RKPackedDIB* dib = reader.GetBitmap();
        if (!dib || !dib->GetBitmapInfo() || !dib->IsPacked() || !dib->OwnsHeader())
            return 0;
        const size_t size = dib->GetTotalSize();
        // The block leaves the reader with the loaded picture.
        record->SetBitmap(dib->GetBitmapInfo(), size, true);
        dib->GiveUpHeader();
        record->alpha = reader.HasAlpha() ? 1 : 0;
        if (reader.GetTransparentIndex() != -1)
            record->transparentColour = 0x01000000u | uint32_t(reader.GetTransparentIndex());
        return 1;
    } catch (...) {
        return 0;
    }
}

using Importer = uint16_t (*)(FilterProgressProc, int32_t, const char*, RKSysHGLOBAL*);

// The filter library's block becomes the record's, locked for its life.
int32_t Import(RKLoadedImage* record, const char* path, Importer importer, bool recordsError)
{
    RKSysHGLOBAL handle = nullptr;
    const uint16_t code = importer(RKImageFilterProgressRelay, 0, path, &handle);
    if (code != 0) {
        if (recordsError)
            record->error = code;
        return 0;
    }
    void* block = handle ? RKSysGlobalLock(handle) : nullptr;
    if (!block) {
        if (handle)
            RKSysGlobalFree(handle);
        return 0;
    }
    record->SetBitmap(block, RKSysGlobalSize(handle), false);
    return 1;
}

int32_t ReadJpeg(RKLoadedImage* record, const char* path)
{
    return Import(record, path, FilterImportJpeg, false);
}

int32_t ReadPcx(RKLoadedImage* record, const char* path)
{
    return Import(record, path, FilterImportPcx, true);
}

// The TGA entry's second handle is not used.
uint16_t ImportTga(FilterProgressProc progress, int32_t userData, const char* fileName, RKSysHGLOBAL* dib)
{
    RKSysHGLOBAL unused = nullptr;
    return FilterImportTga(progress, userData, fileName, dib, &unused);
}

int32_t ReadTga(RKLoadedImage* record, const char* path)
{
    return Import(record, path, ImportTga, false);
}

int32_t ReadCgm(RKLoadedImage* record, const char* path)
{
    return Import(record, path, FilterImportCgm, true);
}

struct Row {
    const char* extension;
    int32_t (*read)(RKLoadedImage* record, const char* path);
};

// One row per extension the loader reads, compared ignoring case.
const Row kReaders[] = {
    {"BMP", ReadBmp},
    {"PNG", ReadPng},
    {"PCX", ReadPcx},
    {"TGA", ReadTga},
    {"JPG", ReadJpeg},
    {"JPEG", ReadJpeg},
    {"CGM", ReadCgm},
};

bool SameIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return *a == *b;
}

} // namespace RKImageLoaderParts

const char* RKGetFileExtension(const char* path)
{
    if (!path)
        return nullptr;
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '\\');
    if (!dot || dot == path || (slash && dot < slash))
        return nullptr;
    return dot + 1;
}

void RKSetImageLoadHooks(RKImageLoadStartHook start, RKImageProgressProc progress, RKImageLoadEndHook end)
{
    RKImageLoaderState::start = start;
    RKImageLoaderState::progress = progress;
    RKImageLoaderState::end = end;
}

bool RKCancelImageLoad()
{
    if (!RKImageLoaderState::inProgress.load())
        return false;
    RKImageLoaderState::cancel = 1;
    return true;
}

int RKImageFilterProgressRelay(FilterProgress* record)
{
    if (RKImageLoaderState::cancel.load())
        return 1;
    RKImageProgressProc hook = RKImageLoaderState::progress.load();
    if (!hook)
        return 0;
    const int32_t total = record ? record->total : 0;
    const int32_t percent = total == 0 ? 0 : int32_t(int64_t(record->done) * 100 / total);
    return hook(percent) == 0 ? 1 : 0;
}

int32_t RKLoadImageFile(RKLoadedImage* record, const char* path)
{
    using namespace RKImageLoaderParts;
    if (!record)
        return 0;
    record->FreeBitmap();
    const char* extension = RKGetFileExtension(path);
    if (!extension)
        return 0;
    if (RKImageLoadStartHook start = RKImageLoaderState::start.load())
        start(path);
    RKImageLoaderState::inProgress = 1;
    int32_t result = 0;
    for (const Row& row : kReaders)
        if (SameIgnoringCase(extension, row.extension)) {
            result = row.read(record, path);
            break;
        }
    if (RKImageLoadEndHook end = RKImageLoaderState::end.load())
        end();
    RKImageLoaderState::inProgress = 0;
    RKImageLoaderState::cancel = 0;
    if (!record->GetBlock())
        return 0;
    return result;
}
