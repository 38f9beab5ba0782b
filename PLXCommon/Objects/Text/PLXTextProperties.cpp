#include <algorithm>
#include <memory>

#include "PLXCommon/Appearance/PLXTextAnimationReader.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/Text/PLXText.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

namespace PLXTextPropertiesDetail {

int32_t EffectMode(uint8_t stored)
{
    const int32_t v = stored;
    return v >= -1 && v <= 3 ? v : -1;
}

} // namespace PLXTextPropertiesDetail

PLXText::PLXHypertextLink::PLXHypertextLink(const PLXHypertextLink& other)
    : PLXScriptObject(), id(other.id), state(other.state), text(other.text)
{
    events.CopyFrom(other.events);
}

PLXText::PLXTextProperties::PLXTextProperties()
{
    // The defaults a new rich text holds.
    RKRichText text;
    verticalAlignment = text.GetVerticalAlignment();
    richTextFlags = text.GetLayoutOption() ? kLayoutOptionFlag : 0;
    defaultTabWidth = text.GetDefaultTabWidth();
    textMargins = text.GetTextMargins();
    text.GetDefaultStyle(defaultStyle);
    maskCharacter = text.GetMaskCharacter() == u'\u2022' ? '*' : int8_t(text.GetMaskCharacter());
    narrationStyle.SetColour(0x6464FF);
    linkStyles[0].SetColour(0x6464C8);
    linkStyles[1].SetColour(0x64C864);
    linkStyles[3].SetColour(0xC86464);
    listStyle.SetBackground(0xFF0000, 0);
}

PLXText::PLXTextProperties::PLXTextProperties(const PLXTextProperties& other)
    : PLXActiveGraphicalObjectProperties(other)
{
    CopyTextPart(other);
}

PLXText::PLXTextProperties::~PLXTextProperties() = default;

void PLXText::PLXTextProperties::CopyTextPart(const PLXTextProperties& o)
{
    verticalAlignment = o.verticalAlignment;
    richTextFlags = o.richTextFlags;
    defaultTabWidth = o.defaultTabWidth;
    textMargins = o.textMargins;
    defaultStyle = o.defaultStyle;
    narrationStyle = o.narrationStyle;
    cueIds = o.cueIds;
    cueTimes = o.cueTimes;
    narrationSound = o.narrationSound;
    inputFlags = o.inputFlags;
    variableName = o.variableName;
    arrayIndex = o.arrayIndex;
    maxLength = o.maxLength;
    maskCharacter = o.maskCharacter;
    links.clear();
    for (const auto& link : o.links)
        links.emplace_back(link->Clone());
    for (int i = 0; i < 4; ++i)
        linkStyles[i] = o.linkStyles[i];
    externalText = o.externalText;
    reservedCode = o.reservedCode;
    reservedByte1 = o.reservedByte1;
    showMode = o.showMode;
    hideMode = o.hideMode;
    showEffect = o.showEffect;
    hideEffect = o.hideEffect;
    reservedInt1 = o.reservedInt1;
    bulletPicture = o.bulletPicture;
    bulletColour = o.bulletColour;
    bulletColourValid = o.bulletColourValid;
    std::copy(std::begin(o.margins), std::end(o.margins), margins);
    drawingMode = o.drawingMode;
    content = o.content;
    listStyle = o.listStyle;
    storeIndex = o.storeIndex;
    indexVariable = o.indexVariable;
    storeText = o.storeText;
    textVariable = o.textVariable;
    pictures = o.pictures;
    reservedByte2 = o.reservedByte2;
    keyboardLineMode = o.keyboardLineMode;
    layoutOption2 = o.layoutOption2;
    reservedByte3 = o.reservedByte3;
    answerIndex = o.answerIndex;
}

void PLXText::PLXTextProperties::CopyFrom(const PLXObjectProperties& other)
{
    if (auto* o = dynamic_cast<const PLXTextProperties*>(&other); o && o != this)
        CopyTextPart(*o);
    PLXActiveGraphicalObjectProperties::CopyFrom(other);
}

// Framed: the text properties open their own unnamed record, which holds
// the active level's record and the text part.
void PLXText::PLXTextProperties::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenNext();
    PLXActiveGraphicalObjectProperties::Read(file);
    if (file.GetVersion() >= kListVersion) {
        PLXFolderScope inner(file);
        inner.OpenNext();
        ReadTextPart(file);
    } else {
        ReadTextPart(file);
    }
}

