#pragma once
// Pen items: the polygon item (a list of polygons placed in turn, scaled,
// turned to the stroke and spun) and the single-contour item (one contour
// placed as it is, for dots). Both share the item parameters and their
// 13-byte stored sub-block.
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKVector/IRKContour.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/IRKPolygonExporter.h"
#include "rklib2/RKVector/IRKVectorPenItem.h"

class RKVectorPenItem : public RKUnknown, public virtual IRKVectorPenItem {
public:
    // Version, spin start, spin step, item size.
    static constexpr int32_t kParameterSize = 13;
    static constexpr uint8_t kVersion = 1;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void CopyParameters(IRKVectorPenItem* other) override;
    void SetAuxiliaryValues(int32_t first, int32_t second) override
    {
        m_auxiliary[0] = first;
        m_auxiliary[1] = second;
    }
    void SetSpin(const float& start, const float& step) override;
    void FitToWidth(const float& width) override;
    void SetItemSize(const float& size) override { m_itemSize = size; }
    float GetItemSize() override { return m_itemSize; }
    void Scale(const float& factor) override
    {
        m_scaleX *= factor;
        m_scaleY *= factor;
    }
    void Restart() override
    {
        m_currentSpin = m_spinStart;
        m_nextIndex = 0;
    }

    // The parameter sub-block alone.
    int32_t GetSize() override { return kParameterSize; }
    bool Write(RKByteCursor& cursor) override { return WriteParameters(cursor); }
    bool Read(RKByteCursor& cursor) override { return ReadParameters(cursor); }

    bool GetSpinFlag() const { return m_spin; }
    float GetSpinStart() const { return m_spinStart; }
    float GetSpinStep() const { return m_spinStep; }
    float GetExtent() const { return m_extent; }
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }
    float GetCurrentSpin() const { return m_currentSpin; }
    uint32_t GetPolygonCount() const { return m_polygonCount; }

protected:
    RKVectorPenItem() = default;
    ~RKVectorPenItem() override = default;

    bool WriteParameters(RKByteCursor& cursor);
    bool ReadParameters(RKByteCursor& cursor);

    bool m_spin = false;
    float m_spinStart = 0.0f;
    float m_spinStep = 0.0f;
    float m_itemSize = 1.0f;
    float m_extent = 1.0f;
    uint32_t m_polygonCount = 0;
    int32_t m_auxiliary[2] = {0, 0};
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_currentSpin = 0.0f;
    uint32_t m_nextIndex = 0;
};

class RKVectorPenItemPolygon : public RKVectorPenItem, public virtual IRKVectorPenItemPolygon {
public:
    static constexpr uint8_t kBlockKind = 1;
    // Size, kind, version, parameters, record count.
    static constexpr int32_t kFixedSize = 4 + 1 + 1 + kParameterSize + 4;

    RKVectorPenItemPolygon();
    ~RKVectorPenItemPolygon() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    bool IsEqual(IRKUnknown*) override { return false; }
    void CopyFrom(IRKUnknown* other) override;
    void Clone(RKInterfacePtr<IRKVectorPenItem>& out) override;
    void Reserved() override {}
    void PlaceAt(const float& x, const float& y, const float& angle) override;
    void GetPolygon(RKInterfacePtr<IRKUnknown>& out, uint32_t index) override;
    void SetPolygon(uint32_t index, RKInterfacePtr<IRKUnknown>& object) override;
    uint32_t InsertPolygon(uint32_t index, RKInterfacePtr<IRKUnknown>& object) override;
    uint32_t RemovePolygon(uint32_t index) override;

    void AddPolygon(RKInterfacePtr<IRKPolygon>& polygon) override;
    void SetOutputPolygon(RKInterfacePtr<IRKPolygon>& polygon) override { m_output = polygon.Get(); }

    int32_t GetSize() override;
    bool Write(RKByteCursor& cursor) override;
    bool Read(RKByteCursor& cursor) override;

private:
    void ClearPolygons();
    void ReleaseHold();

    std::vector<RKInterfacePtr<IRKPolygon>> m_polygons;
    std::vector<const uint8_t*> m_records; // head first: the last polygon's record
    RKInterfacePtr<IRKPolygonExporter> m_exporter;
    RKInterfacePtr<IRKPolygonImporter> m_importer;
    RKInterfacePtr<IRKPolygon> m_output;
    uint32_t m_blockSize = 0;
    bool m_holding = false;
};

class RKVectorPenItemSingleContour : public RKVectorPenItem, public virtual IRKVectorPenItemSingleContour {
public:
    static constexpr uint8_t kBlockKind = 2;
    // Size, kind, version and the parameter sub-block, as the polygon
    // item's; the contour is not stored.
    static constexpr int32_t kBlockSize = 4 + 1 + 1 + kParameterSize;

    RKVectorPenItemSingleContour() = default;
    ~RKVectorPenItemSingleContour() override = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    bool IsEqual(IRKUnknown*) override { return false; }
    void CopyFrom(IRKUnknown* other) override;
    void Clone(RKInterfacePtr<IRKVectorPenItem>& out) override;
    void Reserved() override {}
    void PlaceAt(const float& x, const float& y, const float& angle) override;
    void GetPolygon(RKInterfacePtr<IRKUnknown>& out, uint32_t index) override;
    void SetPolygon(uint32_t index, RKInterfacePtr<IRKUnknown>& object) override;
    uint32_t InsertPolygon(uint32_t, RKInterfacePtr<IRKUnknown>&) override { return m_polygonCount; }
    uint32_t RemovePolygon(uint32_t index) override;

    void SetContour(RKInterfacePtr<IRKContour>& contour) override { m_contour = contour.Get(); }
    RKInterfacePtr<IRKContour>& GetContourReference() override { return m_contour; }
    void SetOutputPolygon(RKInterfacePtr<IRKPolygon>& polygon) override { m_output = polygon.Get(); }

    // A whole block (size, kind 2, version, parameters), so that styles
    // holding the item read it back; Read starts at the version byte.
    int32_t GetSize() override { return kBlockSize; }
    bool Write(RKByteCursor& cursor) override;
    bool Read(RKByteCursor& cursor) override;

private:
    RKInterfacePtr<IRKContour> m_contour;
    RKInterfacePtr<IRKPolygon> m_output;
};

IRKUnknown* RKCreateVectorPenItemPolygon(void* argument);
IRKUnknown* RKCreateVectorPenItemSingleContour(void* argument);
