// Fuzz target: any bytes read as a folder of keyed entries: searches in the
// order of the keys found (and keys that are not there), the data block,
// seeks, in-place writes and key scans, nested.
#include <cstdint>
#include <memory>
#include <vector>

#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFileFolderRead.h"
#include "rklib2/RKFile2/RKFileStreamSlave.h"
#include "rklib2/RKFile2/tests/TestMemoryFile.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

namespace {

void Walk(RKFileFolderRead& folder, uint32_t keyLength, bool inMemory, int depth)
{
    uint8_t key[16];
    std::vector<std::vector<uint8_t>> keys;
    for (bool more = folder.FindFirstKey(key, keyLength); more && keys.size() < 8; more = folder.FindNextKey(key, keyLength))
        keys.emplace_back(key, key + keyLength);
    keys.push_back(std::vector<uint8_t>(keyLength, 0xEE)); // missing
    if (keys.size() > 2)
        std::swap(keys[0], keys[1]); // out of order
    for (const auto& k : keys) {
        try {
            folder.OpenFolder(k.data(), keyLength, false, inMemory, true);
        } catch (const RKFileNonFatalException&) {
            continue;
        }
        auto* child = static_cast<RKFileFolderRead*>(folder.GetChild());
        uint8_t b[256];
        uint32_t n = 0;
        try {
            child->Read(b, sizeof b, &n);
            child->Seek(0, 0);
            if (n >= 2)
                child->Write(b, 2);
            child->Seek(-1, 2);
            child->Read(b, 4, &n);
        } catch (const RKFileException&) {
        }
        if (depth < 5)
            Walk(*child, keyLength, !inMemory, depth + 1);
        folder.CloseFolder();
    }
    try {
        folder.OpenFolder(nullptr, 0, false, false, true);
        folder.CloseFolder();
    } catch (const RKFileNonFatalException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint32_t keyLength = (data[0] & 3) == 0 ? 4 : (data[0] & 3) == 1 ? 8 : (data[0] & 3) == 2 ? 16 : 2;
    const bool inMemory = data[0] & 4;
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile(std::vector<uint8_t>(data + 1, data + size)));
    RKFileStream main(file.Get());
    try {
        // The size given may be larger than the bytes there, as a damaged parent's may.
        uint32_t folderSize = uint32_t(size - 1) + ((data[0] & 8) ? 1000 : 0);
        RKFileFolderRead folder(new RKFileStreamSlave(&main), folderSize);
        folder.OpenData();
        uint8_t b[64];
        uint32_t n = 0;
        try {
            folder.Read(b, sizeof b, &n);
        } catch (const RKFileException&) {
        }
        Walk(folder, keyLength, inMemory, 0);
    } catch (const RKFileException&) {
    }
    return 0;
}
