// plxdump: shows what a compiled container (a publication, a state file)
// holds.
//
//   plxdump FILE [--key N]       header, folder table and the tree of entries
//                                of every folder (keys of N bytes, default 4)
//   plxdump FILE -x N/KEY/...    the data block of the folder reached by the
//                                path, to standard output (decompressed)
//
// Keys in a path are four characters or 0x and eight hex digits. A damaged
// file makes it print the file exception's message and exit with status 1.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKCompressedFileStreamRead.h"
#include "rklib2/RKFile2/RKFileBytes.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFileStream.h"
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

// The data block length of a folder's bytes, or -1 when it has none.
int64_t DataBlockLength(const uint8_t* p, uint64_t size)
{
    uint64_t at = 0;
    while (at + 4 <= size) {
        uint32_t word = Get32(p + at);
        uint32_t length = word & RK_ENTRY_LENGTH_MASK;
        at += 4;
        if (at + length > size)
            throw RKFileCorruptFileException("an entry runs past its folder");
        if (word & RK_ENTRY_DATA_BLOCK)
            return length;
        at += length;
    }
    return -1;
}

// Deeper trees are cut short (the stack is finite; no publication nests so deep).
constexpr int kMaxDepth = 256;

// Prints the entries of a folder's bytes, and those of every entry below.
void DumpEntries(const uint8_t* p, uint64_t size, uint32_t keyLength, int depth)
{
    const std::string indent(size_t(2 * depth), ' ');
    uint64_t at = 0;
    while (at < size) {
        if (at + 4 > size)
            throw RKFileCorruptFileException("a folder ends inside an entry word");
        const uint32_t word = Get32(p + at);
        const uint32_t length = word & RK_ENTRY_LENGTH_MASK;
        at += 4;
        if (at + length > size)
            throw RKFileCorruptFileException("an entry runs past its folder");
        if (word & RK_ENTRY_DATA_BLOCK) {
            std::printf("%sentry 0x%08X data block, %u bytes\n", indent.c_str(), word, length);
        } else {
            const uint32_t key = (word & RK_ENTRY_NO_KEY) ? 0 : keyLength;
            if (length < key)
                throw RKFileCorruptFileException("an entry is shorter than its key");
            std::string keyText = "(no key)";
            if (key) {
                std::string text = Printable(p + at, key);
                keyText = "key " + Hex(p + at, key) + (text.empty() ? "" : " \"" + text + "\"");
            }
            const uint8_t* content = p + at + key;
            const uint64_t contentLength = length - key;
            int64_t data = DataBlockLength(content, contentLength);
            std::printf("%sentry 0x%08X %s, %u bytes, data block %s\n", indent.c_str(), word, keyText.c_str(), length,
                        data < 0 ? "none" : (std::to_string(data) + " bytes").c_str());
            if (depth < kMaxDepth)
                DumpEntries(content, contentLength, keyLength, depth + 1);
            else if (contentLength)
                std::printf("%s  ... (nested deeper than %d levels)\n", indent.c_str(), kMaxDepth);
        }
        at += length;
    }
}

// Up to limit bytes of the stream, read in chunks until one comes short: a
// declared length longer than the bytes there costs no more memory than
// those bytes.
Bytes ReadUpTo(RKFileStream& stream, uint32_t limit)
{
    Bytes bytes;
    for (uint32_t got = 0; got < limit;) {
        uint32_t chunk = std::min<uint32_t>(limit - got, 0x100000);
        bytes.resize(size_t(got) + chunk);
        uint32_t n = 0;
        if (!stream.Read(bytes.data() + got, chunk, &n))
            n = 0;
        got += n;
        bytes.resize(got);
        if (n < chunk)
            break;
    }
    return bytes;
}

// The bytes of a top-level folder as they stand in the container (the
// decompressed stream of a compressed container).
Bytes FolderBytes(RKFileStream& main, RKCompiledFile& container, uint32_t number, uint32_t& recordLength)
{
    const uint64_t start = container.GetDataStart() + container.GetTableEntry(number);
    if (start > 0xFFFFFFFFu)
        throw RKFileCorruptFileException("a folder lies beyond 4 GB");
    RKFileStream* slave = new RKFileStreamSlave(&main, uint32_t(start));
    std::unique_ptr<RKFileStream> owned(slave);
    uint8_t head[8];
    uint32_t n = 0;
    if (!slave->Read(head, 8, &n) || n != 8)
        throw RKFileCorruptFileException("a folder record is cut short");
    recordLength = Get32(head);
    if (Get32(head + 4) != number || recordLength < 4)
        throw RKFileCorruptFileException("a folder record does not carry its number");
    const uint32_t content = recordLength - 4;
    if (container.IsCompressed()) {
        RKCompressedFileStreamRead reader(owned.release(), true, content);
        Bytes bytes = ReadUpTo(reader, reader.GetTotalLength());
        // Fewer bytes than T is no damage by itself (writers that count
        // rewrites twice promise more); a block that cannot be read is.
        if (reader.IsDamaged())
            throw RKFileCorruptFileException("a compressed block cannot be read");
        return bytes;
    }
    Bytes bytes = ReadUpTo(*slave, content);
    if (bytes.size() != content)
        throw RKFileCorruptFileException("a folder runs past the end of the file");
    return bytes;
}

// "0x" and eight hex digits, or the characters themselves.
bool ParseKey(const std::string& text, Bytes& key)
{
    key.clear();
    if (text.size() == 10 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        char* end = nullptr;
        unsigned long v = std::strtoul(text.c_str() + 2, &end, 16);
        if (*end)
            return false;
        for (int i = 0; i < 4; ++i)
            key.push_back(uint8_t(v >> (8 * i)));
        return true;
    }
    if (text.empty())
        return false;
    key.assign(text.begin(), text.end());
    return true;
}

int Dump(const char* path, RKCompiledFile& container, IRKFile* file, uint32_t keyLength)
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
        if (i + 1 == count && container.GetDataStart() + container.GetTableEntry(i) >= file->GetSize(0)) {
            std::printf("folder table [%u]: end of folder data\n", i);
            continue;
        }
        uint32_t record = 0;
        Bytes bytes = FolderBytes(main, container, i, record);
        int64_t data = DataBlockLength(bytes.data(), bytes.size());
        std::printf("folder %u: record %u bytes, content %zu bytes%s, data block %s\n", i, record, bytes.size(),
                    container.IsCompressed() ? " (decompressed)" : "",
                    data < 0 ? "none" : (std::to_string(data) + " bytes").c_str());
        DumpEntries(bytes.data(), bytes.size(), keyLength, 1);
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
    uint32_t keyLength = 4;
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
        int result = extract ? Extract(*container.Get(), extract) : Dump(path, *container.Get(), file.Get(), keyLength);
        container->Close();
        return result;
    } catch (const RKFileException& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "plxdump: %s: %s%s%s\n", path, e.GetName(), *e.GetDetail() ? ": " : "", e.GetDetail());
        return 1;
    }
}
