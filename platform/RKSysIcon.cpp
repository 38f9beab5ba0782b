#include "platform/RKSysIcon.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysCursor.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysResource.h"

RKSysHICON RKSysLoadIcon(RKSysInstance module, int32_t id)
{
    static std::mutex lock;
    static std::map<std::pair<RKSysInstance, int32_t>, RKSysHICON> loaded;
    std::lock_guard<std::mutex> guard(lock);
    auto found = loaded.find({module, id});
    if (found != loaded.end() && RKSysGetCursorData(found->second))
        return found->second;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!RKSysFindResource(module, RK_RT_ICON_FILE, id, &data, &size))
        return 0;
    RKSysHICON icon = RKSysLoadCursorFromMemory(data, size);
    if (icon)
        loaded[{module, id}] = icon;
    return icon;
}

namespace RKSysIconDetail {

constexpr int32_t kDefaultIconSide = 32;

// Draws image scaled (nearest) into width x height at (x, y), blended by alpha.
void Blend(RKSysDC* dc, int32_t x, int32_t y, const RKSysCursorImage& image, int32_t width, int32_t height,
           bool coverage = false)
{
    // Only the part inside the clip box is walked.
    int64_t firstRow = 0, lastRow = height, firstColumn = 0, lastColumn = width;
    RKSysRect box{};
    if (dc->GetClipBox(&box) != 0) {
        firstRow = std::max<int64_t>(0, int64_t{box.top} - y);
        lastRow = std::min<int64_t>(height, int64_t{box.bottom} - y);
        firstColumn = std::max<int64_t>(0, int64_t{box.left} - x);
        lastColumn = std::min<int64_t>(width, int64_t{box.right} - x);
    }
    for (int32_t row = int32_t(firstRow); row < lastRow; ++row) {
        const int32_t sy = static_cast<int32_t>(int64_t{row} * image.height / height);
        for (int32_t column = int32_t(firstColumn); column < lastColumn; ++column) {
            const int32_t sx = static_cast<int32_t>(int64_t{column} * image.width / width);
            const uint32_t argb = image.argb[static_cast<size_t>(sy) * image.width + sx];
            const uint32_t a = argb >> 24;
            if (a == 0)
                continue;
            uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
            if (coverage) // the plane's grey
                r = g = b = 255;
            if (a < 255) {
                const RKSysColorRef under = dc->GetPixel(x + column, y + row);
                if (under == RKSYS_CLR_INVALID)
                    continue; // outside the clip
                auto mix = [a](uint32_t over, uint32_t back) { return (over * a + back * (255 - a) + 127) / 255; };
                r = mix(r, under & 0xFF);
                g = mix(g, (under >> 8) & 0xFF);
                b = mix(b, (under >> 16) & 0xFF);
            }
            dc->SetPixel(x + column, y + row, r | (g << 8) | (b << 16));
        }
    }
}

// DrawIconEx's size rules, then the image's colours (or its coverage, as
// white) blended by its alpha.
bool DrawStep(RKSysDC* dc, int32_t x, int32_t y, RKSysHICON icon, int32_t width, int32_t height, uint32_t step,
              uint32_t flags, bool coverage)
{
    std::shared_ptr<const RKSysCursor> cursor = RKSysGetCursorData(icon);
    if (!dc || !cursor || !(flags & RKSYS_DI_IMAGE) || step >= cursor->animation.frames.size())
        return false;
    const RKSysCursorImage& image = cursor->animation.frames[step];
    if (image.width <= 0 || image.height <= 0 || width < 0 || height < 0)
        return false;
    if (width == 0)
        width = (flags & RKSYS_DI_DEFAULTSIZE) ? kDefaultIconSide : image.width;
    if (height == 0)
        height = (flags & RKSYS_DI_DEFAULTSIZE) ? kDefaultIconSide : image.height;
    Blend(dc, x, y, image, width, height, coverage);
    return true;
}

} // namespace RKSysIconDetail

bool RKSysDrawIconCoverage(RKSysDC* dc, int32_t x, int32_t y, RKSysHICON icon, int32_t width, int32_t height,
                           uint32_t step, uint32_t flags)
{
    return RKSysIconDetail::DrawStep(dc, x, y, icon, width, height, step, flags, true);
}

bool RKSysDrawIcon(RKSysDC* dc, int32_t x, int32_t y, RKSysHICON icon, int32_t side)
{
    std::shared_ptr<const RKSysCursor> cursor = RKSysGetCursorData(icon);
    if (!dc || !cursor || cursor->animation.frames.empty() || side <= 0)
        return false;
    const RKSysCursorImage& image = cursor->animation.frames.front();
    if (image.width <= 0 || image.height <= 0)
        return false;
    RKSysIconDetail::Blend(dc, x, y, image, side, side);
    return true;
}

bool RKSysGetIconInfo(RKSysHICON icon, RKSysIconInfo* info)
{
    std::shared_ptr<const RKSysCursor> cursor = RKSysGetCursorData(icon);
    if (!info || !cursor || cursor->animation.frames.empty())
        return false;
    const RKSysCursorImage& image = cursor->animation.frames.front();
    if (image.width <= 0 || image.height <= 0)
        return false;
    info->isIcon = image.hotX == image.width / 2 && image.hotY == image.height / 2;
    info->xHotspot = uint32_t(image.hotX);
    info->yHotspot = uint32_t(image.hotY);
    info->colour = RKSysBitmap::CreateDeviceBitmap(image.width, image.height, 32);
    info->mask = RKSysBitmap::CreateBitmap(image.width, image.height, 1, 1, nullptr);
    if (info->colour)
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x)
                info->colour->SetRaw(x, y, image.argb[size_t(y) * image.width + x] & 0xFFFFFF);
    if (info->mask)
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x)
                info->mask->SetRaw(x, y, (image.argb[size_t(y) * image.width + x] >> 24) == 0 ? 1 : 0);
    return true;
}

bool RKSysDrawIconEx(RKSysDC* dc, int32_t x, int32_t y, RKSysHICON icon, int32_t width, int32_t height,
                     uint32_t step, const void*, uint32_t flags)
{
    return RKSysIconDetail::DrawStep(dc, x, y, icon, width, height, step, flags, false);
}
