#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/RKSysLibrary.h"
#include "platform/RKSysVersion.h"
#include "testsupport/RKTestVersionFile.h"

namespace {

std::vector<uint8_t> VersionBlock(const std::string& path)
{
    uint32_t handle = 7;
    const uint32_t size = RKSysGetFileVersionInfoSizeA(path.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    std::vector<uint8_t> block(size);
    if (size && !RKSysGetFileVersionInfoA(path.c_str(), handle, size, block.data()))
        block.clear();
    return block;
}

std::string Text(const std::vector<uint8_t>& block, const char* path)
{
    void* value = nullptr;
    uint32_t length = 0;
    if (!RKSysVerQueryValueA(block.data(), path, &value, &length))
        return "<none>";
    return std::string(static_cast<const char*>(value), length ? length - 1 : 0);
}

} // namespace

TEST(VersionResource, WindresLibrariesAnswerTheirTextsTranslationAndFixedInfo)
{
    RKTestTempDir dir;
    const std::string library = RKTestMakeVersionLibrary(dir, "one", "1.2.3.4 beta");
    ASSERT_FALSE(library.empty()) << "windres and the MinGW linker make the fixture";
    const std::vector<uint8_t> block = VersionBlock(library);
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(Text(block, "\\StringFileInfo\\040904b0\\FileVersion"), "1.2.3.4 beta");
    EXPECT_EQ(Text(block, "\\StringFileInfo\\040904B0\\CompanyName"), "Brenvale"); // keys ignore case
    EXPECT_EQ(Text(block, "\\StringFileInfo\\040904b0\\ProductName"), "<none>");
    EXPECT_EQ(Text(block, "\\StringFileInfo\\04070000\\FileVersion"), "<none>");
    void* value = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(RKSysVerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    const auto* pair = static_cast<const uint8_t*>(value);
    EXPECT_EQ(pair[0] | pair[1] << 8, 0x409);
    EXPECT_EQ(pair[2] | pair[3] << 8, 1200);
    // The fixed information: signature, then the file version's two words.
    ASSERT_TRUE(RKSysVerQueryValueA(block.data(), "\\", &value, &length));
    ASSERT_EQ(length, 52u);
    uint32_t fixed[4];
    std::memcpy(fixed, value, sizeof fixed);
    EXPECT_EQ(fixed[0], 0xFEEF04BDu);
    EXPECT_EQ(fixed[2], 0x00010002u);
    EXPECT_EQ(fixed[3], 0x00030004u);
    // Through the layer's own "Version" module.
    RKSysRegisterVersionLibrary();
    void* module = RKSysLoadLibrary("VERSION.DLL");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(RKSysGetProcAddress(module, "VerQueryValueA"), reinterpret_cast<void*>(&RKSysVerQueryValueA));
    RKSysFreeLibrary(module);
}

TEST(VersionResource, FilesWithoutAWholeResourceAnswerNothing)
{
    RKTestTempDir dir;
    const std::string library = RKTestMakeVersionLibrary(dir, "two", "9");
    ASSERT_FALSE(library.empty());
    std::ifstream in(library, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string resource;
    ASSERT_TRUE(RKSysFindVersionResource(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), resource));
    // Every cut of the file short of its resource's end finds none, and none reads past the cut.
    size_t found = 0;
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        std::string r;
        if (RKSysFindVersionResource(part.data(), part.size(), r)) {
            EXPECT_EQ(r, resource);
            ++found;
        }
    }
    EXPECT_LT(found, bytes.size() / 7);
    const std::string text = dir.Write("plain.txt", "MZ but nothing more");
    EXPECT_EQ(RKSysGetFileVersionInfoSizeA(text.c_str(), nullptr), 0u);
    EXPECT_EQ(RKSysGetFileVersionInfoSizeA((dir / "missing.dll").c_str(), nullptr), 0u);
    std::vector<uint8_t> small(8);
    EXPECT_FALSE(RKSysGetFileVersionInfoA(library.c_str(), 0, uint32_t(small.size()), small.data()));
}
