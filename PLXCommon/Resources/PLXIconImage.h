#pragma once
// The image kind of cursors and icons: a system cursor by number ("%7F00",
// following the user's cursor scheme), a cursor of the program ("*1C3"),
// or a .cur, .ani or .ico file. Animated cursors hand their step rates and
// sequence to the drawable.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PLXCommon/Resources/PLXGfxImage.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"

struct PLXImageKindArguments;

class PLXIconImage : public PLXGfxImage, public virtual IRKGfxIconImageSource {
public:
    // The registry value names of the scheme's system cursors.
    struct SchemeEntry {
        uint32_t number;
        const char* value;
    };
    static const SchemeEntry kScheme[12];

    explicit PLXIconImage(const PLXResourceIdentifier& identifier);

    bool QueryInterface(RKREFIID iid, void** out) override;
    bool Load() override;
    void CreateDrawable(RKInterfacePtr<IRKGfxImage>& out) override;
    void AttachDrawable(IRKGfxImage* drawable) override;
    void Reload() override;
    uint32_t GetIcon() override { return m_cursor; }

    // A "%" reference to a scheme cursor becomes the file the user's scheme
    // names for it, when it names one.
    void ResolveSystemCursor();
    // Fills the step count, rates and sequence from an .ani file's bytes.
    bool ParseAnimatedCursor(const uint8_t* data, size_t size);

    const PLXResourceIdentifier& GetIdentifier() const { return m_identifier; }
    int32_t GetStepCount() const { return m_stepCount; }
    const std::vector<uint32_t>& GetStepRates() const { return m_stepRates; }
    const std::vector<uint32_t>& GetStepSequence() const { return m_stepSequence; }

    // "%" or "*" and the hexadecimal number after it; false for a file name.
    static bool ParseReference(const char* text, char& marker, uint32_t& number);

    static PLXGfxImage* Create(const PLXImageKindArguments& arguments);

protected:
    ~PLXIconImage() override;

private:
    void ReadAnimation();
    void FreeCursor();

    PLXResourceIdentifier m_identifier;
    uint32_t m_cursor = 0;
    int32_t m_stepCount = 0;
    std::vector<uint32_t> m_stepRates;
    std::vector<uint32_t> m_stepSequence;
};
