#pragma once
// The publication's texts by number (folder 5 of its main file): the
// player's messages, captions and labels in the author's language.
#include <cstdint>
#include <unordered_map>

#include "PLXCommon/Files/PLXFile.h"
#include "PLXCommon/Files/PLXString.h"

class PLXTranslationManager {
public:
    static constexpr uint32_t kFolder = 5;

    PLXTranslationManager() = default;
    virtual ~PLXTranslationManager() = default;

    void Clear() { m_texts.clear(); }
    // The count, then (number, text) pairs from the open folder; a later
    // pair replaces an earlier one of the same number. A record that ends
    // early raises the stream's non-fatal failure; pairs read stay.
    void Read(PLXFile& file);
    // Clear, then the table from top-level folder 5 of the main file (no
    // folder open); a missing or short folder keeps what was read.
    void Fill(PLXFile& mainFile);
    PLXString GetText(int32_t number) const;
    int32_t GetCount() const { return int32_t(m_texts.size()); }

private:
    std::unordered_map<int32_t, PLXString> m_texts;
};
