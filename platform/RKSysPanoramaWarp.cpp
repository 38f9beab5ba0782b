#include "platform/RKSysPanoramaWarp.h"

#include <algorithm>
#include <cmath>

namespace RKSysPanoramaWarpImpl {

constexpr double kTwoPi = 6.283185307179586;

// What stays the same for every pixel of one view.
struct Frame {
    double radius, focal, cosTilt, sinTilt, panBase, vTop, rowScale;
    bool wraps;
    int32_t width, height;
};

bool MakeFrame(const RKSysCylinder& c, const RKSysPanoramaView& v, Frame& f)
{
    if (c.width <= 0 || c.height <= 0 || v.width <= 0 || v.height <= 0 || !(c.maxPan > c.minPan) ||
        !(c.maxTilt > c.minTilt) || !(v.fov > 0 && v.fov < 3.1))
        return false;
    f.radius = c.Radius();
    f.focal = (v.height / 2.0) / std::tan(v.fov / 2.0);
    f.cosTilt = std::cos(v.tilt);
    f.sinTilt = std::sin(v.tilt);
    f.wraps = c.Wraps();
    f.panBase = (c.maxPan - v.pan) * f.radius;
    f.vTop = f.radius * std::tan(c.maxTilt);
    f.rowScale = c.height / (f.vTop - f.radius * std::tan(c.minTilt));
    f.width = c.width;
    f.height = c.height;
    return true;
}

// The ray of the view pixel centre (dx, dy from the view's centre, y
// down) on the cylinder, in picture pixels.
inline void Cast(const Frame& f, double dx, double dy, double& x, double& y)
{
    const double up = -dy * f.cosTilt + f.focal * f.sinTilt;
    const double ahead = f.focal * f.cosTilt + dy * f.sinTilt;
    const double across = std::sqrt(dx * dx + ahead * ahead);
    x = f.panBase + std::atan2(dx, ahead) * f.radius;
    y = (f.vTop - f.radius * up / across) * f.rowScale;
}

inline bool Column(const Frame& f, double& x)
{
    if (f.wraps) {
        x = std::fmod(x, double(f.width));
        if (x < 0)
            x += f.width;
        return true;
    }
    return x >= 0 && x < f.width;
}

inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t w)
{
    // w in 0..256: a's share is 256 - w.
    const uint32_t rb = ((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w) >> 8;
    const uint32_t g = ((a & 0x00FF00) * (256 - w) + (b & 0x00FF00) * w) >> 8;
    return (rb & 0xFF00FF) | (g & 0x00FF00);
}

uint32_t Bilinear(const RKSysCylinder& c, const Frame& f, double x, double y)
{
    const double u = x - 0.5, v = y - 0.5;
    const double fu = std::floor(u), fv = std::floor(v);
    int32_t x0 = int32_t(fu), y0 = int32_t(fv);
    const uint32_t wx = uint32_t((u - fu) * 256.0 + 0.5), wy = uint32_t((v - fv) * 256.0 + 0.5);
    int32_t x1 = x0 + 1, y1 = y0 + 1;
    if (f.wraps) {
        x0 = (x0 % f.width + f.width) % f.width;
        x1 = x1 % f.width;
    } else {
        x0 = std::clamp(x0, 0, f.width - 1);
        x1 = std::clamp(x1, 0, f.width - 1);
    }
    y0 = std::clamp(y0, 0, f.height - 1);
    y1 = std::clamp(y1, 0, f.height - 1);
    const uint32_t* r0 = &c.pixels[size_t(y0) * size_t(c.width)];
    const uint32_t* r1 = &c.pixels[size_t(y1) * size_t(c.width)];
    return Blend(Blend(r0[x0], r0[x1], wx), Blend(r1[x0], r1[x1], wx), wy);
}

} // namespace RKSysPanoramaWarpImpl

bool RKSysCylinder::Wraps() const
{
    return maxPan - minPan >= RKSysPanoramaWarpImpl::kTwoPi - 1e-4;
}

double RKSysCylinder::Radius() const
{
    return maxPan > minPan ? width / (maxPan - minPan) : 0.0;
}

double RKSysPanoramaWarp::HorizontalFov(const RKSysPanoramaView& view)
{
    if (view.height <= 0)
        return 0;
    return 2.0 * std::atan(std::tan(view.fov / 2.0) * view.width / view.height);
}

bool RKSysPanoramaWarp::Project(const RKSysCylinder& c, const RKSysPanoramaView& v, double px, double py, double& x,
                                double& y)
{
    using namespace RKSysPanoramaWarpImpl;
    Frame f;
    if (!MakeFrame(c, v, f))
        return false;
    Cast(f, px + 0.5 - v.width / 2.0, py + 0.5 - v.height / 2.0, x, y);
    return Column(f, x) && y >= 0 && y < c.height;
}

void RKSysPanoramaWarp::Render(const RKSysCylinder& c, const RKSysPanoramaView& v, bool bilinear, uint32_t* out,
                               int32_t pitch)
{
    using namespace RKSysPanoramaWarpImpl;
    Frame f;
    if (!out || v.width <= 0 || v.height <= 0)
        return;
    const bool ok = MakeFrame(c, v, f) && c.pixels.size() >= size_t(c.width) * size_t(c.height);
    for (int32_t j = 0; j < v.height; ++j) {
        uint32_t* row = out + ptrdiff_t(j) * pitch;
        if (!ok) {
            std::fill(row, row + v.width, 0u);
            continue;
        }
        const double dy = j + 0.5 - v.height / 2.0;
        for (int32_t i = 0; i < v.width; ++i) {
            double x = 0, y = 0;
            Cast(f, i + 0.5 - v.width / 2.0, dy, x, y);
            if (!Column(f, x) || !(y >= 0 && y < c.height)) {
                row[i] = 0;
                continue;
            }
            if (bilinear) {
                row[i] = Bilinear(c, f, x, y);
            } else {
                const int32_t xi = std::min(int32_t(x), c.width - 1), yi = std::min(int32_t(y), c.height - 1);
                row[i] = c.pixels[size_t(yi) * size_t(c.width) + size_t(xi)];
            }
        }
    }
}

uint8_t RKSysPanoramaWarp::HotSpotAt(const RKSysCylinder& c, const RKSysPanoramaView& v, int32_t px, int32_t py)
{
    double x = 0, y = 0;
    if (c.hotWidth <= 0 || c.hotHeight <= 0 || c.hotSpots.size() < size_t(c.hotWidth) * size_t(c.hotHeight) ||
        !Project(c, v, px, py, x, y))
        return 0;
    // The hot-spot picture may be smaller than the image: scaled onto it.
    const int32_t hx = std::min(int32_t(x * c.hotWidth / c.width), c.hotWidth - 1);
    const int32_t hy = std::min(int32_t(y * c.hotHeight / c.height), c.hotHeight - 1);
    return c.hotSpots[size_t(hy) * size_t(c.hotWidth) + size_t(hx)];
}
