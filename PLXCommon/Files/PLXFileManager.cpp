#include "PLXCommon/Files/PLXFileManager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <unistd.h>

#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXPublicationFileHandle.h"
#include "PLXCommon/Files/PLXTempFileName.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Script/PLXResourceTypeExtension.h"
#include "platform/RKSysCDDisc.h"
#include "platform/RKSysDrive.h"
#include "platform/RKSysFile.h"
#include "platform/RKSysPath.h"
#include "rklib2/RKFile2/RKEmbeddedFile.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKIEInternetFile.h"
#include "rklib2/RKFile2/RKImageFile.h"
#include "rklib2/RKFile2/RKInternetFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKTempDirectory.h"
#include "rklib2/RKUtil2/RKUrlParts.h"

namespace PLXFileManagerParts {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

bool SameTextNoCase(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

} // namespace PLXFileManagerParts

PLXFileManager::PLXFileManager() : m_cache(kBuckets)
{
    uint32_t drives = RKSysGetLogicalDrives();
    for (int bit = 0; bit < 26; ++bit) {
        if (!(drives & (1u << bit)))
            continue;
        char root[3] = {char('A' + bit), ':', 0};
        if (RKSysGetDriveType(root) == RK_DRIVE_CDROM) {
            m_cdDrive = root;
            break;
        }
    }
}

PLXFileManager::~PLXFileManager()
{
    for (auto& bucket : m_cache)
        for (CacheEntry& e : bucket)
            if (!e.path.IsEmpty())
                unlink(e.path.GetText());
    m_cache.clear();
    m_privateFolder.reset();
}

void PLXFileManager::Read(RKFolderFile& file)
{
    PLXFileDataObject::Read(file);
}

bool PLXFileManager::ResolvePath(const PLXResourceIdentifier& identifier, RKString& out)
{
    if (identifier.HasResourceNumber())
        return ExtractResource(identifier, out);
    out = identifier.GetName();
    if (identifier.GetPart() == -2)
        out = m_publicationFolder + identifier.GetName();
    const std::string_view named(out.GetText(), size_t(out.GetLength()));
    RKString local;
    if (!m_localForms.Find(named, local)) {
        local = LocalForm(out.GetText());
        m_localForms.Put(named, local);
    }
    out = std::move(local);
    return true;
}

bool PLXFileManager::Remembered::Find(std::string_view from, RKString& to)
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (size_t i = 0; i < m_count; ++i)
        if (m_entries[i].from == from) {
            to = m_entries[i].to;
            return true;
        }
    return false;
}

void PLXFileManager::Remembered::Put(std::string_view from, const RKString& to)
{
    std::lock_guard<std::mutex> hold(m_lock);
    Entry& e = m_entries[m_next];
    e.from.assign(from);
    e.to = to;
    m_next = (m_next + 1) % kEntries;
    m_count = std::max(m_count, m_next == 0 ? kEntries : m_next);
}

RKString PLXFileManager::LocalForm(const char* text)
{
    // "file:///home/x" names the native absolute path; "file:///C:/x" and
    // "file://C:\x" the drive path.
    if (strncasecmp(text, "file://", 7) == 0) {
        const char* rest = text + 7;
        bool drive = rest[0] == '/' && std::isalpha(static_cast<unsigned char>(rest[1])) &&
                     (rest[2] == ':' || rest[2] == '|');
        if (rest[0] == '/' && rest[1] != '/' && !drive)
            return RKString(rest);
    }
    RKUrlParts u;
    u.Split(text);
    if (u.kind != RK_URL_FILE)
        return RKString(text);
    RKString rebuilt;
    rebuilt.Format("%s%s%s%s", u.drive, u.directory, u.fileName, u.extension);
    return rebuilt;
}

