#pragma once
// Reads vector artwork: "POLD" blocks into template vectors, single packed
// polygon records with their pen and fill, and vector-file polylines into
// polygons. Shared: the current polygon, pen, brush and origin are read
// right after the call that made them.
#include <cstdint>
#include <vector>

#include "rklib2/RKFile2/RKPolylineData.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKString.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/IRKTemplateVector.h"
#include "rklib2/RKVector/IRKVectorProperties.h"

inline constexpr RKGUID IID_IRKPolylineImporter = RKMakeGUID("{A60D0148-6C3A-4069-BB97-17F07EBCB553}");
inline constexpr RKGUID CLSID_RKPolylineImporter = RKMakeGUID("{8693416D-8F07-479E-B6C3-AA0BDABD111A}");
inline constexpr RKGUID CLSID_RKEditorPolylineImporter = RKMakeGUID("{B285BED3-4F2A-46DB-90A0-9D6596A80974}");

inline constexpr uint32_t kRKPolylineMagic = 0x444C4F50; // "POLD"
inline constexpr uint32_t kRKPolylineHeaderSize = 32;

using RKPolylineFills = std::vector<RKInterfacePtr<IRKGfxFill>>;
using RKPolylinePens = std::vector<RKInterfacePtr<IRKVectorPenProperties2>>;

class IRKPolylineImporter : public virtual IRKUnknown {
public:
    // The current polygon from the data (the given polygon emptied and
    // reused when it holds one).
    virtual void BuildFromPolylineData(RKInterfacePtr<IRKPolygon>& polygon, const RKPolylineData* data) = 0;
    // One packed record (within `available` bytes) into the current polygon,
    // pen, brush and origin; pen and fill indexes name the tables. Answers
    // the bytes of extra data read after the record's marks, or -1 for a
    // damaged record or an index outside the tables (nothing is changed then).
    virtual int32_t ReadPolygonRecord(RKInterfacePtr<IRKPolygon>& polygon, const uint8_t* record, uint32_t available,
                                      const RKPolylinePens& pens, const RKPolylineFills& fills,
                                      uint32_t version) = 0;
    // Fills the template vector (made when empty) from a block of at most
    // `available` bytes. False when the block is not whole; the sub-vectors
    // read before the damage are kept.
    virtual bool ReadBlock(RKInterfacePtr<IRKTemplateVector>& vector, const uint8_t* block, uint32_t available) = 0;
    virtual void ImportFile(RKInterfacePtr<IRKPolygon>& polygon, RKString path) = 0;
    virtual RKInterfacePtr<IRKPolygon>* GetPolygon() = 0;
    virtual void GetPen(RKInterfacePtr<IRKVectorPenProperties2>& out) = 0;
    virtual void GetBrush(RKInterfacePtr<IRKVectorBrushProperties>& out) = 0;
    virtual RKFloatPoint* GetOrigin() = 0;
    // From the fixed table, or from trailer blocks when trailer is not null;
    // nothing is read at or past end. False when the trailer is damaged
    // (the entries not reached stay empty).
    virtual bool ReadFills(uint32_t count, RKPolylineFills& fills, const uint8_t* table, const uint8_t* trailer,
                           uint32_t version, const uint8_t* end) = 0;
    virtual bool ReadPens(uint32_t count, RKPolylinePens& pens, const uint8_t* table, const uint8_t* trailer,
                          uint32_t version, const uint8_t* end) = 0;
    virtual void SetLegacyFormat(bool on) = 0;

protected:
    ~IRKPolylineImporter() = default;
};