void PLXText::PLXTextProperties::ReadTextPart(RKFolderFile& file)
{
    using R = PLXFieldReader;
    const uint32_t v = file.GetVersion();
    // The fields up to the cue table are required.
    RKString text;
    file.ReadString(text);
    content.SetText(text.GetText());
    verticalAlignment = int8_t(R::U8(file));
    richTextFlags = R::U32(file);
    defaultTabWidth = R::I32(file);
    textMargins.x = R::Or([&] { return R::I32(file); }, int32_t(0));
    textMargins.y = R::Or([&] { return R::I32(file); }, int32_t(0));
    defaultStyle.Read(file);
    narrationStyle.Read(file);
    cueIds.clear();
    cueTimes.clear();
    const int32_t cues = R::Or([&] { return R::I32(file); }, int32_t(0));
    if (cues > 0) {
        // Each entry is read, so a lying count ends at the data's end.
        std::vector<int32_t> ids, times;
        for (int32_t i = 0; i < cues; ++i)
            ids.push_back(R::I32(file));
        for (int32_t i = 0; i < cues; ++i)
            times.push_back(R::I32(file));
        cueIds = std::move(ids);
        cueTimes = std::move(times);
    }
    narrationSound = R::Or([&] { return R::Code(file); }, PLXObjectCode::Zero());
    inputFlags = R::Or([&] { return R::U32(file); }, uint32_t(0));
    if (inputFlags & kInputField) {
        file.ReadString(variableName);
        maxLength = R::Or([&] { return R::I32(file); }, int32_t(0));
    }
    links.clear();
    const int32_t n = R::Or([&] { return R::I32(file); }, int32_t(0));
    if (n > 0) {
        for (RKRichText::TextStyle& style : linkStyles)
            style.Read(file);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t id = R::I32(file);
            std::unique_ptr<PLXHypertextLink> link(owner ? owner->NewHypertextLink() : new PLXHypertextLink);
            link->id = id;
            links.push_back(std::move(link));
        }
    }
    try {
        if (v < kExternalVersion) {
            uint8_t skipped[8];
            file.Read(skipped, 8);
        } else {
            externalText.Read(file);
        }
        reservedCode = R::Code(file);
        for (auto& link : links)
            link->events.ReadObject(file);
        reservedByte1 = R::Or([&] { return R::U8(file); }, uint8_t(1));
        showMode = PLXTextPropertiesDetail::EffectMode(R::U8(file));
        hideMode = PLXTextPropertiesDetail::EffectMode(R::U8(file));
    } catch (const RKFileNonFatalException&) {
        showMode = hideMode = -1;
        return;
    }
    reservedInt1 = R::Or([&] { return R::I32(file); }, int32_t(0));
    if (v >= kBulletVersion) {
        try {
            bulletPicture.Read(file);
        } catch (const RKFileNonFatalException&) {
        }
        bulletColour = R::Or([&] { return R::I32(file); }, int32_t(-1));
        bulletColourValid = R::Or([&] { return R::I32(file); }, int32_t(0));
    }
    content.convertSpacing = 1;
    if (v >= kListVersion) {
        content.convertSpacing = R::Or([&] { return R::U8(file); }, uint8_t(1));
        maskCharacter = R::Or([&] { return int8_t(R::U8(file)); }, int8_t('*'));
        listStyle.Read(file);
        storeIndex = R::Or([&] { return R::U8(file); }, uint8_t(0));
        file.ReadString(indexVariable);
        storeText = R::Or([&] { return R::U8(file); }, uint8_t(0));
        file.ReadString(textVariable);
        arrayIndex = R::Or([&] { return R::I32(file); }, int32_t(-1));
        for (int32_t& m : margins)
            m = R::Or([&] { return R::I32(file); }, int32_t(4));
        pictures.clear();
        const int32_t m = R::Or([&] { return R::I32(file); }, int32_t(0));
        for (int32_t i = 0; i < m; ++i) {
            Picture picture;
            try {
                // No record where an entry's picture should be: the count
                // lies, and the entries end here (the fields after them are
                // left for their own readers) instead of looping on to it.
                picture.resource.Read(file);
                if (picture.resource.IsEmpty())
                    break;
                file.ReadString(picture.name);
            } catch (const RKFileException&) {
                break; // a record that is not there, or damaged
            }
            pictures.push_back(std::move(picture));
        }
    }
    drawingMode = R::Or([&] { return int32_t(R::U8(file)); }, int32_t(2));
    if (v >= kEffectsVersion) {
        // A damaged effect block loses the effects, nothing else.
        try {
            PLXFolderScope effects(file);
            effects.OpenTag("TxtT");
            RKInterfacePtr<IRKVAVectorAnimationInstance> show, hide;
            PLXTextAnimationReader::ReadTextAnimation(file, show);
            PLXTextAnimationReader::ReadTextAnimation(file, hide);
            showEffect = show;
            hideEffect = hide;
        } catch (...) {
        }
    }
    reservedByte2 = R::Or([&] { return int32_t(R::U8(file)); }, int32_t(0));
    layoutOption2 = R::Or([&] { return R::U8(file); }, uint8_t(0));
    reservedByte3 = R::Or([&] { return R::U8(file); }, uint8_t(HasLetterEffects() ? 0 : 1));
    keyboardLineMode = R::Or([&] { return R::U8(file); }, uint8_t(0));
    answerIndex = R::Or([&] { return R::I32(file); }, int32_t(-1));
}

void PLXText::PLXTextProperties::ApplyToRichText(RKRichText& text, bool list) const
{
    text.SetVerticalAlignment(verticalAlignment);
    text.SetLayoutOption((richTextFlags & kLayoutOptionFlag) != 0);
    text.SetDefaultTabWidth(defaultTabWidth);
    text.SetTextMargins(textMargins);
    if (defaultStyle.IsFullySpecified())
        text.SetDefaultStyle(defaultStyle);
    text.SetMaskCharacter(maskCharacter == '*' ? u'\u2022' : char16_t(static_cast<unsigned char>(maskCharacter)));
    int32_t mode = RKRichText::kMultiLine;
    if (list)
        mode = RKRichText::kList;
    else if ((inputFlags & kInputField) && !(inputFlags & kMultiLine))
        mode = (inputFlags & kPasswordFlag) ? RKRichText::kPassword : RKRichText::kSingleLine;
    text.SetEditMode(mode);
}
