#pragma once
// A pen style: the kind of line a pen draws (plain, dashed, dotted,
// stamped, ...), its dash pattern, its stamp, decoration and extra items
// and its name.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKFileBuffer.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKString.h"
#include "rklib2/RKVector/IRKVectorPenItem.h"

inline constexpr RKGUID IID_IRKVectorPenStyle = RKMakeGUID("{22D11BFC-EF16-4730-884A-EBD2CB025464}");
inline constexpr RKGUID CLSID_RKVectorPenStyle = RKMakeGUID("{260E1D5F-CDA3-45CE-891B-3A23F2B509AE}");

// Style kinds.
enum : uint32_t {
    kRKPenStylePlain = 0x01,
    kRKPenStyleDotted = 0x02,
    kRKPenStyleDashed = 0x04,
    kRKPenStyleStamped = 0x08,
    kRKPenStyleRoundDashed = 0x14,
    kRKPenStyleSpray = 0x20,
    kRKPenStyleScattered = 0x40,
    kRKPenStyleNib = 0x80,
};

class IRKVectorPenStyle : public virtual IRKFileBuffer {
public:
    virtual void Initialise(RKString& name, const uint32_t& kind, const float* lengths, uint32_t count,
                            const float& offset, uint32_t units) = 0;
    virtual void SetKind(const uint32_t& kind) = 0;
    virtual uint32_t GetKind() = 0;
    virtual void SetStampItem(RKInterfacePtr<IRKVectorPenItem>& item) = 0;
    virtual IRKVectorPenItem* GetStampItem() = 0;
    virtual void SetStampDivisor(const float& divisor) = 0;
    virtual float GetStampDivisor() = 0;
    virtual void SetNibValue(const float& value) = 0;
    virtual const float& GetNibValue() = 0;
    virtual void SetDecorationFlags(const uint32_t& flags) = 0;
    virtual uint32_t GetDecorationFlags() = 0;
    virtual void SetDecorationItem(RKInterfacePtr<IRKVectorPenItem>& item) = 0;
    virtual IRKVectorPenItem* GetDecorationItem() = 0;
    virtual float GetDecorationAngle(const float* xs, const float* ys, int32_t index, int32_t pointCount,
                                     int32_t mode) = 0;
    virtual void SetDecorationSize(const float& size) = 0;
    virtual float GetDecorationSize() = 0;
    virtual void SetExtraItemKind(const uint32_t& kind) = 0;
    virtual uint32_t GetExtraItemKind() = 0;
    virtual void SetExtraItem(RKInterfacePtr<IRKVectorPenItem>& item) = 0;
    virtual IRKVectorPenItem* GetExtraItem() = 0;
    virtual void GetDashes(float** lengths, uint32_t* count) = 0;
    virtual void SetSimpleDash(const float& length, float offset, uint32_t units) = 0;
    virtual void SetDashes(const float* lengths, uint32_t count, const float& offset, uint32_t units) = 0;
    virtual void GetDashPattern(const float** lengths, uint32_t* count, float* offset, const float& width,
                                uint32_t units) = 0;
    virtual bool IsEqual(IRKVectorPenStyle* other) = 0;
    virtual void CopyFrom(IRKVectorPenStyle* other) = 0;
    virtual void Clone(RKInterfacePtr<IRKVectorPenStyle>& out) = 0;
    virtual void CopyPatternFrom(IRKVectorPenStyle* other) = 0;
    virtual void CopyStartDecorationFrom(IRKVectorPenStyle* other) = 0;
    virtual void CopyEndDecorationFrom(IRKVectorPenStyle* other) = 0;
    virtual bool ReadFile(const char* path) = 0;
    virtual bool WriteFile(const char* folder) = 0;
    virtual void ImportPolygonFile(const char* path) = 0;
    virtual int32_t GetPatternTag() = 0;
    virtual void SetPatternTag(int32_t tag) = 0;
    virtual int32_t GetStartTag() = 0;
    virtual void SetStartTag(int32_t tag) = 0;
    virtual int32_t GetEndTag() = 0;
    virtual void SetEndTag(int32_t tag) = 0;
    virtual RKString& GetName() = 0;
    virtual void SetLegacyFormat(bool on) = 0;

protected:
    ~IRKVectorPenStyle() = default;
};
