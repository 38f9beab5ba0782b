#include "PLXCommon/Actions/PLXExpressionValue.h"

#include <cstring>

#include "PLXCommon/Files/PLXString.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKFolderFile.h"

void PLXExpressionValue::Read(PLXFile& file)
{
    uint8_t type = 2;
    try {
        file.Read(&type, 1);
    } catch (const RKFileNonFatalException&) {
        type = 2;
    }
    switch (type) {
    case 1:
        *this = RKScriptValue(RKScriptKindNull);
        break;
    case 2: {
        uint8_t flag = 0;
        try {
            file.Read(&flag, 1);
        } catch (const RKFileNonFatalException&) {
            flag = 0;
        }
        *this = RKScriptValue::MakeBoolean(flag != 0);
        break;
    }
    case 3: {
        uint8_t b[8];
        double number = 0;
        try {
            file.Read(b, 8);
            uint64_t bits = 0;
            for (int i = 0; i < 8; ++i)
                bits |= uint64_t(b[i]) << (8 * i);
            std::memcpy(&number, &bits, 8);
        } catch (const RKFileNonFatalException&) {
            number = 0;
        }
        *this = RKScriptValue(number);
        break;
    }
    case 4: {
        RKString text;
        PLXString::ReadOrDefault(file, text, "");
        *this = RKScriptValue(text.GetText(), text.GetLength());
        break;
    }
    default:
        *this = RKScriptValue();
        break;
    }
}

void PLXExpressionValue::Write(PLXFile& file) const
{
    switch (GetKind()) {
    case RKScriptKindNull: {
        uint8_t t = 1;
        file.Write(&t, 1);
        break;
    }
    case RKScriptKindBoolean: {
        uint8_t b[2] = {2, uint8_t(GetBoolean() ? 1 : 0)};
        file.Write(b, 2);
        break;
    }
    case RKScriptKindNumber: {
        uint8_t b[9] = {3};
        double number = GetNumber();
        uint64_t bits;
        std::memcpy(&bits, &number, 8);
        for (int i = 0; i < 8; ++i)
            b[1 + i] = uint8_t(bits >> (8 * i));
        file.Write(b, 9);
        break;
    }
    case RKScriptKindString: {
        uint8_t t = 4;
        file.Write(&t, 1);
        RKString text;
        ToString(text);
        file.WriteString(text);
        break;
    }
    default: {
        uint8_t t = 0;
        file.Write(&t, 1);
        break;
    }
    }
}