IRKFile* PLXFileManager::OpenFile(const PLXResourceIdentifier& identifier)
{
    RKString path;
    if (!ResolvePath(identifier, path))
        return nullptr;
    // Image files open decoded, so that their readers get a bitmap whatever the format.
    if (identifier.GetType().Is(PLXResourceType::Bitmap)) {
        RKInterfacePtr<IRKFileExternal> image;
        RKApp* app = RKApp::GetCurrent();
        // An application without the file module (a tool, a test) gets the class itself.
        if (!app || !app->CreateInstance(CLSID_RKImageFile, IID_IRKFileExternal, image) || !image)
            image.Attach(static_cast<IRKFileExternal*>(new RKImageFile()));
        image->SetPath(path.GetText());
        IRKFile* file = static_cast<IRKFile*>(image.Get());
        file->AddRef();
        return file;
    }
    // Only plain local files are remembered: the path alone decides that.
    const std::string_view named(path.GetText(), size_t(path.GetLength()));
    RKString decoded;
    if (m_decodedPaths.Find(named, decoded))
        return OpenLocalFile(decoded.GetText());
    RKUrlParts u;
    u.Split(path.GetText());
    if (u.kind != RK_URL_FILE) {
        if (RKInternetFile* known = RKInternetFile::FindByUrl(path.GetText())) {
            IRKFile* file = static_cast<IRKFile*>(known);
            file->AddRef();
            return file;
        }
        return OpenInternetFile(path.GetText());
    }
    if (PLXFileManagerParts::SameTextNoCase(u.extension, ".SCR") ||
        PLXFileManagerParts::SameTextNoCase(u.extension, ".EXE")) {
        RKEmbeddedFile* file = new RKEmbeddedFile();
        file->SetPath(path.GetText());
        return static_cast<IRKFile*>(file);
    }
    decoded = PercentDecode(LocalForm(path.GetText()).GetText());
    m_decodedPaths.Put(named, decoded);
    return OpenLocalFile(decoded.GetText());
}

IRKFile* PLXFileManager::OpenInternetFile(const char* url)
{
    if (RKInternetFile* known = RKInternetFile::FindByUrl(url)) {
        IRKFile* file = static_cast<IRKFile*>(known);
        file->AddRef();
        return file;
    }
    return static_cast<IRKFile*>(new RKIEInternetFile(url, nullptr, nullptr));
}

IRKFile* PLXFileManager::OpenLocalFile(const char* path)
{
    return static_cast<IRKFile*>(new RKWin32File(path));
}

