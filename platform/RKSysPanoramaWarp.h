#pragma once
// A cylindrical panorama and the view of it through a flat window: each
// view pixel's ray, turned by the tilt and the pan, meets the cylinder at
// a column (its pan) and a height (its tilt); the picture there is taken
// at the nearest texel (while the view moves) or blended from the four
// around it (when it rests). Pan angles grow to the left; the picture's
// left edge is at the maximum pan, its right edge at the minimum. Angles
// in radians; the field of view is the vertical one.
#include <cstdint>
#include <vector>

struct RKSysCylinder {
    int32_t width = 0, height = 0;   // the panorama, unrotated
    std::vector<uint32_t> pixels;    // 0x00RRGGBB, top-down rows
    std::vector<uint8_t> hotSpots;   // hot-spot ids, hotWidth x hotHeight
    int32_t hotWidth = 0, hotHeight = 0;
    double minPan = 0, maxPan = 0, minTilt = 0, maxTilt = 0;

    // The whole circle: pans wrap.
    bool Wraps() const;
    double Radius() const;
};

struct RKSysPanoramaView {
    double pan = 0, tilt = 0, fov = 1;
    int32_t width = 0, height = 0;
};

namespace RKSysPanoramaWarp {

// The horizontal field of view of a view.
double HorizontalFov(const RKSysPanoramaView& view);
// The panorama point (in pixels of the picture, fractional) seen at view
// pixel (px, py); false above or below the picture, or outside a partial one.
bool Project(const RKSysCylinder& cylinder, const RKSysPanoramaView& view, double px, double py, double& x,
             double& y);
// The view drawn into out (pitch in pixels).
void Render(const RKSysCylinder& cylinder, const RKSysPanoramaView& view, bool bilinear, uint32_t* out,
            int32_t pitch);
// The hot-spot id at view pixel (px, py), 0 none.
uint8_t HotSpotAt(const RKSysCylinder& cylinder, const RKSysPanoramaView& view, int32_t px, int32_t py);

} // namespace RKSysPanoramaWarp
