#pragma once
// Documents written by the layout model (testsupport/text_layout_model.py)
// as doc, para and run lines, built by the engine.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKText/IRKTextKern.h"
#include "rklib2/RKText/RKBulletItem.h"
#include "rklib2/RKText/RKLineItem2.h"
#include "rklib2/RKText/RKPaginatedText.h"
#include "rklib2/RKText/RKTextFontMan.h"
#include "rklib2/RKText/RKTextLibrary.h"
#include "rklib2/RKText/RKTextParagraphItem.h"
#include "rklib2/RKText/tests/TextItemTestSupport.h"

inline std::vector<std::string> LayoutCaseSplit(const std::string& line, char separator)
{
    std::vector<std::string> f;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, separator);)
        f.push_back(field);
    return f;
}

inline std::vector<std::string> LayoutCaseFields(const std::string& line)
{
    return LayoutCaseSplit(line, '\t');
}

// UTF-16 little-endian text written as hex.
inline std::u16string LayoutCaseText(const std::string& hex)
{
    std::u16string out;
    for (size_t i = 0; i + 3 < hex.size(); i += 4) {
        unsigned lo = unsigned(std::stoul(hex.substr(i, 2), nullptr, 16));
        unsigned hi = unsigned(std::stoul(hex.substr(i + 2, 2), nullptr, 16));
        out.push_back(char16_t(lo | (hi << 8)));
    }
    return out;
}

class TextLayoutCaseBuilder {
public:
    TextLayoutCaseBuilder(RKTextFontMan* fonts, std::function<RKTextFont*(const std::string&)> font,
                          IRKGfxFill* ink = nullptr)
        : m_fonts(fonts), m_font(std::move(font)), m_ink(ink)
    {
    }

