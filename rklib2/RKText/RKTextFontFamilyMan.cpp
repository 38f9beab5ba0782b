#include "rklib2/RKText/RKTextFontFamilyMan.h"

#include <atomic>

#include "platform/RKSysCodePage.h"
#include "rklib2/RKText/IRKTextFont.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

namespace RKTextFontFamilyManDetail {

// Family ids count from 0; past 0x7FFF they start again at 0 rather than
// running into -1 (no id).
std::atomic<int16_t> g_nextFamilyId{0};

int16_t TakeFamilyId()
{
    int16_t id = g_nextFamilyId.load();
    int16_t next;
    do {
        next = id >= 0x7FFF || id < 0 ? 0 : int16_t(id + 1);
    } while (!g_nextFamilyId.compare_exchange_weak(id, next));
    return id < 0 ? 0 : id;
}

RKInterfacePtr<IRKTextFont> AsFont(IRKDrawObject* object)
{
    RKInterfacePtr<IRKTextFont> font;
    if (object)
        object->QueryInterface(IID_IRKTextFont, font.GetVoidAddressOf());
    return font;
}

} // namespace RKTextFontFamilyManDetail

using namespace RKTextFontFamilyManDetail;

RKTextFontFamilyMan::RKTextFontFamilyMan(const char* name) : m_name(name ? name : ""), m_id(TakeFamilyId()) {}

IRKTextFontFamilyMan* RKTextFontFamilyMan::Create(const char* name)
{
    auto* family = new RKTextFontFamilyMan(name);
    return static_cast<IRKTextFontFamilyMan*>(family);
}

bool RKTextFontFamilyMan::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKTextFontFamilyMan))
        return Answer(static_cast<IRKTextFontFamilyMan*>(this), out);
    if (IsEqualGUID(iid, IID_IRKDrawObject))
        return Answer(static_cast<IRKDrawObject*>(this), out);
    return RKDrawObjectMan::QueryInterface(iid, out);
}

int16_t RKTextFontFamilyMan::Insert(IRKDrawObject* object)
{
    if (!AsFont(object))
        return -1;
    return RKDrawObjectMan::Insert(object);
}

bool RKTextFontFamilyMan::IsEqual(IRKDrawObject* other)
{
    if (!other)
        return false;
    RKInterfacePtr<IRKTextFontFamilyMan> family;
    if (other->QueryInterface(IID_IRKTextFontFamilyMan, family.GetVoidAddressOf()) && family)
        return m_name == RKString(family->GetName());
    RKInterfacePtr<IRKTextFont> font = AsFont(other);
    if (!font)
        return false;
    RKDrawObjectPosition position = nullptr;
    RKInterfacePtr<IRKDrawObject> first;
    first.Attach(RKDrawObjectMan::GetFirst(position));
    RKInterfacePtr<IRKTextFont> mine = AsFont(first.Get());
    return mine && RKSysStrCmpNoCase(mine->GetFamilyName(), font->GetFamilyName()) == 0;
}

int16_t RKTextFontFamilyMan::SelectBestFont(int32_t* code, bool exactOnly)
{
    const int32_t wanted = *code;
    int32_t best = 100;
    int16_t chosenId = -1;
    int32_t chosenCode = 0;
    RKDrawObjectPosition position = nullptr;
    for (IRKDrawObject* raw = RKDrawObjectMan::GetFirst(position); raw; raw = RKDrawObjectMan::GetNext(position)) {
        RKInterfacePtr<IRKDrawObject> object;
        object.Attach(raw);
        RKInterfacePtr<IRKTextFont> font = AsFont(raw);
        if (!font)
            continue;
        int32_t c = font->GetWeightCode();
        if (c == wanted) {
            SetDefault(raw);
            chosenId = raw->GetId();
            chosenCode = c;
            break;
        }
        if (exactOnly)
            continue;
        int32_t d = (wanted - (wanted & 48)) - (c - (c & 48));
        if (d < 0)
            d = -d;
        bool sameSlant = ((wanted & 48) != 0) == ((c & 48) != 0);
        if (d < best || (d == best && sameSlant)) {
            SetDefault(raw);
            chosenId = raw->GetId();
            chosenCode = c;
            best = d < best ? d : best;
        }
    }
    *code = chosenCode;
    return chosenId;
}
