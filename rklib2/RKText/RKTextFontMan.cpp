#include "rklib2/RKText/RKTextFontMan.h"

#include <cinttypes>
#include <cmath>
#include <new>
#include <string>
#include <type_traits>

#include "draw/IRKDraw.h"
#include "platform/RKSysCodePage.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysFileFind.h"
#include "platform/RKSysFontAlias.h"
#include "platform/RKSysFontConfig.h"
#include "platform/RKSysGdiTypes.h"
#include "rklib2/RKText/IRKReferencedData.h"
#include "rklib2/RKText/IRKTextTransform.h"
#include "rklib2/RKText/IRKTextTransformMan.h"
#include "rklib2/RKText/RKTextFont.h"
#include "rklib2/RKText/RKTextFontFamilyMan.h"
#include "rklib2/RKText/RKWindowDC.h"
#include "rklib2/RKUtil2/RKReferenceClass2.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace RKTextFontManDetail {

template <class T>
RKInterfacePtr<T> Query(IRKUnknown* object, RKREFIID iid)
{
    RKInterfacePtr<T> result;
    if (object)
        object->QueryInterface(iid, result.GetVoidAddressOf());
    return result;
}

// The object a raw "reference added" answer gives, owned.
template <class T>
RKInterfacePtr<T> Own(T* raw)
{
    RKInterfacePtr<T> owned;
    owned.Attach(raw);
    return owned;
}

} // namespace RKTextFontManDetail

using namespace RKTextFontManDetail;

RKTextFontMan::RKTextFontMan(IRKUnknown* drawModule)
{
    if (drawModule)
        drawModule->QueryInterface(IID_IRKDrawText, m_drawText.GetVoidAddressOf());
    if (m_drawText) {
        const double factor = 1.0;
        m_drawText->SetTextFactor(&factor);
    }
    {
        RKWindowDC screen(0);
        if (screen.GetDC()) {
            int dpi = screen.GetDC()->GetDeviceCaps(RKSYS_LOGPIXELSY);
            if (dpi > 0)
                m_screenDpi = float(dpi);
        }
    }
    m_pointScale = m_screenDpi / 72.0f;
    m_loadedCount = 0;
}

RKTextFontMan::~RKTextFontMan()
{
    while (!m_cache.IsEmpty()) {
        IRKTextFont* font = m_cache.RemoveHead();
        font->Unload();
        --m_loadedCount;
        RKTRACE("Unloaded font %s, %d loaded\n", font->GetFullName(), int(m_loadedCount));
        font->Release();
    }
    // The families go now, while the drawing module is still held.
    RKDrawObjectMan::RemoveAll();
}

IRKUnknown* RKTextFontMan::Create(void* argument)
{
    if (!argument) {
        RKTRACE("Need an IRKDrawText to create this object!!\n");
        return nullptr;
    }
    auto* manager = new (std::nothrow) RKTextFontMan(static_cast<IRKUnknown*>(argument));
    if (!manager)
        return nullptr;
    void* unknown = nullptr;
    manager->QueryInterface(IID_IRKUnknown, &unknown);
    manager->Release();
    return static_cast<IRKUnknown*>(unknown);
}

bool RKTextFontMan::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKTextFontMan))
        return Answer(static_cast<IRKTextFontMan*>(this), out);
    return RKDrawObjectMan::QueryInterface(iid, out);
}

// ---- families ----

int16_t RKTextFontMan::Insert(IRKDrawObject* object)
{
    RegisterPendingFonts();
    RKInterfacePtr<IRKTextFont> font = Query<IRKTextFont>(object, IID_IRKTextFont);
    if (!font)
        return -1;
    RKInterfacePtr<IRKDrawObject> family;
    family.Attach(FindFamilyExact(font->GetFamilyName()));
    RKInterfacePtr<IRKTextFontFamilyMan> familyMan = Query<IRKTextFontFamilyMan>(family.Get(), IID_IRKTextFontFamilyMan);
    if (!familyMan) {
        familyMan.Attach(RKTextFontFamilyMan::Create(font->GetFamilyName()));
        RKDrawObjectMan::Insert(static_cast<IRKDrawObject*>(familyMan.Get()));
    }
    familyMan->Add(object);
    return -1;
}

void RKTextFontMan::RemoveAll()
{
    RegisterPendingFonts();
    if (m_drawText)
        m_drawText->ClearFonts();
}

bool RKTextFontMan::Remove(const int16_t& id)
{
    // The list holds families, whose ids are the family counter's and no
    // font slot's of the drawing module: removing a slot under such an id
    // would drop an unrelated font, so only the family goes.
    RegisterPendingFonts();
    return RKDrawObjectMan::Remove(id);
}

