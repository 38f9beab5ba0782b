#pragma once
// Packed polygon records: a polygon of any number of contours as 24.8
// delta streams, 2-bit point codes, bridge marks and edit bits.
#include <cstdint>

#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKVector/IRKPolygon.h"

inline constexpr RKGUID CLSID_RKPolygonExporter = RKMakeGUID("{87CE9A15-29E1-42A7-ADB8-DF5921D15018}");
inline constexpr RKGUID IID_IRKPolygonExporter = RKMakeGUID("{B859964C-35DD-4509-B268-9E49A310E130}");
inline constexpr RKGUID CLSID_RKPolygonImporter = RKMakeGUID("{7BEC02D5-0EA7-44E6-B15D-5026CD131234}");
inline constexpr RKGUID IID_IRKPolygonImporter = RKMakeGUID("{3B79C566-226D-4B3A-84C0-3F43BF96567B}");

// The fixed part of a record.
inline constexpr uint32_t kRKPackedPolygonHeaderSize = 24;

class IRKPolygonExporter : public virtual IRKUnknown {
public:
    // A new record owned by the exporter (valid until released), or null for
    // a polygon without contours or one of more than 65535 points.
    virtual const uint8_t* ExportPolygon(RKInterfacePtr<IRKPolygon> polygon, uint16_t firstValue,
                                         uint16_t secondValue, const RKPoint& origin) = 0;
    // Frees the records unless a hold is active.
    virtual void ReleaseRecords() = 0;
    virtual void HoldRecords(bool hold) = 0;

protected:
    ~IRKPolygonExporter() = default;
};

class IRKPolygonImporter : public virtual IRKUnknown {
public:
    // A new polygon from one record (bounded by the record's own size
    // field); origin receives offsets 12 and 16 over 65536. Answers out.
    virtual RKInterfacePtr<IRKPolygon>& ImportPolygon(RKInterfacePtr<IRKPolygon>& out, const uint8_t* record,
                                                      RKFloatPoint& origin) = 0;
    // The same within `available` bytes; false for a damaged record, whose
    // polygon then holds the contours read before the damage.
    virtual bool ImportPolygonFrom(RKInterfacePtr<IRKPolygon>& out, const uint8_t* record, uint32_t available,
                                   RKFloatPoint& origin) = 0;

protected:
    ~IRKPolygonImporter() = default;
};
