#include "PLXCommon/Resources/PLXIconImage.h"

#include <strings.h>

#include <cstring>

#include "PLXCommon/Resources/PLXImageManager.h"
#include "PLXCommon/Resources/PLXResourceType.h"
#include "platform/RKSysCursor.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysRegistry.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKUtil2/RKHexDigit.h"

const PLXIconImage::SchemeEntry PLXIconImage::kScheme[12] = {
    {32512, "Arrow"},    {32513, "IBeam"},    {32514, "Wait"},   {32515, "Crosshair"},
    {32516, "UpArrow"},  {32642, "SizeNWSE"}, {32643, "SizeNESW"}, {32644, "SizeWE"},
    {32645, "SizeNS"},   {32646, "SizeAll"},  {32648, "No"},     {32650, "AppStarting"},
};

namespace PLXIconImageParts {

uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool Is(const uint8_t* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

} // namespace PLXIconImageParts

PLXIconImage::PLXIconImage(const PLXResourceIdentifier& identifier) : m_identifier(identifier) {}

PLXIconImage::~PLXIconImage()
{
    FreeCursor();
}

bool PLXIconImage::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKGfxIconImageSource))
        return Answer(static_cast<IRKGfxIconImageSource*>(this), out);
    return PLXGfxImage::QueryInterface(iid, out);
}

void PLXIconImage::FreeCursor()
{
    if (m_cursor)
        RKSysDestroyCursor(m_cursor); // shared system cursors stay
    m_cursor = 0;
}

bool PLXIconImage::ParseReference(const char* text, char& marker, uint32_t& number)
{
    if (!text || (text[0] != '%' && text[0] != '*'))
        return false;
    marker = text[0];
    number = 0;
    for (const char* p = text + 1; RKHexDigitValue(*p) >= 0; ++p)
        number = number * 16 + uint32_t(RKHexDigitValue(*p));
    return true;
}

void PLXIconImage::ResolveSystemCursor()
{
    char marker = 0;
    uint32_t number = 0;
    if (!ParseReference(m_identifier.GetName().GetText(), marker, number) || marker != '%')
        return;
    const char* name = nullptr;
    for (const SchemeEntry& e : kScheme)
        if (e.number == number)
            name = e.value;
    if (!name)
        return;
    RKSysHKEY key = 0;
    if (RKSysRegOpenKeyEx(RK_HKEY_CURRENT_USER, "Control Panel\\Cursors", 0, RK_KEY_QUERY_VALUE, &key) !=
        RK_ERROR_SUCCESS)
        return;
    // One byte more than the value may fill, so that it always ends.
    char value[257] = {};
    uint32_t type = 0, size = 256;
    if (RKSysRegQueryValueEx(key, name, &type, value, &size) == RK_ERROR_SUCCESS) {
        value[256] = 0;
        const bool isDefault = strcasecmp(value, "Windows default") == 0;
        if (type == RK_REG_SZ && value[0] && !isDefault) {
            m_identifier.SetFileName(value, -1);
        } else if (type == RK_REG_EXPAND_SZ && value[0] && !isDefault) {
            char expanded[1024] = {};
            RKSysExpandEnvironmentStrings(value, expanded, 1023);
            m_identifier.SetFileName(expanded, -1);
        }
    }
    RKSysRegCloseKey(key);
}

bool PLXIconImage::Load()
{
    ResolveSystemCursor();
    FreeCursor();
    char marker = 0;
    uint32_t number = 0;
    if (ParseReference(m_identifier.GetName().GetText(), marker, number)) {
        m_cursor = marker == '%' ? RKSysLoadCursor(number) : RKSysLoadProgramCursor(number);
        if (m_cursor)
            return true;
    }
    RKString path;
    m_identifier.ResolveName(path);
    if (!path.IsEmpty())
        m_cursor = RKSysLoadCursorFromFile(path.GetText());
    if (!m_cursor)
        return false;
    if (m_identifier.GetType().Is(PLXResourceType::AnimatedCursor))
        ReadAnimation();
    return true;
}

