// plxdump: shows what a compiled container (a publication, a state file)
// holds, also when it is carried at the end of a host program.
//
//   plxdump FILE [--key N]       header, folder table and the tree of entries
//                                of every folder; each entry's key length is
//                                worked out from what follows it, unless
//                                --key N gives one for all
//   plxdump FILE -x N/KEY/...    the data block of the folder reached by the
//                                path, to standard output (decompressed)
//
// Keys in a path are their characters, or 0x and eight or sixteen hex
// digits (a 4- or 8-byte number). A damaged file makes it print the file
// exception's message and exit with status 1.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKEmbeddedFile.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFileStream.h"
#include "rklib2/RKFile2/RKFileFolderRead.h"
#include "rklib2/RKFile2/RKFileStreamSlave.h"
#include "rklib2/RKFile2/RKFolder.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKGUID.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

namespace {

using Bytes = std::vector<uint8_t>;

using RKFileBytes::Get32;

int Usage()
{
    std::fprintf(stderr, "usage: plxdump FILE [--key N]\n       plxdump FILE -x N/KEY/KEY...\n");
    return 2;
}

std::string Hex(const uint8_t* p, size_t n)
{
    std::string s;
    char b[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", p[i]);
        s += b;
    }
    return s;
}

std::string Printable(const uint8_t* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!std::isprint(p[i]))
            return std::string();
    return std::string(reinterpret_cast<const char*>(p), n);
}

std::string SignatureText(uint32_t signature)
{
    uint8_t b[4] = {uint8_t(signature), uint8_t(signature >> 8), uint8_t(signature >> 16), uint8_t(signature >> 24)};
    std::string text = Printable(b, 4);
    return text.empty() ? Hex(b, 4) : "\"" + text + "\"";
}

using Entry = RKFileFolderRead::Entry;

// Deeper trees are cut short (the stack is finite; no publication nests so deep).
constexpr int kMaxDepth = 256;
// Key lengths the stored objects use: 4-byte tags, 8-byte object codes and
// 16-character text codes.
constexpr uint32_t kKeyLengths[] = {4, 8, 16};
// Named records whose names are no code length ("Action", "Frames",
// "Animation_Path"), tried only when none of the usual lengths fits.
constexpr uint32_t kNameKeyLengths[] = {6, 14};
// The animated text's records under names shorter than a tag: taken first
// when an entry starts with one, as a short entry fits a longer key too.
constexpr const char* kShortNames[] = {"VAD", "CE", "DD"};
// How far a key length is tried out: enough entries to tell, not so far
// that a look ahead costs a long decompression.
constexpr int kProbeEntries = 64;
constexpr uint32_t kProbeSpan = 0x10000;

// Whether length bytes of the folder from offset read as a run of entries:
// each fits, keyed ones hold at least a key, a data block comes last.
bool ReadsAsEntries(RKFileFolderRead& folder, uint32_t offset, uint32_t length)
{
    try {
        std::unique_ptr<RKFileFolderRead> part = folder.OpenPart(offset, length);
        Entry e;
        for (int i = 0; i < kProbeEntries && part->NextEntry(e); ++i) {
            if (e.word & RK_ENTRY_DATA_BLOCK)
                return uint64_t(e.offset) + e.length == length;
            if (!(e.word & RK_ENTRY_NO_KEY) && e.length < kKeyLengths[0])
                return false;
            if (e.offset > kProbeSpan)
                break;
        }
        return true;
    } catch (const RKFileCorruptFileException&) {
        return false;
    }
}

// The key length of a keyed entry: the forced one, or the first whose
// remaining bytes read as entries.
uint32_t KeyLength(RKFileFolderRead& folder, const Entry& e, uint32_t forced)
{
    if (forced) {
        if (e.length < forced)
            throw RKFileCorruptFileException("an entry is shorter than its key");
        return forced;
    }
    for (const char* name : kShortNames) {
        const uint32_t k = uint32_t(std::strlen(name));
        uint8_t head[4] = {};
        if (e.length >= k && folder.ReadAt(e.offset, head, k) == k && std::memcmp(head, name, k) == 0 &&
            ReadsAsEntries(folder, e.offset + k, e.length - k))
            return k;
    }
    for (uint32_t k : kKeyLengths)
        if (e.length >= k && ReadsAsEntries(folder, e.offset + k, e.length - k))
            return k;
    for (uint32_t k : kNameKeyLengths)
        if (e.length >= k && ReadsAsEntries(folder, e.offset + k, e.length - k))
            return k;
    throw RKFileCorruptFileException("no key length fits an entry");
}

std::string DataBlockText(RKFileFolderRead& folder)
{
    folder.OpenData();
    std::string text = folder.HasData() ? std::to_string(folder.GetDataLength()) + " bytes" : "none";
    folder.CloseData();
    return text;
}

