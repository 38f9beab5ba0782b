#pragma once
// One read of RTF into a rich text: a single pass over the 8-bit text with
// a stack of group styles, the font, colour, list and style tables of the
// document being read, and the runs inserted after the caret.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PLXCommon/RichText/RKRichText.h"
#include "PLXCommon/RichText/RKRichTextBulletInfo.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"

class RKRichTextRTFReader {
public:
    RKRichTextRTFReader(RKRichText& document, const char* text, size_t length, bool linkMode, bool convertSpacing,
                        uint32_t mask);
    // Answers 0 when the text is not RTF.
    int32_t Insert();

    // A number without digits.
    static constexpr int32_t kNoParameter = 100000;
    // Deeper groups are counted, not given a style of their own.
    static constexpr size_t kMaxDepth = 1000;

private:
    struct Word {
        std::string name;
        int32_t parameter = kNoParameter;
        bool hasParameter = false;
    };
    struct FontEntry {
        RKInterfacePtr<IRKTextFontFamilyMan> font;
        int32_t number;
        RKString name;
        int32_t charset;
    };
    struct ListLevel {
        std::string text;
        int32_t length = -1;
        int32_t numberFormat = 255;
        int32_t font = 0;
        int32_t picture = -1;
        int32_t first = 0, left = 0, tab = 0;
        int32_t follower = 0;
    };
    struct List {
        int32_t id = 0;
        std::vector<ListLevel> levels;
    };
    struct Override {
        int32_t listId = 0;
        int32_t ls = 0;
    };
    using Style = RKRichText::TextStyle;

    bool AtEnd() const { return m_at >= m_length; }
    char Peek(size_t ahead = 0) const { return m_at + ahead < m_length ? m_text[m_at + ahead] : '\0'; }
    // At a backslash: the word after it. False at the end of the text.
    bool ReadWord(Word& word);
    // From just after a group's "{": past its "}" (and a space after it).
    void SkipGroup();
    // The words of the group being read, at any depth, to its closing brace
    // (and a space after it); text is passed over. onWord may lower depth.
    template <class F>
    void ForEachWord(F onWord)
    {
        int depth = 1;
        while (!AtEnd() && depth > 0) {
            const char c = Peek();
            if (c == '{') {
                ++m_at;
                ++depth;
            } else if (c == '}') {
                ++m_at;
                --depth;
            } else if (c == '\\') {
                Word w;
                if (!ReadWord(w))
                    break;
                onWord(w, depth);
            } else {
                ++m_at;
            }
        }
        if (Peek() == ' ')
            ++m_at;
    }
    Style& Top() { return *m_stack.back(); }
    void Push(std::unique_ptr<Style> style);
    void Pop();

    void InsertWide(const char16_t* text, int32_t count, bool pageBreak);
    void InsertBytes(const std::string& bytes, bool pageBreak = false);
    void EndRun() { InsertWide(nullptr, 0, false); }

    bool CharacterWord(const Word& w, bool fullMask);
    bool ParagraphWord(const Word& w, bool fullMask);
    bool SpecialWord(const Word& w);
    // At "{" followed by a backslash: true when a destination took the group.
    bool Destination();

    void FontTable();
    void ColourTable();
    void StyleSheet();
    void ListTables();
    void ReadListLevel(List& list);
    void Numbering();
    void Picture();
    void Kerning(const Word& w);

    int32_t Units(int32_t twips, bool first = false) const;
    const FontEntry* FindFont(int32_t number) const;
    uint32_t ColourAt(int32_t index, bool* found) const;
    Style* MappedStyle(int32_t number) const;
    RKRichText::BulletInfo* Intern(const RKRichText::BulletInfo& bullet);

    RKRichText& m_doc;
    const char* m_text;
    size_t m_length;
    size_t m_at = 0;
    bool m_linkMode, m_convertSpacing;
    uint32_t m_mask;

    std::vector<std::unique_ptr<Style>> m_stack;
    size_t m_overflow = 0;
    std::vector<FontEntry> m_fonts;
    std::vector<uint32_t> m_colours;
    std::vector<List> m_lists;
    std::vector<Override> m_overrides;
    std::map<int32_t, Style*> m_styleMap;
    int32_t m_pendingTab = 0;
    RKRichText::Run* m_tail = nullptr;
    int64_t m_insertAt = 0;
    bool m_first = true;
    bool m_unchanged = true;
    bool m_tabAfterPicture = false;
};