    // A doc, para or run line; false for any other kind. A doc line starts
    // a new document; the runs read so far are laid out by Flush.
    bool Take(const std::vector<std::string>& f)
    {
        if (f.empty())
            return false;
        if (f[0] == "doc") {
            if (m_into)
                document = m_into;
            else
                document.Attach(new RKPaginatedText(m_fonts));
            float wrap = std::stof(f[1]);
            document->SetWrapWidth(&wrap);
            document->SetMargins(std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4]), 0, 0, 0);
            document->SetFrameRect(RKRect(0, 0, std::stoi(f[5]), 100000));
            m_paragraph = nullptr;
            return true;
        }
        if (f[0] == "para") {
            Flush();
            m_paragraph = AddParagraph(f, m_paragraph);
            return true;
        }
        if (f[0] == "run") {
            auto run = NewTextRun(m_font(f[1]), std::stof(f[2]), 96);
            std::u16string chars = LayoutCaseText(f[3]);
            run->SetTextW(chars.c_str());
            run->SetTab(f[4] == "1");
            if (f.size() > 5 && f[5] == "1") {
                const bool bold = true;
                run->SetBold(&bold);
            }
            if (f.size() > 7 && f[6] != "-") {
                if (RKInterfacePtr<IRKTextKern> kern = Kern()) {
                    for (const std::string& pair : LayoutCaseSplit(f[7], ',')) {
                        const std::vector<std::string> p = LayoutCaseSplit(pair, ':');
                        kern->SetPair(f[6].c_str(), std::stoi(p[0]) | std::stoi(p[1]) << 16, std::stoi(p[2]));
                    }
                }
                run->SetKerning(true, f[6].c_str());
            }
            if (m_ink)
                run->SetTextFill(m_ink);
            if (!m_head) {
                m_head = run.Detach();
                m_tail = m_head;
            } else {
                m_tail->InsertAfter(run.Get());
                m_tail = run.Get();
            }
            return true;
        }
        return false;
    }

    // A paragraph of a para line's fields, linked after the one given (the
    // first when null).
    RKTextParagraphItem* AddParagraph(const std::vector<std::string>& f, IRKTextParagraphItem* after)
    {
        RKInterfacePtr<IRKTextParagraphItem> p;
        p.Attach(document->CreateParagraph());
        if (after)
            after->InsertAfter(p.Get());
        else
            document->SetFirstParagraph(p.Get());
        RKTextParagraphItem* paragraph = RKTextParagraphItem::From(p.Get());
        paragraph->SetIndents(std::stoi(f[1]), std::stoi(f[2]));
        if (std::stoi(f[4]))
            paragraph->SetFirstLineIndent(std::stoi(f[3]));
        else
            paragraph->SetHangingIndent(std::stoi(f[3]));
        paragraph->SetSpaceBefore(std::stof(f[5]));
        paragraph->SetSpaceAfter(std::stof(f[6]));
        paragraph->SetLineSpacing(std::stoi(f[7]), std::stoi(f[8]), std::stoi(f[9]) != 0);
        paragraph->SetAlignment(std::stoi(f[10]));
        paragraph->SetDefaultTabWidth(std::stof(f[11]));
        if (f[12] != "-") {
            std::stringstream stops(f[12]);
            for (std::string stop; std::getline(stops, stop, ',');) {
                size_t colon = stop.find(':');
                paragraph->AddTab(std::stof(stop.substr(0, colon)), std::stoi(stop.substr(colon + 1)));
            }
        }
        if (f.size() > 13 && f[13] != "-")
            SetBullet(paragraph, f);
        return paragraph;
    }

    // A text or numbered bullet in front of the paragraph, numbered with the
    // paragraphs before it before its lines are laid out.
    void SetBullet(RKTextParagraphItem* paragraph, const std::vector<std::string>& f)
    {
        if (f[13] == "picture") {
            // The picture comes from the caller, by its file name.
            RKInterfacePtr<RKGraphicalBulletItem> picture;
            picture.Attach(new RKGraphicalBulletItem);
            if (m_picture)
                if (RKInterfacePtr<IRKGfxImage> image = m_picture(f[14]))
                    picture->SetPicture(image.Get());
            paragraph->SetBullet(picture.Get());
            document->NumberBullets();
            return;
        }
        RKInterfacePtr<RKBulletItem> bullet;
        auto text = [](const std::string& hex) {
            std::u16string chars = hex == "-" ? std::u16string() : LayoutCaseText(hex);
            return std::string(chars.begin(), chars.end());
        };
        if (f[13] == "number") {
            auto* numbered = new RKNumberedBulletItem;
            bullet.Attach(numbered);
            numbered->SetNumberStyle(uint32_t(std::stoi(f[16])), text(f[17]).c_str(), text(f[18]).c_str());
        } else {
            bullet.Attach(new RKBulletItem);
            bullet->SetTextW(LayoutCaseText(f[16]).c_str());
        }
        bullet->SetFont(m_font(f[14]));
        const float points = std::stof(f[15]);
        const int32_t dpi = 96;
        bullet->SetPointSize(&points);
        bullet->SetResolution(&dpi);
        if (m_ink)
            bullet->SetTextFill(m_ink);
        paragraph->SetBullet(bullet.Get());
        document->NumberBullets();
    }

    // The application's kerning tables (the text module registered once).
    static RKInterfacePtr<IRKTextKern> Kern()
    {
        RKInterfacePtr<IRKTextKern> kern;
        RKApp* app = RKApp::GetCurrent();
        if (app && !app->GetSingleton(CLSID_RKTextKern, IID_IRKTextKern, kern, nullptr, true)) {
            IRKLibraryEntryPoint* entry = RKGetTextLibraryEntryPoint();
            app->RegisterLibrary(entry);
            entry->Release();
            app->GetSingleton(CLSID_RKTextKern, IID_IRKTextKern, kern, nullptr, true);
        }
        return kern;
    }

    // Lays the pending runs out in the last paragraph.
    void Flush()
    {
        if (m_paragraph) {
            RKInterfacePtr<IRKLineItem2> line;
            line.Attach(document->CreateLine());
            m_paragraph->SetLines(line.Get());
            document->LayoutItems(line.Get(), m_head, nullptr);
        }
        m_head = m_tail = nullptr;
    }

    RKInterfacePtr<RKPaginatedText> document;

    // Documents are built into this one (a drawable's own) instead of new ones.
    void Into(RKPaginatedText* into) { m_into = into; }
    // Where picture bullets find their pictures.
    void Pictures(std::function<RKInterfacePtr<IRKGfxImage>(const std::string&)> picture)
    {
        m_picture = std::move(picture);
    }

private:
    RKPaginatedText* m_into = nullptr;
    RKTextFontMan* m_fonts;
    std::function<RKTextFont*(const std::string&)> m_font;
    IRKGfxFill* m_ink;
    std::function<RKInterfacePtr<IRKGfxImage>(const std::string&)> m_picture;
    RKTextParagraphItem* m_paragraph = nullptr;
    IRKTextItem2* m_head = nullptr;
    IRKTextItem2* m_tail = nullptr;
};
