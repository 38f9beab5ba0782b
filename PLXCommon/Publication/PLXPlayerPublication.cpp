#include "PLXCommon/Publication/PLXPlayerPublication.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXRecordBytes.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "rklib2/RKText/IRKTextKern.h"
#include "rklib2/RKText/RKRichTextResolution.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

int32_t PLXDefaultTextCodePage = 0;

namespace PLXPlayerPublicationImpl {

using F = PLXFieldReader;

// SHA-1 of a byte string (for the name-based GUID).
std::array<uint8_t, 20> Sha1(const std::vector<uint8_t>& message)
{
    uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    std::vector<uint8_t> m = message;
    const uint64_t bits = uint64_t(message.size()) * 8;
    m.push_back(0x80);
    while (m.size() % 64 != 56)
        m.push_back(0);
    for (int i = 7; i >= 0; --i)
        m.push_back(uint8_t(bits >> (8 * i)));
    auto rotl = [](uint32_t v, int n) { return (v << n) | (v >> (32 - n)); };
    for (size_t chunk = 0; chunk < m.size(); chunk += 64) {
        uint32_t w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(m[chunk + 4 * i]) << 24 | uint32_t(m[chunk + 4 * i + 1]) << 16 |
                   uint32_t(m[chunk + 4 * i + 2]) << 8 | uint32_t(m[chunk + 4 * i + 3]);
        for (int i = 16; i < 80; ++i)
            w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            uint32_t f, k;
            if (i < 20) {
                f = (b & c) | (~b & d);
                k = 0x5A827999u;
            } else if (i < 40) {
                f = b ^ c ^ d;
                k = 0x6ED9EBA1u;
            } else if (i < 60) {
                f = (b & c) | (b & d) | (c & d);
                k = 0x8F1BBCDCu;
            } else {
                f = b ^ c ^ d;
                k = 0xCA62C1D6u;
            }
            uint32_t t = rotl(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = rotl(b, 30);
            b = a;
            a = t;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    std::array<uint8_t, 20> out{};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            out[size_t(4 * i + j)] = uint8_t(h[i] >> (24 - 8 * j));
    return out;
}

// The publications' own name space (RFC 4122 form).
constexpr uint8_t kNameSpace[16] = {0x5c, 0x8e, 0x1f, 0x3a, 0x27, 0x41, 0x4b, 0x6d,
                                    0x9a, 0x02, 0x6e, 0x35, 0xd1, 0x7c, 0x48, 0xb9};

// The last component of a path, either separator, in ASCII lower case (the
// same publication opened by another letter case finds its data again).
std::string BaseName(const std::string& path)
{
    size_t at = path.find_last_of("\\/");
    std::string name = at == std::string::npos ? path : path.substr(at + 1);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return name;
}

} // namespace PLXPlayerPublicationImpl

PLXPlayerPublication::PLXPlayerPublication() : PLXPublication(PLXObjectCode(0, 1, 0))
{
    GetPropertySets().CreateDefaultSet();
}

PLXPlayerPublication::~PLXPlayerPublication() = default;

PLXPublicationProperties* PLXPlayerPublication::GetPublicationPropertiesOfContainer()
{
    return dynamic_cast<PLXPublicationProperties*>(PLXRecursiveObjectContainer::GetProperties());
}

PLXPublicationProperties* PLXPlayerPublication::GetPublicationProperties()
{
    return dynamic_cast<PLXPublicationProperties*>(static_cast<PLXPropertiedObject*>(this)->GetProperties());
}

PLXObjectProperties* PLXPlayerPublication::CreateProperties()
{
    return new PLXPublicationProperties;
}

void PLXPlayerPublication::MakeNameGuid(const std::string& fileName, const char* title, uint8_t guid[16])
{
    using namespace PLXPlayerPublicationImpl;
    std::vector<uint8_t> message(kNameSpace, kNameSpace + 16);
    const std::string name = BaseName(fileName);
    message.insert(message.end(), name.begin(), name.end());
    message.push_back(0);
    if (title)
        message.insert(message.end(), title, title + std::strlen(title));
    std::array<uint8_t, 20> hash = Sha1(message);
    uint8_t u[16];
    std::memcpy(u, hash.data(), 16);
    u[6] = uint8_t((u[6] & 0x0F) | 0x50); // version 5
    u[8] = uint8_t((u[8] & 0x3F) | 0x80); // RFC variant
    // Stored as the GUID structure: the first three fields little-endian.
    const uint8_t order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; ++i)
        guid[i] = u[order[i]];
}

void PLXPlayerPublication::Read(RKFolderFile& file)
{
    using PLXPlayerPublicationImpl::F;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4, false, true, true);
    ReadSearchDictionary(file);
    ReadBrowserFlag(file);
    GetPropertySets().Read(file);
    PLXPublicationProperties* props = GetPublicationProperties();
    if (props) {
        SetName(props->title.GetText());
        PLXDefaultTextCodePage = int32_t(props->codePage);
    }
    RKRichTextResolutionY = F::Or<int32_t>([&] { return F::I32(file); }, -1);
    RKRichTextResolutionX = F::Or<int32_t>([&] { return F::I32(file); }, -1);
    m_trailing = F::Or<uint8_t>([&] { return F::U8(file); }, 0xFF);
    ReadGuid(file);
    ReadSettings(file);
    if (file.GetVersion() > kSeedVersion)
        ReadSeed(file);
    if (file.GetVersion() > kKerningVersion)
        ReadKerning(file);
    ReadChildren(file);
}

