#pragma once
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/RKUnknown.h"
#include "rklib2/RKVector/IRKPolylineImporter.h"
#include "rklib2/RKVector/IRKTemplateVectorManager.h"

class RKTemplateVectorManager : public RKUnknown, public virtual IRKTemplateVectorManager {
public:
    // A template file's record is read whole; larger ones are skipped.
    static constexpr uint32_t kMaxTemplateBytes = 64u << 20;
    static constexpr int32_t kMaxThumbnailSide = 4096;

    RKTemplateVectorManager();
    ~RKTemplateVectorManager() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    void ScanFolder(const char* path, uint32_t version) override;
    void LoadFromBlock(const uint8_t* block, uint32_t available, RKInterfacePtr<IRKTemplateVector>& out) override;
    void LoadFile(const char* path, RKInterfacePtr<IRKTemplateVector>& out, uint32_t version) override;
    void Reserved(int32_t, int32_t, int32_t) override {}
    void AddTemplate(const RKInterfacePtr<IRKTemplateVector>& vector, int32_t category) override;
    int32_t CountTemplates(int32_t category) override;
    int32_t GetCategoryCount() override { return static_cast<int32_t>(m_categories.size()); }
    void GetCategoryName(int32_t index, RKString& out) override;
    void FindTemplate(RKInterfacePtr<IRKTemplateVector>& out, const char* name) override;
    void GetTemplate(RKInterfacePtr<IRKTemplateVector>& out, int32_t index) override;
    void GetCurrentTemplate(RKInterfacePtr<IRKTemplateVector>& out) override { GetTemplate(out, m_current); }
    void SetCurrentTemplate(int32_t index) override;
    void SetThumbnailSize(int32_t width, int32_t height) override;
    void GetThumbnail(RKInterfacePtr<IRKGfxSurface>& out, int32_t index, bool highlighted) override;
    void SetPalette(const uint32_t* colours, int32_t count) override;
    void SetCentreOnLoad(bool on) override { m_centreOnLoad = on; }
    void RecolourFill(IRKGfxFill* fill) override;
    void SetHighlightColour(uint32_t colour) override { m_highlight = colour; }

    // Thumbnails drawn so far (each cache miss draws one).
    int32_t GetThumbnailsDrawn() const { return m_drawn; }

private:
    void LoadFolder(const RKString& folder, uint32_t version, int32_t category);
    void DrawThumbnail(RKInterfacePtr<IRKGfxSurface>& out, IRKTemplateVector* vector, bool highlighted);

    std::vector<RKInterfacePtr<IRKTemplateVector>> m_templates;
    std::vector<RKInterfacePtr<IRKGfxSurface>> m_thumbnails;
    std::vector<RKInterfacePtr<IRKGfxSurface>> m_highlighted;
    std::vector<RKString> m_categories;
    std::vector<int32_t> m_categoryOf;
    RKInterfacePtr<IRKPolylineImporter> m_importer;
    int32_t m_current = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint32_t> m_palette;
    bool m_centreOnLoad = true;
    uint32_t m_highlight = 0x00FFFFFF;
    int32_t m_drawn = 0;
};

IRKUnknown* RKCreateTemplateVectorManager(void* argument);
