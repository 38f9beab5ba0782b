#include "PLXCommon/Appearance/PLXBorderAppearance.h"

#include <algorithm>
#include <vector>

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKFileBuffer.h"

namespace PLXBorderAppearanceLocal {
inline constexpr RKGUID CLSID_RKVectorPenProperties2 = RKMakeGUID("{27169E91-BED0-4161-8D53-BE694C4A0D10}");
// The blob is read in pieces so that a length beyond the record costs no
// more memory than the record holds.
constexpr uint32_t kChunk = 64 * 1024;
// Length (4), kind (1), then the blob.
constexpr int32_t kBlobHeader = 5;

// The blob's bytes, or false when the record ends before them.
bool ReadBlob(RKFolderFile& file, uint32_t size, std::vector<uint8_t>& out)
{
    out.clear();
    try {
        while (out.size() < size) {
            const uint32_t n = std::min<uint32_t>(kChunk, size - uint32_t(out.size()));
            const size_t at = out.size();
            out.resize(at + n);
            file.Read(out.data() + at, n);
        }
    } catch (const RKFileNonFatalException&) {
        out.clear();
        return false;
    }
    return true;
}
}

bool PLXBorderAppearance::HasExtraFields(int32_t style, uint32_t version)
{
    if (version >= kExtraFieldsVersion)
        return style != kPlain && style != kEllipse;
    return style == kRaised || style == kSunken;
}

void PLXBorderAppearance::Read(RKFolderFile& file)
{
    using namespace PLXBorderAppearanceLocal;
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    OpenRecord(scope);
    pen.Release();
    style = R::U8(file);
    width = int16_t(R::U16(file));
    secondSize = int16_t(R::U16(file));
    colour = R::U32(file);
    if (HasExtraFields(style, file.GetVersion())) {
        secondColour = R::U32(file);
        bevelAlpha = int16_t(R::U16(file));
    }
    shapeName.Read(file);
    flag = R::U8(file);
    edges = 15;
    const uint8_t marker = R::Or<uint8_t>([&] { return R::U8(file); }, 0);
    if (marker != 0) {
        const int32_t length = R::Or<int32_t>([&] { return R::I32(file); }, 0);
        if (length != 0) {
            // A length that cannot hold its own header, or a blob past the
            // record, is damage: no pen, and the edges keep 15.
            if (length < kBlobHeader)
                return;
            const uint8_t kind = R::Or<uint8_t>([&] { return R::U8(file); }, 0);
            std::vector<uint8_t> blob;
            if (!ReadBlob(file, uint32_t(length - kBlobHeader), blob))
                return;
            if (kind == 1) {
                RKApp* app = RKApp::GetCurrent();
                RKInterfacePtr<IRKFileBuffer> reader;
                if (app && app->CreateInstance(CLSID_RKVectorPenProperties2, IID_IRKFileBuffer, reader) && reader) {
                    RKByteCursor cursor(static_cast<const uint8_t*>(blob.data()), blob.size());
                    // A damaged description keeps its defaults.
                    reader->Read(cursor);
                    reader.QueryInto(IID_IRKUnknown, pen);
                }
            }
        }
    }
    edges = R::Or<int32_t>([&] { return R::I32(file); }, 15);
}
