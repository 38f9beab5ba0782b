#pragma once
// A pen style: the kind of line, the dash pattern with its units and offset,
// the stamp, decoration and extra items, the tags and the name; stored in
// pen description blocks and in small pen style files (".vps").
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "rklib2/RKVector/IRKVectorPenStyle.h"

class IRKFileRead;

class RKVectorPenStyle : public RKUnknown, public virtual IRKVectorPenStyle {
public:
    // Fixed fields of the current block: size, kind, version, count, units,
    // offset, divisor, the three kind words and the three tags.
    static constexpr int32_t kCurrentFixedSize = 46;
    static constexpr uint8_t kBlockKind = 1;
    static constexpr uint8_t kBlockVersion = 3;
    static constexpr uint32_t kFileVersion = 1;
    // Style kinds whose stamp item is stored, and whose dashes are copied.
    static constexpr uint32_t kStampKinds = 0x08 | 0x40;
    static constexpr uint32_t kDashKinds = 0x02 | 0x04 | 0x08 | 0x40;
    static constexpr uint32_t kStoredExtraKind = 8;

    RKVectorPenStyle() = default;
    ~RKVectorPenStyle() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void Initialise(RKString& name, const uint32_t& kind, const float* lengths, uint32_t count, const float& offset,
                    uint32_t units) override;
    void SetKind(const uint32_t& kind) override { m_kind = kind; }
    uint32_t GetKind() override { return m_kind; }
    void SetStampItem(RKInterfacePtr<IRKVectorPenItem>& item) override { m_stamp = item.Get(); }
    IRKVectorPenItem* GetStampItem() override { return m_stamp.Get(); }
    void SetStampDivisor(const float& divisor) override { m_stampDivisor = divisor; }
    float GetStampDivisor() override { return m_stampDivisor; }
    void SetNibValue(const float& value) override { m_dashOffset = value; }
    const float& GetNibValue() override { return m_dashOffset; }
    void SetDecorationFlags(const uint32_t& flags) override { m_decorationFlags = flags; }
    uint32_t GetDecorationFlags() override { return m_decorationFlags; }
    void SetDecorationItem(RKInterfacePtr<IRKVectorPenItem>& item) override { m_decoration = item.Get(); }
    IRKVectorPenItem* GetDecorationItem() override { return m_decoration.Get(); }
    float GetDecorationAngle(const float* xs, const float* ys, int32_t index, int32_t pointCount,
                             int32_t mode) override;
    void SetDecorationSize(const float& size) override;
    float GetDecorationSize() override;
    void SetExtraItemKind(const uint32_t& kind) override { m_extraKind = kind; }
    uint32_t GetExtraItemKind() override { return m_extraKind; }
    void SetExtraItem(RKInterfacePtr<IRKVectorPenItem>& item) override { m_extra = item.Get(); }
    IRKVectorPenItem* GetExtraItem() override { return m_extra.Get(); }
    void GetDashes(float** lengths, uint32_t* count) override;
    void SetSimpleDash(const float& length, float offset, uint32_t units) override;
    void SetDashes(const float* lengths, uint32_t count, const float& offset, uint32_t units) override;
    void GetDashPattern(const float** lengths, uint32_t* count, float* offset, const float& width,
                        uint32_t units) override;
    bool IsEqual(IRKVectorPenStyle* other) override;
    void CopyFrom(IRKVectorPenStyle* other) override;
    void Clone(RKInterfacePtr<IRKVectorPenStyle>& out) override;
    void CopyPatternFrom(IRKVectorPenStyle* other) override;
    void CopyStartDecorationFrom(IRKVectorPenStyle* other) override;
    void CopyEndDecorationFrom(IRKVectorPenStyle* other) override;
    bool ReadFile(const char* path) override;
    bool WriteFile(const char* folder) override;
    void ImportPolygonFile(const char* path) override;
    int32_t GetPatternTag() override { return m_patternTag; }
    void SetPatternTag(int32_t tag) override { m_patternTag = tag; }
    int32_t GetStartTag() override { return m_startTag; }
    void SetStartTag(int32_t tag) override { m_startTag = tag; }
    int32_t GetEndTag() override { return m_endTag; }
    void SetEndTag(int32_t tag) override { m_endTag = tag; }
    RKString& GetName() override { return m_name; }
    void SetLegacyFormat(bool on) override { m_legacyFormat = on; }

    // IRKFileBuffer: the legacy-format flag picks the reader; blocks are
    // always written in the current layout.
    int32_t GetSize() override;
    bool Write(RKByteCursor& cursor) override;
    bool Read(RKByteCursor& cursor) override;

    // The style's own operations.
    virtual RKInterfacePtr<IRKVectorPenItem>& GetStampItemReference() { return m_stamp; }
    virtual RKInterfacePtr<IRKVectorPenItem>& GetDecorationItemReference() { return m_decoration; }
    // The legacy writer writes the current layout: the legacy one counts a
    // stamp item that it does not always write.
    virtual int32_t LegacyGetSize() { return CurrentGetSize(); }
    virtual bool LegacyWrite(RKByteCursor& cursor) { return CurrentWrite(cursor); }
    virtual bool LegacyRead(RKByteCursor& cursor);
    virtual int32_t CurrentGetSize();
    virtual bool CurrentWrite(RKByteCursor& cursor);
    virtual bool CurrentRead(RKByteCursor& cursor);

    bool GetLegacyFormat() const { return m_legacyFormat; }
    uint32_t GetFileVersion() const { return m_fileVersion; }
    const RKString& GetFilePath() const { return m_filePath; }
    uint32_t GetDashUnits() const { return m_dashUnits; }
    const float& GetDashOffset() const { return m_dashOffset; }

protected:
    // Builds the polygon of a vector file that ImportPolygonFile adds to the
    // stamp item, through the shared polyline importer.
    virtual bool BuildPolygonFromVectorFile(IRKUnknown* vectorFile, RKInterfacePtr<IRKPolygon>& out);

private:
    // The decoration item made for a copied figure.
    void MakeDecorationLike(IRKVectorPenItem* model);
    bool ReadFileBody(IRKFileRead* file, uint32_t fileSize);

    bool m_legacyFormat = false;
    RKInterfacePtr<IRKVectorPenItem> m_stamp;
    RKInterfacePtr<IRKVectorPenItem> m_decoration;
    RKInterfacePtr<IRKVectorPenItem> m_extra;
    uint32_t m_kind = kRKPenStylePlain;
    uint32_t m_decorationFlags = 0;
    uint32_t m_extraKind = 0;
    RKString m_filePath;
    RKString m_name;
    uint32_t m_fileVersion = kFileVersion;
    uint32_t m_dashUnits = 0;
    int32_t m_patternTag = 0;
    int32_t m_startTag = 0;
    int32_t m_endTag = 0;
    std::vector<float> m_dashes;
    std::vector<float> m_scaled;
    float m_dashOffset = 0.0f;
    float m_stampDivisor = 1.0f;
    uint32_t m_blockSize = 0;
};

IRKUnknown* RKCreateVectorPenStyle(void* argument);
