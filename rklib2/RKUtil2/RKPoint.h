#pragma once
// Integer and float points (32-bit fields).
#include <cstdint>

class RKPoint {
public:
    int32_t x = 0;
    int32_t y = 0;

    RKPoint() = default;
    RKPoint(int32_t px, int32_t py) : x(px), y(py) {}

    void Set(int32_t px, int32_t py)
    {
        x = px;
        y = py;
    }
    RKPoint operator+(const RKPoint& o) const { return RKPoint(x + o.x, y + o.y); }
    RKPoint operator-(const RKPoint& o) const { return RKPoint(x - o.x, y - o.y); }
    RKPoint& operator+=(const RKPoint& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    RKPoint& operator-=(const RKPoint& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    bool operator==(const RKPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const RKPoint& o) const { return !(*this == o); }
};

class RKFloatPoint {
public:
    float x = 0.0f;
    float y = 0.0f;

    RKFloatPoint() = default;
    RKFloatPoint(float px, float py) : x(px), y(py) {}

    void Set(float px, float py)
    {
        x = px;
        y = py;
    }
    bool operator==(const RKFloatPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const RKFloatPoint& o) const { return !(*this == o); }
};

static_assert(sizeof(RKPoint) == 8 && sizeof(RKFloatPoint) == 8, "points are two 32-bit fields");