// Prints the entries of a folder, and those of every entry below.
void DumpEntries(RKFileFolderRead& folder, uint32_t forcedKey, int depth)
{
    const std::string indent(size_t(2 * depth), ' ');
    Entry e;
    folder.RewindEntries();
    while (folder.NextEntry(e)) {
        if (e.word & RK_ENTRY_DATA_BLOCK) {
            std::printf("%sentry 0x%08X data block, %u bytes\n", indent.c_str(), e.word, e.length);
            continue;
        }
        const uint32_t key = (e.word & RK_ENTRY_NO_KEY) ? 0 : KeyLength(folder, e, forcedKey);
        std::string keyText = "(no key)";
        if (key) {
            uint8_t keyBytes[256];
            if (folder.ReadAt(e.offset, keyBytes, key) != key)
                throw RKFileCorruptFileException("an entry's key cannot be read");
            std::string text = Printable(keyBytes, key);
            keyText = "key " + Hex(keyBytes, key) + (text.empty() ? "" : " \"" + text + "\"");
        }
        std::unique_ptr<RKFileFolderRead> content = folder.OpenPart(e.offset + key, e.length - key);
        std::printf("%sentry 0x%08X %s, %u bytes, data block %s\n", indent.c_str(), e.word, keyText.c_str(), e.length,
                    DataBlockText(*content).c_str());
        if (depth < kMaxDepth)
            DumpEntries(*content, forcedKey, depth + 1);
        else if (content->GetSize())
            std::printf("%s  ... (nested deeper than %d levels)\n", indent.c_str(), kMaxDepth);
    }
}

// "0x" and eight or sixteen hex digits, or the characters themselves.
bool ParseKey(const std::string& text, Bytes& key)
{
    key.clear();
    if ((text.size() == 10 || text.size() == 18) && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        char* end = nullptr;
        unsigned long long v = std::strtoull(text.c_str() + 2, &end, 16);
        if (*end)
            return false;
        for (size_t i = 0; i < (text.size() - 2) / 2; ++i)
            key.push_back(uint8_t(v >> (8 * i)));
        return true;
    }
    if (text.empty() || text.size() > 256)
        return false;
    key.assign(text.begin(), text.end());
    return true;
}

// Whether the file starts with a container format id.
bool StartsWithFormatId(RKInterfacePtr<IRKFile>& file)
{
    uint8_t head[16];
    bool found = false;
    if (file->Open(RK_OPEN_READ)) {
        RKInterfacePtr<IRKFileRead> read;
        if (file.QueryInto(IID_IRKFileRead, read) && read->ReadExact(head, 16)) {
            const RKGUID id = RKGUIDFromBytes(head);
            found = IsEqualGUID(id, RK_CONTAINER_PLAIN) || IsEqualGUID(id, RK_CONTAINER_COMPRESSED);
        }
        file->Close();
    }
    return found;
}

int Dump(const char* path, RKCompiledFile& container, IRKFile* file, uint64_t fileSize, uint32_t keyLength)
{
    uint8_t id[16];
    RKGUIDToBytes(container.IsCompressed() ? RK_CONTAINER_COMPRESSED : RK_CONTAINER_PLAIN, id);
    std::printf("file: %s\n", path);
    std::printf("format: %s (%s)\n", RKGUIDToString(RKGUIDFromBytes(id)).c_str(),
                container.IsCompressed() ? "compressed folders" : "plain folders");
    std::printf("signature: %s\n", SignatureText(container.GetSignature()).c_str());
    std::printf("version: 0x%08X\n", container.GetVersion());
    const uint32_t count = container.GetTableCount();
    std::printf("folder table: %u entries\n", count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t entry = container.GetTableEntry(i);
        if (entry == 0xFFFFFFFFu)
            std::printf("  [%u] absent\n", i);
        else
            std::printf("  [%u] offset 0x%08X\n", i, entry);
    }
    RKFileStream main(file);
    for (uint32_t i = 0; i < count; ++i) {
        if (container.GetTableEntry(i) == 0xFFFFFFFFu)
            continue;
        // The last entry of a committed table is the end of the folder data.
        const uint64_t start = container.GetDataStart() + container.GetTableEntry(i);
        if (i + 1 == count && start >= fileSize) {
            std::printf("folder table [%u]: end of folder data\n", i);
            continue;
        }
        uint8_t head[4];
        uint32_t n = 0;
        RKFileStreamSlave record(&main, uint32_t(std::min<uint64_t>(start, 0xFFFFFFFFu)));
        if (start > 0xFFFFFFFFu || !record.Read(head, 4, &n) || n != 4)
            throw RKFileCorruptFileException("a folder record is cut short");
        uint8_t key[4] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), uint8_t(i >> 24)};
        container.OpenFolder(key, 4, false, false, false);
        auto* folder = dynamic_cast<RKFileFolderRead*>(container.GetOpenFolder());
        if (!folder)
            throw RKFileCorruptFileException("a folder cannot be read");
        std::printf("folder %u: record %u bytes, content %u bytes%s, data block %s\n", i, Get32(head),
                    folder->GetSize(), container.IsCompressed() ? " (decompressed)" : "",
                    DataBlockText(*folder).c_str());
        DumpEntries(*folder, keyLength, 1);
        container.CloseFolder();
    }
    return 0;
}