void PLXPlayerPublication::ReadSearchDictionary(RKFolderFile& file)
{
    using PLXPlayerPublicationImpl::F;
    try {
        PLXFolderScope scope(file);
        if (!scope.TryOpen("SRCH", 4, true, true))
            return;
        const uint32_t length = F::Or<uint32_t>([&] { return F::U32(file); }, 0);
        if (length == 0)
            return;
        // A length beyond the record is damage: the dictionary is missing.
        if (length > 0x7FFFFFFFu || !PLXRecordBytes::CanHold(file, length, 1))
            return;
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[length]);
        file.Read(buffer.get(), length);
        if (PLXPlayer* player = PLXPlayer::GetCurrentPlayer())
            player->SetSearchDictionary(buffer.release(), int32_t(length));
    } catch (const RKFileFolderNotFoundException&) {
    }
}

void PLXPlayerPublication::ReadBrowserFlag(RKFolderFile& file)
{
    using PLXPlayerPublicationImpl::F;
    try {
        PLXFolderScope scope(file);
        if (!scope.TryOpen("BRWS", 4, true, true))
            return;
        const uint8_t flag = F::Or<uint8_t>([&] { return F::U8(file); }, 0);
        if (flag)
            if (PLXPlayer* player = PLXPlayer::GetCurrentPlayer())
                player->SetBrowserFlag(1);
    } catch (const RKFileFolderNotFoundException&) {
    }
}

void PLXPlayerPublication::ReadGuid(RKFolderFile& file)
{
    uint8_t guid[16];
    bool read = false;
    try {
        PLXFolderScope scope(file);
        scope.Open("GUID", 4, false, true, true);
        file.Read(guid, 16);
        read = true;
    } catch (RKException* e) {
        delete e;
    } catch (...) {
    }
    m_storedGuid = read;
    if (!read) {
        // Made from the name, not at random, so the reader's data kept
        // under the GUID is found again on the next run.
        std::string path = GetPath().GetText();
        if (path.empty())
            if (PLXApp* app = PLXApp::GetCurrent())
                if (PLXCompiledFilePool* pool = app->GetCompiledFile())
                    path = pool->GetPartName(0).GetText();
        PLXPublicationProperties* props = GetPublicationProperties();
        MakeNameGuid(path, props ? props->title.GetText() : "", guid);
    }
    SetGuid(guid);
}

void PLXPlayerPublication::ReadSettings(RKFolderFile& file)
{
    using PLXPlayerPublicationImpl::F;
    try {
        PLXFolderScope scope(file);
        if (!scope.TryOpen("FSRC", 4, true, true))
            return;
        m_flag1 = F::Or<uint8_t>([&] { return F::U8(file); }, 1);
        m_flag2 = F::Or<uint8_t>([&] { return F::U8(file); }, 0);
        if (m_flag2)
            PLXString::Read(file, m_text2);
        m_flag3 = F::Or<uint8_t>([&] { return F::U8(file); }, 0);
        if (m_flag3)
            PLXString::Read(file, m_text3);
    } catch (const RKFileNonFatalException&) {
        // The fields after the failure keep their values.
    }
}

void PLXPlayerPublication::ReadSeed(RKFolderFile& file)
{
    using PLXPlayerPublicationImpl::F;
    try {
        PLXFolderScope scope(file);
        if (!scope.TryOpen("SEED", 4, true, true))
            return;
        m_seed = F::U32(file);
    } catch (RKException* e) {
        delete e;
    } catch (...) {
    }
}

void PLXPlayerPublication::ReadKerning(RKFolderFile& file)
{
    using PLXPlayerPublicationImpl::F;
    try {
        PLXFolderScope scope(file);
        if (!scope.TryOpen("KERN", 4, true, true))
            return;
        RKInterfacePtr<IRKTextKern> kern;
        RKApp* app = RKApp::GetCurrent();
        if (!app || !app->GetSingleton(CLSID_RKTextKern, IID_IRKTextKern, kern, nullptr, true) || !kern)
            return;
        // The first missing count or name ends the record: a damaged count
        // costs no more than the bytes the record holds.
        uint32_t fonts = 0;
        try {
            fonts = F::U32(file);
        } catch (const RKFileNonFatalException&) {
            return;
        }
        for (uint32_t f = 0; f < fonts; ++f) {
            PLXString name;
            uint32_t pairs = 0;
            try {
                uint8_t probe[4];
                file.Read(probe, 4); // the name's length must be there
                const uint32_t length = uint32_t(probe[0]) | uint32_t(probe[1]) << 8 | uint32_t(probe[2]) << 16 |
                                        uint32_t(probe[3]) << 24;
                if (!PLXRecordBytes::CanHold(file, length, 1))
                    return;
                std::vector<char> bytes(length);
                if (length)
                    file.Read(bytes.data(), length);
                const void* zero = length ? std::memchr(bytes.data(), 0, length) : nullptr;
                name.SetBuffer(bytes.data(),
                               zero ? int32_t(static_cast<const char*>(zero) - bytes.data()) : int32_t(length));
                pairs = F::U32(file);
            } catch (const RKFileNonFatalException&) {
                return;
            }
            for (uint32_t p = 0; p < pairs; ++p) {
                uint32_t key = 0;
                try {
                    key = F::U32(file);
                } catch (const RKFileNonFatalException&) {
                    return;
                }
                const int32_t value = F::Or<int32_t>([&] { return F::I32(file); }, kMissingKernValue);
                kern->SetPair(name.GetText(), int32_t(key), value);
            }
        }
    } catch (const RKFileFolderNotFoundException&) {
    }
}