RKString PLXFileManager::PercentDecode(const char* text)
{
    std::string out;
    size_t n = text ? std::strlen(text) : 0;
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == '%' && i + 2 < n) {
            int v = PLXFileManagerParts::HexValue(text[i + 1]) * 16 + PLXFileManagerParts::HexValue(text[i + 2]);
            if (v != 0) {
                out += char(v);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return RKString(out.c_str());
}

bool PLXFileManager::LookupCachedPath(const PLXResourceIdentifier& identifier, RKString& path) const
{
    const auto& bucket = m_cache[identifier.GetHashKey() % kBuckets];
    for (const CacheEntry& e : bucket) {
        if (e.identifier == identifier) {
            path = e.path;
            return true;
        }
    }
    return false;
}

void PLXFileManager::CachePath(const PLXResourceIdentifier& identifier, const char* path)
{
    uint32_t b = identifier.GetHashKey() % kBuckets;
    for (CacheEntry& e : m_cache[b]) {
        if (e.identifier == identifier) {
            e.path = path;
            return;
        }
    }
    CacheEntry e;
    e.identifier = identifier;
    e.path = path;
    e.bucket = b;
    m_cache[b].push_back(std::move(e));
}

const char* PLXFileManager::GetPrivateFolder()
{
    if (!m_privateFolder) {
        const char* parent = PLXTempFileName::GetPlayerFolder();
        if (!parent || !*parent)
            return "";
        m_privateFolder = std::make_unique<RKTempDirectory>("RKL", parent);
    }
    return m_privateFolder->GetPath();
}

bool PLXFileManager::CopyResource(const PLXResourceIdentifier& identifier, const char* target, int descriptor)
{
    // The descriptor is ours from here on, whatever happens.
    RKSysFile out;
    if (descriptor >= 0 && !out.Attach(descriptor, RKFileAccessFromFlags(RK_OPEN_WRITE | RK_OPEN_CREATE),
                                         RKFileShareModeFromFlags(RK_OPEN_WRITE | RK_OPEN_CREATE)))
        close(descriptor);
    int32_t part = identifier.GetPart() < 0 ? 0 : identifier.GetPart();
    PLXPublicationFileHandle hold(part);
    if (!hold.Open(true))
        return false;
    try {
        PLXFile& in = *hold.GetReader();
        uint8_t key[4];
        RKFileBytes::Put32(key, uint32_t(identifier.GetResourceNumber()));
        PLXFolderScope scope(in);
        scope.Open(key, 4, false, false, true);
        bool ok = out.IsOpen() || out.Create(target, RKFileAccessFromFlags(RK_OPEN_WRITE | RK_OPEN_CREATE),
                                             RKFileShareModeFromFlags(RK_OPEN_WRITE | RK_OPEN_CREATE),
                                             RK_CREATE_ALWAYS);
        // A block as large as the reader's window, so it reads straight into
        // it; kept for the next copy.
        if (!m_copyBlock)
            m_copyBlock.reset(new uint8_t[kCopyBlock]);
        while (ok) {
            uint32_t got = 0;
            in.ReadSome(m_copyBlock.get(), kCopyBlock, &got);
            if (got == 0)
                break;
            uint32_t written = 0;
            if (!RKFileWriteWithHandler(out, nullptr, m_copyBlock.get(), got, &written) || written != got)
                ok = false;
        }
        // No sync: the copy is a scratch file of this run; short writes show above.
        if (!out.Close())
            ok = false;
        return ok;
    } catch (...) {
        return false;
    }
}

bool PLXFileManager::ExtractResource(const PLXResourceIdentifier& identifier, RKString& out)
{
    if (LookupCachedPath(identifier, out))
        return true;
    RKString extension = identifier.GetExtension();
    while (!extension.IsEmpty() && extension.GetAt(0) == '.')
        extension = extension.Mid(1);
    if (extension.IsEmpty())
        extension = PLXResourceTypeExtension(int32_t(identifier.GetType().GetCode()));
    PLXTempFileName name(kResourcePrefix, extension.GetText());
    if (!name.IsValid() || !CopyResource(identifier, name.GetPath(), name.TakeDescriptor()))
        return false;
    name.Keep();
    out = name.GetPath();
    CachePath(identifier, out.GetText());
    return true;
}

bool PLXFileManager::ExtractResourceAs(const PLXResourceIdentifier& identifier, RKString& out, const char* name)
{
    if (LookupCachedPath(identifier, out))
        return true;
    std::string target;
    if (!NamedTarget(GetPrivateFolder(), name, target))
        return false;
    if (!CopyResource(identifier, target.c_str())) {
        unlink(target.c_str());
        return false;
    }
    out = target.c_str();
    CachePath(identifier, out.GetText());
    return true;
}

bool PLXFileManager::ExtractResourceInto(const PLXResourceIdentifier& identifier, const char* folder,
                                         const char* name, RKString& out)
{
    if (!folder || !*folder || !name || !*name)
        return false;
    const std::string target = std::string(folder) + "/" + name;
    if (!CopyResource(identifier, target.c_str())) {
        unlink(target.c_str());
        return false;
    }
    out = target.c_str();
    return true;
}

bool PLXFileManager::NamedTarget(const char* folderPath, const char* name, std::string& target)
{
    // Only the last part of the name: "..\\x" or "/etc/x" stays in the folder.
    std::string base = name ? name : "";
    size_t cut = base.find_last_of("/\\");
    if (cut != std::string::npos)
        base = base.substr(cut + 1);
    if (base.size() >= 2 && base[1] == ':')
        base = base.substr(2);
    if (base.empty() || base == "." || base == "..")
        return false;
    base = PLXTempFileName::MakeSafeName(base.c_str()).GetText();
    std::string folder = folderPath ? folderPath : "";
    if (folder.empty())
        return false;
    if (folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    target = folder + base;
    return true;
}

void PLXFileManager::SetPublicationFolder(const char* folder)
{
    m_publicationFolder = folder ? folder : "";
    // A publication named without a folder is in the current one.
    std::string native;
    if (folder && (!*folder || !RKSysResolvePath(folder, native) || native.empty()))
        native = *folder ? folder : ".";
    // Saved against the folder current now; its links are followed only
    // when a disc is first looked for.
    if (!native.empty() && native[0] != '/')
        if (char* current = getcwd(nullptr, 0)) {
            native = std::string(current) + (std::string_view(current) == "/" ? "" : "/") + native;
            std::free(current);
        }
    RKSysSetCDTracksHome(native);
}