int Extract(RKCompiledFile& container, const std::string& path)
{
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
        size_t slash = path.find('/', at);
        parts.push_back(path.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
        if (slash == std::string::npos)
            break;
        at = slash + 1;
    }
    char* end = nullptr;
    unsigned long number = std::strtoul(parts[0].c_str(), &end, 0);
    if (parts[0].empty() || *end) {
        std::fprintf(stderr, "plxdump: \"%s\" is not a folder number\n", parts[0].c_str());
        return 2;
    }
    Bytes key(4);
    for (int i = 0; i < 4; ++i)
        key[i] = uint8_t(number >> (8 * i));
    container.OpenFolder(key.data(), 4, false, false, parts.size() == 1);
    for (size_t i = 1; i < parts.size(); ++i) {
        if (!ParseKey(parts[i], key)) {
            std::fprintf(stderr, "plxdump: \"%s\" is not a key\n", parts[i].c_str());
            return 2;
        }
        container.OpenFolder(key.data(), uint32_t(key.size()), false, false, i + 1 == parts.size());
    }
    uint32_t length = 0;
    container.GetDataLength(&length);
    std::vector<uint8_t> buffer(0x10000);
    for (uint32_t done = 0; done < length;) {
        uint32_t chunk = std::min<uint32_t>(length - done, uint32_t(buffer.size()));
        container.Read(buffer.data(), chunk);
        std::fwrite(buffer.data(), 1, chunk, stdout);
        done += chunk;
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const char* path = argv[1];
    uint32_t keyLength = 0; // worked out entry by entry
    const char* extract = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--key") && i + 1 < argc) {
            keyLength = uint32_t(std::strtoul(argv[++i], nullptr, 10));
            if (keyLength == 0 || keyLength > 256)
                return Usage();
        } else if (!std::strcmp(argv[i], "-x") && i + 1 < argc) {
            extract = argv[++i];
        } else {
            return Usage();
        }
    }

    RKInterfacePtr<IRKFile> file;
    file.Attach(static_cast<IRKFile*>(new RKWin32File(path)));
    // A file that is no container may carry one at its end, whatever its
    // extension.
    int64_t carriedSize = -1;
    if (!StartsWithFormatId(file)) {
        auto* host = new RKEmbeddedFile();
        host->SetPath(path);
        RKInterfacePtr<IRKFile> embedded;
        embedded.Attach(static_cast<IRKFile*>(host));
        if (embedded->Open(RK_OPEN_READ)) {
            carriedSize = host->GetDataLength();
            embedded->Close();
            file = embedded;
        }
    }
    // The signature is taken from the file itself: any container opens.
    uint32_t signature = 0;
    if (file->Open(RK_OPEN_READ)) {
        RKInterfacePtr<IRKFileRead> read;
        uint8_t head[20];
        if (file.QueryInto(IID_IRKFileRead, read) && read->ReadExact(head, 20))
            signature = Get32(head + 16);
        file->Close();
    }
    RKInterfacePtr<RKCompiledFile> container;
    container.Attach(new RKCompiledFile(file.Get(), 0, signature));
    try {
        if (!container->Open(false, false)) {
            static const char* why[] = {"", "cannot be opened", "has no container format id", "has no signature",
                                        "has no version word"};
            int32_t error = container->GetOpenError();
            std::fprintf(stderr, "plxdump: %s %s (error %d)\n", path,
                         error >= 1 && error <= 4 ? why[error] : "has a damaged folder table", error);
            return 1;
        }
        int result = extract ? Extract(*container.Get(), extract) : Dump(path, *container.Get(), file.Get(), carriedSize >= 0 ? uint64_t(carriedSize) : file->GetSize(0), keyLength);
        container->Close();
        return result;
    } catch (const RKFileException& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "plxdump: %s: %s%s%s\n", path, e.GetName(), *e.GetDetail() ? ": " : "", e.GetDetail());
        return 1;
    } catch (const std::bad_alloc&) {
        // Only a damaged length asks for more memory than there is.
        std::fflush(stdout);
        std::fprintf(stderr, "plxdump: %s: damaged: it asks for more memory than there is\n", path);
        return 1;
    }
}
