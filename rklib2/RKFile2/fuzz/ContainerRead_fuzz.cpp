// Fuzz target: any bytes opened as a compiled container and walked through
// every folder, entry and data block, plain or compressed.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKCompressedFileStreamRead.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFileFolderRead.h"
#include "rklib2/RKFile2/tests/TestMemoryFile.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

namespace {

// Every entry of a folder whatever its key, as tools walk them, a few levels
// down with a key length guessed from the depth.
void WalkEntries(RKFileFolderRead& folder, int depth, int& budget)
{
    RKFileFolderRead::Entry e;
    for (folder.RewindEntries(); budget-- > 0 && folder.NextEntry(e);) {
        uint8_t bytes[16];
        folder.ReadAt(e.offset, bytes, sizeof bytes);
        const uint32_t key = (e.word & (RK_ENTRY_NO_KEY | RK_ENTRY_DATA_BLOCK)) ? 0 : (depth % 2 ? 8 : 4);
        if (depth < 4 && !(e.word & RK_ENTRY_DATA_BLOCK) && e.length >= key) {
            std::unique_ptr<RKFileFolderRead> part = folder.OpenPart(e.offset + key, e.length - key);
            part->OpenData();
            WalkEntries(*part, depth + 1, budget);
        }
    }
}

void Walk(RKCompiledFile& c, int depth, int& budget)
{
    uint8_t key[8];
    std::vector<std::vector<uint8_t>> keys;
    const uint32_t keyLength = depth == 0 ? 4 : (depth % 2 ? 4 : 8);
    for (bool more = c.FindFirstKey(key, keyLength); more && keys.size() < 16; more = c.FindNextKey(key, keyLength))
        keys.emplace_back(key, key + keyLength);
    for (size_t i = 0; i < keys.size() && budget-- > 0; ++i) {
        try {
            c.OpenFolder(keys[i].data(), keyLength, false, (depth + i) % 3 == 1, true);
        } catch (const RKFileNonFatalException&) {
            continue;
        }
        if (depth == 0) {
            if (auto* folder = dynamic_cast<RKFileFolderRead*>(c.GetOpenFolder())) {
                int entries = 300;
                try {
                    WalkEntries(*folder, 1, entries);
                } catch (const RKFileException&) {
                }
            }
        }
        uint8_t data[512];
        uint32_t n = 0, length = 0, total = 0;
        c.GetDataLength(&length);
        c.GetUncompressedLength(&total);
        try {
            c.ReadSome(data, sizeof data, &n);
            c.Seek(int32_t(length / 2), 0);
            c.ReadSome(data, 16, &n);
            c.Seek(-1, 2);
            c.Tell();
        } catch (const RKFileException&) {
        }
        if (depth < 6)
            Walk(c, depth + 1, budget);
        c.CloseFolder();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RKCompressedFileStreamRead::SetBlockLimit(1 << 20);
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile(std::vector<uint8_t>(data, data + size)));
    uint32_t signature = 0;
    if (size >= 20)
        std::memcpy(&signature, data + 16, 4);
    RKInterfacePtr<RKCompiledFile> c;
    c.Attach(new RKCompiledFile(file.Get(), 0, signature));
    if (!c->Open(false, false))
        return 0;
    int budget = 200;
    try {
        Walk(*c.Get(), 0, budget);
        // Numbers the key scan does not offer are tried too.
        for (uint32_t number = 0; number < 4; ++number) {
            try {
                c->OpenFolder(&number, 4, false, number == 2, true);
                uint8_t b[64];
                uint32_t n = 0;
                c->ReadSome(b, sizeof b, &n);
                c->CloseFolder();
            } catch (const RKFileNonFatalException&) {
            }
        }
        c->GetFolderEnd(0);
        c->IsFolderAvailable(1);
    } catch (const RKFileException&) {
    }
    c->Close();
    return 0;
}