void RKTextFontMan::SetDefault(IRKDrawObject* object)
{
    RegisterPendingFonts();
    RKDrawObjectMan::SetDefault(object);
}

IRKDrawObject* RKTextFontMan::SelectCurrent(const int16_t& id)
{
    RegisterPendingFonts();
    return RKDrawObjectMan::SelectCurrent(id);
}

IRKDrawObject* RKTextFontMan::Add(IRKDrawObject* object)
{
    RegisterPendingFonts();
    return RKDrawObjectMan::Add(object);
}

int16_t RKTextFontMan::FindEqual(IRKDrawObject* object)
{
    RegisterPendingFonts();
    return RKDrawObjectMan::FindEqual(object);
}

IRKDrawObject* RKTextFontMan::GetObject(const int16_t& id)
{
    RegisterPendingFonts();
    return RKDrawObjectMan::GetObject(id);
}

IRKDrawObject* RKTextFontMan::GetCurrent()
{
    RegisterPendingFonts();
    return RKDrawObjectMan::GetCurrent();
}

int16_t RKTextFontMan::GetCurrentId()
{
    RegisterPendingFonts();
    return RKDrawObjectMan::GetCurrentId();
}

IRKDrawObject* RKTextFontMan::GetFirst(RKDrawObjectPosition& position)
{
    RegisterPendingFonts();
    return RKDrawObjectMan::GetFirst(position);
}

IRKDrawObject* RKTextFontMan::GetNext(RKDrawObjectPosition& position)
{
    RegisterPendingFonts();
    return RKDrawObjectMan::GetNext(position);
}

IRKDrawObject* RKTextFontMan::FindFamilyExact(const char* name)
{
    RegisterPendingFonts();
    if (!name)
        return nullptr;
    RKDrawObjectPosition position = nullptr;
    for (IRKDrawObject* raw = RKDrawObjectMan::GetFirst(position); raw; raw = RKDrawObjectMan::GetNext(position)) {
        RKInterfacePtr<IRKDrawObject> object = Own(raw);
        RKInterfacePtr<IRKTextFontFamilyMan> family = Query<IRKTextFontFamilyMan>(raw, IID_IRKTextFontFamilyMan);
        if (family && RKSysStrCmpNoCase(family->GetName(), name) == 0)
            return object.Detach();
    }
    return nullptr;
}

IRKDrawObject* RKTextFontMan::FindFamily(const char* name)
{
    if (IRKDrawObject* exact = FindFamilyExact(name))
        return exact;
    // A Windows face the publication names but that is not installed here
    // is found as its stand-in.
    const char* standIn = RKSysFontAlias::FindStandIn(name);
    return standIn ? FindFamilyExact(standIn) : nullptr;
}

RKInterfacePtr<IRKDrawObject> RKTextFontMan::GetDefaultFamily()
{
    RKInterfacePtr<IRKDrawObject> family = Own(FindFamily("Times New Roman"));
    if (!family) {
        RegisterPendingFonts();
        RKDrawObjectPosition position = nullptr;
        family.Attach(RKDrawObjectMan::GetFirst(position));
    }
    return family;
}

RKInterfacePtr<IRKDrawObject> RKTextFontMan::GetSymbolFamily()
{
    RKInterfacePtr<IRKDrawObject> family = Own(FindFamily("Symbol"));
    if (!family)
        family = GetDefaultFamily();
    return family;
}

void RKTextFontMan::TraceFamilies()
{
    RegisterPendingFonts();
    RKDrawObjectPosition position = nullptr;
    for (IRKDrawObject* raw = RKDrawObjectMan::GetFirst(position); raw; raw = RKDrawObjectMan::GetNext(position)) {
        RKInterfacePtr<IRKDrawObject> object = Own(raw);
        RKInterfacePtr<IRKTextFontFamilyMan> family = Query<IRKTextFontFamilyMan>(raw, IID_IRKTextFontFamilyMan);
        auto* counted = dynamic_cast<RKReferenceClass2*>(raw);
        // The walk holds one reference (the count less one is what others
        // hold); the query here holds another.
        int32_t references = counted ? counted->GetReferenceCount() - 2 : 0;
        RKTRACE("Family : 0x%" PRIxPTR ", %02d, %s\n", uintptr_t(raw), int(references),
                family ? family->GetName() : "");
    }
}

// ---- making and adding fonts ----