void PLXIconImage::ReadAnimation()
{
    RKString path;
    if (!m_identifier.ResolveName(path) || path.IsEmpty())
        return;
    RKWin32File file(path.GetText());
    if (!file.Open(RK_OPEN_READ))
        return;
    const uint32_t size = file.GetSize();
    std::vector<uint8_t> bytes(size);
    uint32_t got = 0;
    if (size && file.Read(bytes.data(), size, &got) && got == size)
        ParseAnimatedCursor(bytes.data(), size);
    file.Close();
}

bool PLXIconImage::ParseAnimatedCursor(const uint8_t* data, size_t size)
{
    using namespace PLXIconImageParts;
    if (!data || size <= 11)
        return false;
    // The RIFF chunk of form "ACON"; chunks before it are skipped whole.
    size_t at = 0;
    uint64_t riffEnd = 0;
    for (;;) {
        if (uint64_t(at) + 12 > size)
            return false;
        const uint64_t payload = U32(data + at + 4);
        if (Is(data + at, "RIFF") && Is(data + at + 8, "ACON")) {
            if (uint64_t(at) + 8 + payload > size)
                return false;
            riffEnd = at + 8 + payload;
            break;
        }
        at = size_t(uint64_t(at) + 8 + payload);
    }
    // "anih" among the form's chunks.
    at += 12;
    const uint8_t* anih = nullptr;
    while (uint64_t(at) + 8 <= riffEnd) {
        const uint64_t payload = U32(data + at + 4);
        if (uint64_t(at) + 8 + payload > riffEnd)
            return false;
        if (Is(data + at, "anih")) {
            if (payload < 36)
                return false;
            anih = data + at + 8;
            at = size_t(at + 8 + payload);
            break;
        }
        at = size_t(at + 8 + payload);
    }
    if (!anih)
        return false;
    const uint32_t steps = U32(anih + 8), rate = U32(anih + 28);
    // Every step takes a word of the file at least.
    if (steps > size / 4)
        return false;
    m_stepCount = int32_t(steps);
    m_stepRates.assign(steps, rate);
    m_stepSequence.resize(steps);
    for (uint32_t i = 0; i < steps; ++i)
        m_stepSequence[i] = i;
    while (uint64_t(at) + 8 <= riffEnd) {
        const uint64_t payload = U32(data + at + 4);
        if (uint64_t(at) + 8 + payload > riffEnd)
            break;
        std::vector<uint32_t>* target = Is(data + at, "rate") ? &m_stepRates : Is(data + at, "seq ") ? &m_stepSequence : nullptr;
        if (target) {
            const uint64_t n = std::min<uint64_t>(payload / 4, steps);
            for (uint64_t i = 0; i < n; ++i)
                (*target)[size_t(i)] = U32(data + at + 8 + 4 * i);
        }
        at = size_t(at + 8 + payload);
    }
    return true;
}

void PLXIconImage::CreateDrawable(RKInterfacePtr<IRKGfxImage>& out)
{
    out.Release();
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKGfxIconImage> drawable;
    if (!app || !app->CreateInstance(CLSID_RKGfxIconImage, IID_IRKGfxIconImage, drawable) || !drawable)
        return;
    drawable->QueryInterface(IID_IRKGfxImage, out.GetVoidAddressOf());
    if (out)
        AttachDrawable(out.Get());
}

void PLXIconImage::AttachDrawable(IRKGfxImage* drawable)
{
    if (!m_cursor)
        Load();
    if (!m_cursor || !drawable)
        return;
    RKInterfacePtr<IRKGfxIconImage> icon;
    if (!drawable->QueryInterface(IID_IRKGfxIconImage, icon.GetVoidAddressOf()) || !icon)
        return;
    icon->SetSource(static_cast<IRKGfxIconImageSource*>(this));
    icon->SetFrames(m_stepCount, m_stepRates.empty() ? nullptr : m_stepRates.data(),
                    m_stepSequence.empty() ? nullptr : m_stepSequence.data());
}

void PLXIconImage::Reload()
{
    FreeCursor();
}

PLXGfxImage* PLXIconImage::Create(const PLXImageKindArguments& arguments)
{
    return arguments.key ? new PLXIconImage(arguments.key->identifier) : nullptr;
}
