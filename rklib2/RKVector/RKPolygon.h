#pragma once
// A polygon: the ordered list of its contours and whole-polygon operations.
#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/RKPolygonPrivateList.h"

inline constexpr RKGUID CLSID_RKPolygon = RKMakeGUID("{50BEDBE6-383B-4396-BE1F-C329A537F71F}");

class RKPolygon : public virtual IRKPolygon, public RKUnknown, public RKPolygonPrivateList {
public:
    RKPolygon() = default;
    ~RKPolygon() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void Clone(RKInterfacePtr<IRKPolygon>& out, bool editable) override;
    void CopyFrom(RKInterfacePtr<IRKPolygon>& source, bool editable) override;
    void AppendContours(RKInterfacePtr<IRKPolygon>& source, bool editable) override;
    void AddRectangle(const RKFloatRect* rect, bool editable) override;
    void Transform(const RKGfxTransformChain* chain) override;
    void Offset(const float* dx, const float* dy) override;
    void SetUserFlag(uint8_t flag) override { m_userFlag = flag; }
    int32_t CountCells(int32_t cellSize) override;
    bool GetUserByte(uint8_t& out) override;
    void SetUserByte(uint8_t value) override;
    void Interpolate(RKInterfacePtr<IRKPolygon>& a, RKInterfacePtr<IRKPolygon>& b, double t) override;
    bool IsEqual(RKInterfacePtr<IRKPolygon> other) override;
    void CreateContour(RKInterfacePtr<IRKContour>& out) override;
    void RemoveContour(RKInterfacePtr<IRKContour>& out, int32_t contourId) override;
    void AddNewContour(RKInterfacePtr<IRKContour>& out, bool editable) override;
    IRKContour* AddSizedContour(float** x, float** y, uint8_t** types, int32_t count, bool assignIds,
                                bool editable) override;
    void RemoveAllContours() override;
    void AddContour(RKInterfacePtr<IRKContour>& contour) override;
    void AddContourCopy(RKInterfacePtr<IRKContour>& contour, const RKFloatPoint* offset) override;
    int32_t GetContourCount() override { return GetCount(); }
    int32_t GetTotalPointCount() override;
    void FindContour(RKInterfacePtr<IRKContour>& out, const int32_t* contourId) override;
    void GetBounds(RKFloatRect& out) override;
    void CentreOnOrigin(RKFloatPoint& out) override;
    void AssignNewIds() override;

    uint8_t GetUserFlag() const { return m_userFlag; }

protected:
    uint8_t m_userFlag = 0;
    uint8_t m_userByte = 0;
    bool m_userByteSet = false;
};

// The vector module's creator of a new empty polygon.
IRKUnknown* RKCreatePolygon(void* argument);