IRKTextFont* RKTextFontMan::CreateFontFromData(IRKReferencedData* data, int16_t engineFormat, int16_t format)
{
    auto* font = new RKTextFont(m_drawText.Get());
    IRKTextFont* result = nullptr;
    if (font->LoadFromData(data, engineFormat, format))
        font->QueryInterface(IID_IRKTextFont, reinterpret_cast<void**>(&result));
    font->Release();
    return result;
}

IRKTextFont* RKTextFontMan::CreateFontFromFile(const char* path, const int16_t* loadOption, bool deferred)
{
    auto* font = new RKTextFont(m_drawText.Get());
    bool made = deferred ? font->RegisterFile(path, loadOption) : font->LoadFromFile(path, loadOption);
    IRKTextFont* result = nullptr;
    if (made)
        font->QueryInterface(IID_IRKTextFont, reinterpret_cast<void**>(&result));
    font->Release();
    return result;
}

IRKDrawText* RKTextFontMan::GetDrawText()
{
    if (m_drawText)
        m_drawText->AddRef();
    return m_drawText.Get();
}

RKInterfacePtr<IRKTextFont> RKTextFontMan::AddFontFile(const char* path)
{
    const int16_t option = 2;
    RKInterfacePtr<IRKTextFont> font = Own(CreateFontFromFile(path, &option, true));
    if (font)
        Insert(Query<IRKDrawObject>(font.Get(), IID_IRKDrawObject).Get());
    return font;
}

bool RKTextFontMan::AddFontData(IRKReferencedData* data, int16_t engineFormat, int16_t format)
{
    RKInterfacePtr<IRKTextFont> font = Own(CreateFontFromData(data, engineFormat, format));
    if (font) {
        // Loaded at creation: counted like a load of the cache, so that its
        // eviction later balances.
        ++m_loadedCount;
        Insert(Query<IRKDrawObject>(font.Get(), IID_IRKDrawObject).Get());
    }
    return true;
}

int16_t RKTextFontMan::AddFontFolder(const char* folder)
{
    if (!folder || !*folder)
        return 0;
    std::string base = folder;
    RKSysFileFind search;
    RKSysFindData entry;
    if (!search.First((base + "\\*.*").c_str(), entry))
        return 0;
    int32_t count = 0;
    do {
        if (entry.name.empty() || entry.name[0] == '.')
            continue;
        if (AddFontFile((base + "\\" + entry.name).c_str()))
            ++count;
    } while (search.Next(entry));
    return int16_t(count);
}

int16_t RKTextFontMan::AddSystemFonts()
{
    RegisterPendingFonts();
    // No single system font folder here: the files of the layer's font
    // configuration, the same set device-context text uses.
    int32_t count = 0;
    for (const std::string& file : RKSysFontConfig::Get().GetFontFiles()) {
        if (AddFontFile(file.c_str()))
            ++count;
    }
    return int16_t(count);
}

int16_t RKTextFontMan::AddSystemFontsWhenNeeded()
{
    // A file gives a font exactly when its extension names a format the
    // font reads (RKTextFont::RegisterFile), so the count is known unread.
    int32_t count = 0;
    RKInterfacePtr<RKTextFont> probe;
    probe.Attach(new RKTextFont(m_drawText.Get()));
    for (const std::string& file : RKSysFontConfig::Get().GetFontFiles())
        if (probe->FormatFromExtension(file.c_str()) != -1)
            ++count;
    m_systemFontsPending = true;
    return int16_t(count);
}

void RKTextFontMan::RegisterPendingFonts()
{
    if (!m_systemFontsPending)
        return;
    m_systemFontsPending = false;
    AddSystemFonts();
}

// ---- current font, drawing and measuring ----

IRKTextFont* RKTextFontMan::GetCurrentFont()
{
    RegisterPendingFonts();
    RKInterfacePtr<IRKDrawObject> current = Own(RKDrawObjectMan::GetCurrent());
    RKInterfacePtr<IRKTextFontFamilyMan> family = Query<IRKTextFontFamilyMan>(current.Get(), IID_IRKTextFontFamilyMan);
    if (!family)
        return nullptr;
    RKInterfacePtr<IRKDrawObject> fontObject = Own(family->GetCurrent());
    return Query<IRKTextFont>(fontObject.Get(), IID_IRKTextFont).Detach();
}

