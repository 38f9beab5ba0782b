#pragma once
// Pen items: shapes that pen drawing places along a stroke (the repeated
// figure of a patterned line, the start and end figures of a line, dots).
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKFileBuffer.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IRKContour;
class IRKPolygon;

inline constexpr RKGUID IID_IRKVectorPenItem = RKMakeGUID("{02008359-DFEF-40F5-A995-91E6C3FF500F}");
inline constexpr RKGUID IID_IRKVectorPenItemPolygon = RKMakeGUID("{B6ADCFD2-B5C6-4A87-AB93-77BAC71B6A34}");
inline constexpr RKGUID IID_IRKVectorPenItemSingleContour = RKMakeGUID("{6F8159CB-B59E-4E1B-9C2F-EA310B33AED2}");

inline constexpr RKGUID CLSID_RKVectorPenItemPolygon = RKMakeGUID("{ABD10EAE-669F-489D-99EE-7C1998FF2C76}");
inline constexpr RKGUID CLSID_RKVectorPenItemSingleContour = RKMakeGUID("{1718189B-F84F-4138-8011-7403C7D18576}");
// Item kinds 3 and 4 of stored styles name classes that no module provides.
inline constexpr RKGUID CLSID_RKVectorPenItemKind3 = RKMakeGUID("{97A4D577-A11C-47AD-A140-80CAC89412FE}");
inline constexpr RKGUID CLSID_RKVectorPenItemKind4 = RKMakeGUID("{F580E6DD-0446-43EC-B25A-70A370642E40}");

class IRKVectorPenItem : public virtual IRKFileBuffer {
public:
    virtual bool IsEqual(IRKUnknown* other) = 0;
    virtual void CopyFrom(IRKUnknown* other) = 0;
    virtual void Clone(RKInterfacePtr<IRKVectorPenItem>& out) = 0;
    virtual void CopyParameters(IRKVectorPenItem* other) = 0;
    virtual void SetAuxiliaryValues(int32_t first, int32_t second) = 0;
    virtual void Reserved() = 0;
    virtual void SetSpin(const float& start, const float& step) = 0;
    virtual void FitToWidth(const float& width) = 0;
    virtual void SetItemSize(const float& size) = 0;
    virtual float GetItemSize() = 0;
    virtual void Scale(const float& factor) = 0;
    virtual void PlaceAt(const float& x, const float& y, const float& angle) = 0;
    virtual void Restart() = 0;
    virtual void GetPolygon(RKInterfacePtr<IRKUnknown>& out, uint32_t index) = 0;
    virtual void SetPolygon(uint32_t index, RKInterfacePtr<IRKUnknown>& object) = 0;
    virtual uint32_t InsertPolygon(uint32_t index, RKInterfacePtr<IRKUnknown>& object) = 0;
    virtual uint32_t RemovePolygon(uint32_t index) = 0;

protected:
    ~IRKVectorPenItem() = default;
};

class IRKVectorPenItemPolygon : public virtual IRKVectorPenItem {
public:
    virtual void AddPolygon(RKInterfacePtr<IRKPolygon>& polygon) = 0;
    virtual void SetOutputPolygon(RKInterfacePtr<IRKPolygon>& polygon) = 0;

protected:
    ~IRKVectorPenItemPolygon() = default;
};

class IRKVectorPenItemSingleContour : public virtual IRKVectorPenItem {
public:
    virtual void SetContour(RKInterfacePtr<IRKContour>& contour) = 0;
    virtual RKInterfacePtr<IRKContour>& GetContourReference() = 0;
    virtual void SetOutputPolygon(RKInterfacePtr<IRKPolygon>& polygon) = 0;

protected:
    ~IRKVectorPenItemSingleContour() = default;
};
