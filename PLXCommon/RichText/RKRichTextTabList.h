#pragma once
// Tab stops of a paragraph style, in ascending position order.
#include <cstdint>
#include <vector>

#include "PLXCommon/RichText/RKRichText.h"

class RKRichText::TabList {
public:
    enum Kind : int32_t { kLeft = 0, kRight = 1, kCentre = 2, kDecimal = 3 };
    struct Stop {
        int32_t kind = kLeft;
        int32_t position = 0; // device units
        bool operator==(const Stop&) const = default;
    };

    // A new stop goes before the first stop at or beyond its position.
    void Add(int32_t kind, int32_t position);
    void CopyFrom(const TabList& other);
    void Clear() { m_stops.clear(); }
    int32_t GetCount() const { return int32_t(m_stops.size()); }
    bool IsEmpty() const { return m_stops.empty(); }
    const Stop& GetAt(int32_t index) const { return m_stops[size_t(index)]; }
    const std::vector<Stop>& Stops() const { return m_stops; }
    bool operator==(const TabList& other) const { return m_stops == other.m_stops; }
    bool operator!=(const TabList& other) const { return !(*this == other); }

private:
    std::vector<Stop> m_stops;
};