IRKTextTransform* RKTextFontMan::GetFontTransform(IRKTextFont* font)
{
    RKInterfacePtr<IRKTextFont> held = font;
    if (!held)
        held.Attach(GetCurrentFont());
    if (!held)
        return nullptr;
    RKInterfacePtr<IRKTextTransformMan> transforms = Own(held->GetTransformMan());
    RKInterfacePtr<IRKDrawObjectMan> manager = Query<IRKDrawObjectMan>(transforms.Get(), IID_IRKDrawObjectMan);
    if (!manager)
        return nullptr;
    RKInterfacePtr<IRKDrawObject> current = Own(manager->GetCurrent());
    return Query<IRKTextTransform>(current.Get(), IID_IRKTextTransform).Detach();
}

IRKTextTransform* RKTextFontMan::GetCurrentTransform()
{
    return GetFontTransform(nullptr);
}

// Text drawn and measured under the current transform, narrow or wide:
// nothing without text, a drawing module or a transform.
template <typename Char>
int32_t RKTextFontMan::DrawAt(const int32_t* x, const int32_t* y, const Char* text)
{
    if (!text || !*text || !m_drawText)
        return 0;
    RKInterfacePtr<IRKTextTransform> transform = Own(GetCurrentTransform());
    if (!transform)
        return 0;
    const int32_t extra = transform->GetOutlineExtra();
    const int32_t dx = int32_t(*x + transform->GetDrawOffsetX());
    const int32_t dy = int32_t(*y - transform->GetDrawOffsetY());
    const int16_t attributes = -1;
    if constexpr (std::is_same_v<Char, char>)
        return m_drawText->DrawText(&dx, &dy, &extra, &attributes, text);
    else
        return m_drawText->DrawTextW(&dx, &dy, &extra, &attributes, text);
}

template <typename Char>
int32_t RKTextFontMan::Measure(const Char* text, RKRect& out, int32_t flag)
{
    if (!text || !*text || !m_drawText)
        return 0;
    RKInterfacePtr<IRKTextTransform> transform = Own(GetCurrentTransform());
    if (!transform)
        return 0;
    const int32_t lowByte = flag & 0xFF;
    const int32_t extra = transform->GetOutlineExtra();
    const int16_t attributes = -1;
    int32_t result;
    if constexpr (std::is_same_v<Char, char>)
        result = m_drawText->MeasureText(&lowByte, &extra, &attributes, text, out);
    else
        result = m_drawText->MeasureTextW(&lowByte, &extra, &attributes, text, out);
    out.Offset(int32_t(transform->GetDrawOffsetX()), -int64_t(int32_t(transform->GetDrawOffsetY())));
    return result;
}

int32_t RKTextFontMan::DrawText(const int32_t* x, const int32_t* y, const char* text)
{
    return DrawAt(x, y, text);
}

int32_t RKTextFontMan::DrawTextW(const int32_t* x, const int32_t* y, const char16_t* text)
{
    return DrawAt(x, y, text);
}

int32_t RKTextFontMan::MeasureText(const char* text, RKRect& out, int32_t flag)
{
    return Measure(text, out, flag);
}

int32_t RKTextFontMan::MeasureTextW(const char16_t* text, RKRect& out, int32_t flag)
{
    return Measure(text, out, flag);
}

// ---- the cache of loaded fonts ----

bool RKTextFontMan::EvictOldest()
{
    if (m_cache.IsEmpty())
        return false;
    IRKTextFont* font = m_cache.RemoveHead();
    font->Unload();
    --m_loadedCount;
    RKTRACE("Unloaded font %s, %d loaded\n", font->GetFullName(), int(m_loadedCount));
    font->Release();
    return true;
}

bool RKTextFontMan::AcquireFont(IRKTextFont* font)
{
    if (!font)
        return false;
    if (font->IsLoaded()) {
        RKTRACE("Font cache hit: %s\n", font->GetFullName());
        for (auto position = m_cache.GetTailPosition(); position;) {
            auto here = position;
            if (m_cache.GetPrev(position) == font) {
                m_cache.RemoveAt(here);
                font->Release();
                break;
            }
        }
        return true;
    }
    // A font with neither a file nor data can never load: evicting the
    // cache for it would only unload the fonts that can.
    auto* own = dynamic_cast<RKTextFont*>(font);
    if (own && !own->HoldsData() && !*own->GetPath())
        return false;
    while (true) {
        if (font->Load()) {
            ++m_loadedCount;
            RKTRACE("Loaded font %s, %d loaded\n", font->GetFullName(), int(m_loadedCount));
            return true;
        }
        if (!EvictOldest())
            return false;
    }
}

void RKTextFontMan::ReleaseFont(IRKTextFont* font)
{
    if (!font)
        return;
    if (m_loadedCount >= kCacheThreshold)
        EvictOldest();
    if (font->IsLoaded()) {
        font->AddRef();
        m_cache.AddTail(font);
    }
}
