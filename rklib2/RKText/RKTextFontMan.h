#pragma once
// The font manager: the families of the thread's fonts, font files and
// memory fonts registered, a cache of loaded fonts nobody uses (evicted
// from 50 loaded on), and text drawn and measured with the current family's
// current font. A per-thread singleton; it takes no lock of its own.
#include <cstdint>

#include "rklib2/RKText/IRKTextFontMan.h"
#include "rklib2/RKUtil2/RKDrawObjectMan.h"
#include "rklib2/RKUtil2/RKList.h"

class RKTextFontMan : public RKDrawObjectMan, public virtual IRKTextFontMan {
public:
    static constexpr int32_t kCacheThreshold = 50;

    // The drawing module (anything answering IRKDrawText).
    explicit RKTextFontMan(IRKUnknown* drawModule);
    ~RKTextFontMan() override;

    // The class table's creator: null, with a trace, without a drawing module.
    static IRKUnknown* Create(void* argument);

    bool QueryInterface(RKREFIID iid, void** out) override;

    // Files fonts into families; the manager's own list holds families only.
    int16_t Insert(IRKDrawObject* object) override;
    // Only empties the drawing module's fonts; the families stay.
    void RemoveAll() override;
    // The drawing module's font slot of the id goes too.
    bool Remove(const int16_t& id) override;
    void SetDefault(IRKDrawObject* object) override;

    // The list's operations see the system fonts a deferred registration
    // still owes (below) as if they had been registered at once.
    IRKDrawObject* SelectCurrent(const int16_t& id) override;
    IRKDrawObject* Add(IRKDrawObject* object) override;
    int16_t FindEqual(IRKDrawObject* object) override;
    IRKDrawObject* GetObject(const int16_t& id) override;
    IRKDrawObject* GetCurrent() override;
    int16_t GetCurrentId() override;
    IRKDrawObject* GetFirst(RKDrawObjectPosition& position) override;
    IRKDrawObject* GetNext(RKDrawObjectPosition& position) override;

    IRKTextFont* CreateFontFromData(IRKReferencedData* data, int16_t engineFormat, int16_t format) override;
    IRKTextFont* CreateFontFromFile(const char* path, const int16_t* loadOption, bool deferred) override;
    IRKDrawText* GetDrawText() override;
    int16_t AddSystemFonts() override;
    int16_t AddFontFolder(const char* folder) override;
    RKInterfacePtr<IRKTextFont> AddFontFile(const char* path) override;
    bool AddFontData(IRKReferencedData* data, int16_t engineFormat, int16_t format) override;
    int32_t DrawText(const int32_t* x, const int32_t* y, const char* text) override;
    int32_t DrawTextW(const int32_t* x, const int32_t* y, const char16_t* text) override;
    float GetScreenDpi() override { return m_screenDpi; }
    float PointsToPixels(const float* points) override { return *points * m_pointScale; }
    float PixelsToPoints(const float* pixels) override { return *pixels / m_pointScale; }
    IRKTextFont* GetCurrentFont() override;
    IRKTextTransform* GetFontTransform(IRKTextFont* font) override;
    int32_t MeasureTextW(const char16_t* text, RKRect& out, int32_t flag) override;
    int32_t MeasureText(const char* text, RKRect& out, int32_t flag) override;
    IRKDrawObject* FindFamily(const char* name) override;
    RKInterfacePtr<IRKDrawObject> GetDefaultFamily() override;
    RKInterfacePtr<IRKDrawObject> GetSymbolFamily() override;
    void TraceFamilies() override;
    bool AcquireFont(IRKTextFont* font) override;
    void ReleaseFont(IRKTextFont* font) override;
    void ClearDrawTextFonts() override { RemoveAll(); }

    // AddSystemFonts, made when the manager's families or fonts are first
    // consulted (a start-up that never draws text reads no font file). The
    // count is the one AddSystemFonts would give. The base's GetCount counts
    // only what has been registered so far.
    int16_t AddSystemFontsWhenNeeded();
    // The same, for a caller that needs no count: the configuration's files
    // are not listed until then either.
    void AddSystemFontsLater() { m_systemFontsPending = true; }
    bool HasPendingSystemFonts() const { return m_systemFontsPending; }

    // Unloads the oldest cached font; false when the cache is empty.
    bool EvictOldest();
    int32_t GetLoadedCount() const { return m_loadedCount; }
    int32_t GetCacheCount() const { return m_cache.GetCount(); }

private:
    // Drawing and measuring, narrow or wide, under the current transform.
    template <typename Char>
    int32_t DrawAt(const int32_t* x, const int32_t* y, const Char* text);
    template <typename Char>
    int32_t Measure(const Char* text, RKRect& out, int32_t flag);
    // The family whose name equals the name (ASCII case ignored), reference added.
    IRKDrawObject* FindFamilyExact(const char* name);
    // The current family's current font's current transform (any may be null).
    IRKTextTransform* GetCurrentTransform();
    // Registers the system fonts a deferred registration owes, once.
    void RegisterPendingFonts();

    RKInterfacePtr<IRKDrawText> m_drawText;
    float m_screenDpi = 96.0f;
    float m_pointScale = 96.0f / 72.0f;
    int32_t m_loadedCount = 0;
    RKList<IRKTextFont*> m_cache; // oldest first, one reference each
    bool m_systemFontsPending = false;
};
