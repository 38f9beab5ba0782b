#pragma once
#include <cstdint>
#include <vector>

#include "rklib2/RKVector/IRKPolylineImporter.h"
#include "rklib2/RKVector/RKPolygonImporter.h"

class RKPolylineImporter : public RKPolygonImporter, public virtual IRKPolylineImporter {
public:
    bool QueryInterface(RKREFIID iid, void** out) override;

    void BuildFromPolylineData(RKInterfacePtr<IRKPolygon>& polygon, const RKPolylineData* data) override;
    int32_t ReadPolygonRecord(RKInterfacePtr<IRKPolygon>& polygon, const uint8_t* record, uint32_t available,
                              const RKPolylinePens& pens, const RKPolylineFills& fills, uint32_t version) override;
    bool ReadBlock(RKInterfacePtr<IRKTemplateVector>& vector, const uint8_t* block, uint32_t available) override;
    void ImportFile(RKInterfacePtr<IRKPolygon>& polygon, RKString path) override;
    RKInterfacePtr<IRKPolygon>* GetPolygon() override { return &m_polygon; }
    void GetPen(RKInterfacePtr<IRKVectorPenProperties2>& out) override { out = m_pen; }
    void GetBrush(RKInterfacePtr<IRKVectorBrushProperties>& out) override { out = m_brush; }
    RKFloatPoint* GetOrigin() override { return &m_origin; }
    bool ReadFills(uint32_t count, RKPolylineFills& fills, const uint8_t* table, const uint8_t* trailer,
                   uint32_t version, const uint8_t* end) override;
    bool ReadPens(uint32_t count, RKPolylinePens& pens, const uint8_t* table, const uint8_t* trailer,
                  uint32_t version, const uint8_t* end) override;
    void SetLegacyFormat(bool on) override { m_legacyFormat = on; }

    bool IsLegacyFormat() const { return m_legacyFormat; }

protected:
    // The record step: pen, brush and origin of the record, its points into
    // the polygon, then the extra data. -1 when damaged.
    int32_t ReadRecord(IRKPolygon* polygon, const uint8_t* record, uint32_t size, const RKPolylinePens& pens,
                       const RKPolylineFills& fills, RKInterfacePtr<IRKVectorPenProperties2>& pen,
                       RKInterfacePtr<IRKVectorBrushProperties>& brush, RKFloatPoint& origin);
    // The polygon the record being read goes into.
    IRKPolygon* m_target = nullptr;

private:
    bool m_legacyFormat = false;
    RKInterfacePtr<IRKPolygon> m_polygon;
    RKInterfacePtr<IRKVectorPenProperties2> m_pen;
    RKInterfacePtr<IRKVectorBrushProperties> m_brush;
    RKFloatPoint m_origin;
};

// Builds editable contours and restores the per-point edit values that
// follow each record.
class RKEditorPolylineImporter : public RKPolylineImporter {
public:
    struct Remap {
        int32_t contourId;
        int32_t pointId;
        int32_t index;
    };

    void BeginPolygon() override { m_remap.clear(); }
    void OnPointAdded(int32_t index, int32_t contourId, int32_t pointId) override;
    int32_t ReadExtraData(const uint8_t* cursor, int32_t n, uint32_t available) override;
    IRKContour* CreateSizedContour(IRKPolygon* polygon, float** x, float** y, uint8_t** types, int32_t n,
                                   bool assignIds) override;
    void CreateNewContour(RKInterfacePtr<IRKContour>& out, IRKPolygon* polygon) override;
    // n bits, one per point, into bits; answers the bytes used (0 when they do not fit).
    virtual int32_t ReadEditBits(const uint8_t* buffer, uint32_t available, int32_t n, std::vector<uint8_t>& bits);

private:
    std::vector<Remap> m_remap;
};

IRKUnknown* RKCreatePolylineImporter(void* argument);
IRKUnknown* RKCreateEditorPolylineImporter(void* argument);
