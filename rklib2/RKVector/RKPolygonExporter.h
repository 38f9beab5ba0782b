#pragma once
// Writes packed polygon records. The records stay with the exporter until
// ReleaseRecords runs without a hold.
#include <cstdint>
#include <memory>
#include <vector>

#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKVector/IRKPolygonExporter.h"

class RKPolygonExporter : public RKUnknown, public virtual IRKPolygonExporter {
public:
    RKPolygonExporter();
    ~RKPolygonExporter() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    const uint8_t* ExportPolygon(RKInterfacePtr<IRKPolygon> polygon, uint16_t firstValue, uint16_t secondValue,
                                 const RKPoint& origin) override;
    void ReleaseRecords() override;
    void HoldRecords(bool hold) override;

    int32_t GetRecordCount() const { return static_cast<int32_t>(m_records.size()); }
    // One coordinate as stored: floor(c * 256), kept within +-2^30 so that
    // every delta fits the 32-bit field.
    static int32_t ToFixed(float c);
    // A delta stream of the values.
    static std::vector<uint8_t> EncodeDeltas(const std::vector<int32_t>& values);

private:
    struct Flat;
    bool Flatten(IRKPolygon* polygon, Flat& flat);

    int32_t m_holdCount = 0;
    std::vector<uint8_t> m_x, m_y, m_codes; // streams of the last export
    std::vector<std::unique_ptr<uint8_t[]>> m_records;
};

IRKUnknown* RKCreatePolygonExporter(void* argument);
