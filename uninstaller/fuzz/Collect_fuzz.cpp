// Random "File" values through the collection and the path splitting: the
// fixed fields stay terminated and the lists stay consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "platform/RKSysCodePage.h"
#include "rklib2/RKUtil2/RKSplitPath.h"
#include "uninstaller/RKUninstallCollector.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

template <size_t N>
void CheckField(const char (&field)[N])
{
    Check(std::memchr(field, 0, N) != nullptr);
}

template <class List>
void CheckList(const List& list)
{
    int32_t count = 0;
    const typename List::Node* last = nullptr;
    for (const auto* node = list.GetHead(); node; node = node->next) {
        Check(node->previous == last);
        last = node;
        ++count;
    }
    Check(last == list.GetTail());
    Check(count == list.GetCount());
}

} // namespace

// Records: one name length byte, the name, two data length bytes (little
// endian), the data; a record cut short takes what is left.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RKStringList files, folders;
    RKUninstallFailureList failures;
    {
        RKUninstallCollector collector(files, folders, failures, RKString("too long"));
        size_t at = 0;
        while (at < size) {
            size_t nameLength = data[at++];
            nameLength = nameLength < size - at ? nameLength : size - at;
            std::string name(reinterpret_cast<const char*>(data + at), nameLength);
            at += nameLength;
            size_t dataLength = 0;
            if (at + 2 <= size) {
                dataLength = data[at] | (data[at + 1] << 8);
                at += 2;
            }
            dataLength = dataLength < size - at ? dataLength : size - at;
            const uint8_t* value = data + at;
            at += dataLength;

            std::string path(reinterpret_cast<const char*>(value), strnlen(reinterpret_cast<const char*>(value), dataLength));
            RKSplitPath split;
            bool fits = split.Split(path.c_str());
            CheckField(split.drive);
            CheckField(split.directory);
            CheckField(split.fileName);
            CheckField(split.extension);
            if (fits)
                Check(std::strlen(split.drive) + std::strlen(split.directory) + std::strlen(split.fileName) +
                          std::strlen(split.extension) == path.size());

            int32_t before = files.GetCount() + failures.GetCount();
            collector.AddValue(name.c_str(), value, static_cast<uint32_t>(dataLength));
            int32_t added = files.GetCount() + failures.GetCount() - before;
            Check(added == (RKUninstallCollector::IsFileValue(name.c_str()) ? 1 : 0));
        }
    }
    CheckList(files);
    CheckList(folders);
    CheckList(failures);
    for (const auto* node = files.GetHead(); node; node = node->next)
        Check(static_cast<uint32_t>(node->element.GetLength()) <= RKUninstallCollector::kMaxPath);
    std::unordered_set<std::string> seen;
    for (const auto* node = folders.GetHead(); node; node = node->next) {
        std::string key(static_cast<const char*>(node->element));
        Check(!key.empty());
        for (char& c : key)
            c = static_cast<char>(RKSysCharLower(static_cast<unsigned char>(c)));
        Check(seen.insert(key).second);
    }
    files.RemoveAll();
    folders.RemoveAll();
    failures.RemoveAll();
    return 0;
}
