#pragma once
// A font of the text engine. Registered: names read from the file, not in
// the drawing module, a provisional id. Loaded: the drawing module's id and
// the metrics. Each font owns the transform manager of its sizes and styles.
#include <atomic>
#include <cstdint>

#include "rklib2/RKText/IRKTextFont.h"
#include "rklib2/RKUtil2/RKCriticalSection.h"
#include "rklib2/RKUtil2/RKDrawObject.h"
#include "rklib2/RKUtil2/RKList.h"
#include "rklib2/RKUtil2/RKString.h"

class IRKDrawText;
class IRKReferencedData;
class RKTextTransformMan;
struct RKDrawFontRecord;

class RKTextFont : public RKDrawObject, public virtual IRKTextFont {
public:
    enum : int16_t { kFormatDtf = 0, kFormatSfnt = 1, kFormatType1 = 2, kFormatTrueType = 3, kFormatAny = 4 };
    // Provisional ids of registered fonts run from here to 0x7FFF, then wrap.
    static constexpr int16_t kFirstProvisionalId = 0x4000;

    explicit RKTextFont(IRKDrawText* drawText);
    ~RKTextFont() override;
    RKTextFont(const RKTextFont&) = delete;
    RKTextFont& operator=(const RKTextFont&) = delete;

    bool QueryInterface(RKREFIID iid, void** out) override;

    virtual bool LoadFromData(IRKReferencedData* data, int16_t engineFormat, int16_t format);
    virtual bool LoadFromFile(const char* path, const int16_t* loadOption);
    virtual int16_t FormatFromExtension(const char* path);
    virtual bool RegisterFile(const char* path, const int16_t* loadOption);
    virtual void ParseNames(const char* nameText);

    bool IsEqual(IRKDrawObject* other) override;
    IRKDrawObject* Select() override { return this; }

    const char* GetPath() override { return m_path.GetText(); }
    const char* GetFullName() override { return m_fullName.GetText(); }
    const char* GetFamilyName() override { return m_familyName.GetText(); }
    const char* GetStyleName() override { return m_styleName.GetText(); }
    int16_t GetWeightCode() override { return int16_t(m_weightCode & 0xFFFF); }
    int16_t GetAlternateNameCount() override { return m_alternateCount; }
    const char* GetFirstAlternateName(RKTextFontNamePosition* position) override;
    const char* GetNextAlternateName(RKTextFontNamePosition* position) override;
    uint16_t GetDesignValue() override { return m_designValue; }
    uint16_t GetUnitsPerEm() override { return m_unitsPerEm; }
    int16_t GetBoxXMin() override { return m_xMin; }
    int16_t GetBoxYMin() override { return m_yMin; }
    int16_t GetBoxXMax() override { return m_xMax; }
    int16_t GetBoxYMax() override { return m_yMax; }
    int16_t GetEngineValue(int16_t selector) override;
    IRKTextTransformMan* GetTransformMan() override;
    int16_t GetFormat() override { return m_format; }
    int32_t GetEngineProperty() override { return m_engineProperty; }
    int32_t SelectCodePage(int32_t wanted) override;
    bool IsSymbolFont() override { return (m_codePageBits & 0x80000000u) != 0; }
    bool IsSlanted() override { return (m_weightCode & 48) != 0; }
    bool IsLoaded() override { return m_notLoaded == 0; }
    int32_t GetExtraValue(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    bool HasGlyph(int16_t code) override;
    void AddUse() override;
    void ReleaseUse() override;
    bool Load() override;
    void Unload() override;
    int32_t GetUseCount() override { return m_useCount; }
    bool IsResident() override { return IsLoaded(); }

    // The weight and style code of a style name (the code unchanged when no
    // weight word is in it).
    static int32_t ParseWeight(const char* styleName, int32_t code);
    // The code page a font with these code-page bits uses for the wanted one.
    static int32_t SelectCodePageFor(uint32_t bits, int32_t wanted);
    // The next provisional id (atomic across the fonts of the process).
    static int16_t TakeProvisionalId();
    // Tests: the counter's next value.
    static void SetNextProvisionalId(int16_t id);

    IRKDrawText* GetDrawTextPointer() const { return m_drawText; }
    uint32_t GetCodePageBits() const { return m_codePageBits; }
    bool HoldsData() const { return m_data != nullptr; }
    int16_t GetProvisionalId() const { return m_provisionalId; }

private:
    // The name records ReadNameRecords reads, in its order.
    static constexpr int32_t kNameRecordIds[3] = {1, 4, 2};
    // Name records read beforehand with the file's name text: the drawing
    // module's answers and buffers, in kNameRecordIds' order.
    struct ReadNames {
        int32_t results[3];
        uint8_t buffers[3][512];
    };

    // The name records of a TrueType font (file or data) over the fields.
    void ReadNameRecords();
    // The box from the glyphs of 256 codes (from 0xF000 for symbol fonts).
    void GatherBox();
    void ReleaseData();
    void FreeAlternateNames();

    RKString m_path;
    IRKReferencedData* m_data = nullptr;
    const ReadNames* m_readNames = nullptr; // while RegisterFile parses them
    RKString m_fullName;
    RKString m_familyName;
    RKString m_styleName;
    int16_t m_alternateCount = 0;
    RKList<RKString*> m_alternateNames;
    const RKDrawFontRecord* m_record = nullptr;
    uint16_t m_designValue = 0;
    uint16_t m_unitsPerEm = 0;
    int16_t m_xMin = 0, m_yMin = 0, m_xMax = 0, m_yMax = 0;
    int32_t m_weightCode = 4;
    int16_t m_format = -1;
    int32_t m_engineProperty = -1;
    IRKDrawText* m_drawText = nullptr;
    RKTextTransformMan* m_transformMan = nullptr;
    uint8_t m_notLoaded = 1;
    int16_t m_provisionalId = -1;
    int16_t m_loadOption = 0;
    int32_t m_useCount = 0;
    RKCriticalSection m_lock;
    uint32_t m_codePageBits = 0;
    // The engine format a data font was added with, for loading again.
    int16_t m_engineFormat = 0;
};
