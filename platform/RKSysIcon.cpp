#include "platform/RKSysIcon.h"

#include <map>
#include <mutex>
#include <utility>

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

bool RKSysDrawIcon(RKSysDC* dc, int32_t x, int32_t y, RKSysHICON icon, int32_t side)
{
    std::shared_ptr<const RKSysCursor> cursor = RKSysGetCursorData(icon);
    if (!dc || !cursor || cursor->animation.frames.empty() || side <= 0)
        return false;
    const RKSysCursorImage& image = cursor->animation.frames.front();
    if (image.width <= 0 || image.height <= 0)
        return false;
    for (int32_t row = 0; row < side; ++row) {
        const int32_t sy = static_cast<int32_t>(int64_t{row} * image.height / side);
        for (int32_t column = 0; column < side; ++column) {
            const int32_t sx = static_cast<int32_t>(int64_t{column} * image.width / side);
            const uint32_t argb = image.argb[static_cast<size_t>(sy) * image.width + sx];
            const uint32_t a = argb >> 24;
            if (a == 0)
                continue;
            uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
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
    return true;
}
