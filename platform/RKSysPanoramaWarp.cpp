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

constexpr int32_t kSpan = 32;
constexpr double kStepError = 0.01;

// The blend of the four texels around a point in 16.16 picture pixels
// (inside the picture), their centres half a texel in.
inline uint32_t BilinearFixed(const RKSysCylinder& c, bool wraps, int64_t fx, int64_t fy)
{
    const int64_t u = fx - 32768, v = fy - 32768;
    int32_t x0 = int32_t(u >> 16), y0 = int32_t(v >> 16);
    const uint32_t wx = uint32_t((u >> 8) & 0xFF), wy = uint32_t((v >> 8) & 0xFF);
    int32_t x1 = x0 + 1, y1 = y0 + 1;
    if (wraps) {
        if (x0 < 0)
            x0 += c.width;
        if (x1 >= c.width)
            x1 -= c.width;
    } else {
        x0 = std::max(x0, 0);
        x1 = std::min(x1, c.width - 1);
    }
    y0 = std::max(y0, 0);
    y1 = std::min(y1, c.height - 1);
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
    const int64_t wide = int64_t(c.width) << 16, high = int64_t(c.height) << 16;
    for (int32_t j = 0; j < v.height; ++j) {
        uint32_t* row = out + ptrdiff_t(j) * pitch;
        if (!ok) {
            std::fill(row, row + v.width, 0u);
            continue;
        }
        const double dy = j + 0.5 - v.height / 2.0;
        // The exact point every span of pixels, straight steps between. A
        // step's error is an eighth of the span squared times the map's
        // bend, at most 0.65 r / a^2 across (the column, r atan(dx / a))
        // and r |up| / a^3 down (the row, r up / sqrt(dx^2 + a^2)), a the
        // ray's reach ahead: the span keeps it within a hundredth of a texel.
        const double ahead = f.focal * f.cosTilt + dy * f.sinTilt, up = -dy * f.cosTilt + f.focal * f.sinTilt;
        const double bend = std::max(0.65 * f.radius / (ahead * ahead),
                                     f.radius * std::abs(up) * f.rowScale / (ahead * ahead * ahead));
        const int32_t span =
            bend > 0 ? int32_t(std::clamp(std::sqrt(8 * kStepError / bend), 1.0, double(kSpan))) : kSpan;
        double x0 = 0, y0 = 0;
        Cast(f, 0.5 - v.width / 2.0, dy, x0, y0);
        for (int32_t i = 0; i < v.width; i += span) {
            const int32_t n = std::min(span, v.width - i);
            double x1 = 0, y1 = 0;
            Cast(f, i + n + 0.5 - v.width / 2.0, dy, x1, y1);
            double startX = x0;
            if (f.wraps) {
                startX = std::fmod(startX, double(c.width));
                if (startX < 0)
                    startX += c.width;
            }
            int64_t fx = int64_t(std::llround(startX * 65536.0)), fy = int64_t(std::llround(y0 * 65536.0));
            const int64_t sx = int64_t(std::llround((x1 - x0) * 65536.0 / n)),
                          sy = int64_t(std::llround((y1 - y0) * 65536.0 / n));
            uint32_t* px = row + i;
            const int64_t lastX = fx + sx * (n - 1), lastY = fy + sy * (n - 1);
            if (!bilinear && std::min(fx, lastX) >= 0 && std::max(fx, lastX) < wide && std::min(fy, lastY) >= 0 &&
                std::max(fy, lastY) < high) {
                // The whole span on the picture, without a seam.
                for (int32_t k = 0; k < n; ++k, fx += sx, fy += sy)
                    px[k] = c.pixels[size_t(fy >> 16) * size_t(c.width) + size_t(fx >> 16)];
                x0 = x1;
                y0 = y1;
                continue;
            }
            for (int32_t k = 0; k < n; ++k, fx += sx, fy += sy) {
                if (f.wraps) {
                    if (fx >= wide)
                        fx -= wide;
                    else if (fx < 0)
                        fx += wide;
                }
                if (fy < 0 || fy >= high || fx < 0 || fx >= wide) {
                    px[k] = 0;
                    continue;
                }
                px[k] = bilinear ? BilinearFixed(c, f.wraps, fx, fy) : c.pixels[size_t(fy >> 16) * size_t(c.width) + size_t(fx >> 16)];
            }
            x0 = x1;
            y0 = y1;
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
