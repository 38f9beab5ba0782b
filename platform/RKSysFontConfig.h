#pragma once
// The process's font lookup: fontconfig loaded with the layer's own
// configuration only, plus fonts added by the program (files or memory),
// which are matched by family name ahead of fontconfig's. Also owns the
// FreeType library the fonts render with.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RKSysFontConfig {
public:
    struct Match {
        std::string path;            // file, or empty for a memory font
        const std::vector<uint8_t>* memory = nullptr;
        int index = 0;
        std::string family;
        bool bold = false;           // the face itself is bold
        bool italic = false;         // the face itself is italic or oblique
    };

    static RKSysFontConfig& Get();
    // The face for a family name (UTF-8), weight (100-900) and slant; the
    // name may be empty (generic by pitchAndFamily). False when nothing is
    // available at all.
    bool Find(const std::string& family, int weight, bool italic, uint8_t pitchAndFamily, Match* match);
    // Fonts of the program, ahead of the configured ones. Answer the faces added.
    int AddFontFile(const std::string& path);
    int AddFontMemory(const void* data, size_t size);
    // The same for bytes the caller shares instead of having them copied;
    // they must not change afterwards.
    int AddFontMemory(std::shared_ptr<std::vector<uint8_t>> bytes);
    bool RemoveFontFile(const std::string& path);
    // The files of the configured set (not the program's own), sorted.
    std::vector<std::string> GetFontFiles();
    // The configuration as parsed: the layer's file with the alias rules in.
    static std::string GetConfigurationText();
    void* GetFreeType() const { return m_library; } // FT_Library
    std::mutex& GetLock() { return m_lock; }

private:
    RKSysFontConfig();
    ~RKSysFontConfig();
    struct Private {
        std::string path;
        std::shared_ptr<std::vector<uint8_t>> memory;
        int index;
        std::string family;
        bool bold;
        bool italic;
    };
    int AddFaces(const std::string& path, std::shared_ptr<std::vector<uint8_t>> memory);

    void* m_library = nullptr; // FT_Library
    void* m_config = nullptr;  // FcConfig*
    std::vector<Private> m_private;
    std::mutex m_lock;
};
