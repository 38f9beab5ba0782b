#include "rklib2/RKUtil2/RKAnsiToWide.h"

#include <cstring>
#include <memory>

#include "platform/RKSysCodePage.h"

namespace {

// One buffer per direction; per thread, so a download thread converting a
// name cannot overwrite the player thread's result under its feet.
template <class T>
struct ConversionBuffer {
    std::unique_ptr<T[]> data;
    size_t capacity = 0;

    // Room for needed units, cleared.
    T* Prepare(size_t needed)
    {
        if (needed > capacity || !data) {
            data.reset();
            capacity = needed + 100;
            data.reset(new T[capacity]);
        }
        std::memset(data.get(), 0, capacity * sizeof(T));
        return data.get();
    }
    const T* Get()
    {
        if (!data)
            Prepare(0);
        return data.get();
    }
};

thread_local ConversionBuffer<char16_t> t_wide;
thread_local ConversionBuffer<char> t_narrow;

}

RKAnsiToWide::RKAnsiToWide(const char* text)
{
    int length = text ? static_cast<int>(std::strlen(text)) : 0;
    int needed = length > 0 ? RKSysMultiByteToWideChar(RK_CP_ACP, text, length, nullptr, 0) : 0;
    char16_t* buffer = t_wide.Prepare(static_cast<size_t>(needed > 0 ? needed : 0) + 1);
    if (needed > 0)
        RKSysMultiByteToWideChar(RK_CP_ACP, text, length, buffer, needed);
}

const char16_t* RKAnsiToWide::Get() const
{
    return t_wide.Get();
}

RKWideToAnsi::RKWideToAnsi(const char16_t* text)
{
    int needed = text ? RKSysWideCharToMultiByte(RK_CP_ACP, text, -1, nullptr, 0) : 0;
    char* buffer = t_narrow.Prepare(static_cast<size_t>(needed > 0 ? needed : 0) + 1);
    if (needed > 0)
        RKSysWideCharToMultiByte(RK_CP_ACP, text, -1, buffer, needed);
}

const char* RKWideToAnsi::Get() const
{
    return t_narrow.Get();
}
