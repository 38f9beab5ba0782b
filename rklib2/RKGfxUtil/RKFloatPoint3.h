#pragma once
// A point of three 32-bit floats (x, y and depth z).
class RKFloatPoint3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    RKFloatPoint3() = default;
    RKFloatPoint3(float px, float py, float pz) : x(px), y(py), z(pz) {}

    void Clear() { x = y = z = 0.0f; }
    void Set(float px, float py, float pz)
    {
        x = px;
        y = py;
        z = pz;
    }
    bool operator!=(const RKFloatPoint3& o) const { return x != o.x || y != o.y || z != o.z; }
    bool operator==(const RKFloatPoint3& o) const { return !(*this != o); }
};

static_assert(sizeof(RKFloatPoint3) == 12, "three 32-bit floats");
