#pragma once
// Internal to RKString.cpp and RKWideString.cpp: the bodies the 8-bit string
// and its 16-bit twin share, written once over the character type C. S is
// the string class (which befriends this template); Traits supplies what
// stays each class's own: Same(a, b, count, ignoreCase), its comparison of
// two runs of characters.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "rklib2/RKUtil2/RKException.h"

template <class S, class C, class Traits>
struct RKStringAlgorithms {
    using Chars = std::char_traits<C>;
    using Text = std::basic_string<C>;

    // A length in characters that a buffer of length + 1 can hold.
    static int32_t CheckedLength(size_t n)
    {
        if (n > static_cast<size_t>(INT32_MAX) / sizeof(C) - 1)
            throw RKNewFailException(n * sizeof(C));
        return static_cast<int32_t>(n);
    }

    static int32_t Length(const C* text) { return text ? CheckedLength(Chars::length(text)) : 0; }

    // A new buffer of length + 1 characters holding the text and a 0.
    static std::unique_ptr<C[]> NewBuffer(const C* text, int32_t length)
    {
        std::unique_ptr<C[]> buffer(new C[static_cast<size_t>(length) + 1]);
        if (length > 0)
            std::memcpy(buffer.get(), text, static_cast<size_t>(length) * sizeof(C));
        buffer[length] = 0;
        return buffer;
    }

    static bool InSet(C c, const C* set)
    {
        if (!set)
            return false;
        for (const C* p = set; *p; ++p)
            if (*p == c)
                return true;
        return false;
    }

    // Installs a copy of length characters (none when empty).
    static void InstallCopy(S& s, const C* text, int32_t length)
    {
        s.Install(length > 0 ? NewBuffer(text, length).release() : nullptr, length);
    }

    // --- assignment ------------------------------------------------------------

    static void Assign(S& s, const C* text)
    {
        if (text && text == s.m_text)
            return;
        // Built before the old buffer goes: the text may lie inside it.
        InstallCopy(s, text, Length(text));
    }

    static void Assign(S& s, const S& other)
    {
        if (other.m_text == s.m_text)
            return;
        InstallCopy(s, other.m_text, other.m_length);
    }

    static void Assign(S& s, C c)
    {
        if (c == 0)
            s.Empty();
        else
            InstallCopy(s, &c, 1);
    }

    static void MoveAssign(S& s, S& other)
    {
        if (&s == &other)
            return;
        delete[] s.m_text;
        s.m_text = other.m_text;
        s.m_length = other.m_length;
        other.m_text = nullptr;
        other.m_length = 0;
    }

    static void SetBuffer(S& s, const C* source, int32_t count)
    {
        if (source && source == s.m_text)
            return;
        if (!source || count < 1) {
            s.Empty();
            return;
        }
        const C* end = Chars::find(source, static_cast<size_t>(count), C(0));
        InstallCopy(s, source, end ? static_cast<int32_t>(end - source) : count);
    }

    static void Attach(S& s, C* buffer)
    {
        if (buffer == s.m_text) {
            s.m_length = Length(s.m_text);
            return;
        }
        s.Install(buffer, Length(buffer));
    }

    static bool IsValid(const S& s)
    {
        if (!s.m_text)
            return s.m_length == 0;
        return static_cast<size_t>(s.m_length) == Chars::length(s.m_text);
    }

    static void Append(S& s, const C* text, int32_t count)
    {
        if (count <= 0)
            return;
        int32_t total = CheckedLength(static_cast<size_t>(s.m_length) + static_cast<size_t>(count));
        std::unique_ptr<C[]> buffer(new C[static_cast<size_t>(total) + 1]);
        if (s.m_length > 0)
            std::memcpy(buffer.get(), s.m_text, static_cast<size_t>(s.m_length) * sizeof(C));
        std::memcpy(buffer.get() + s.m_length, text, static_cast<size_t>(count) * sizeof(C));
        buffer[total] = 0;
        s.Install(buffer.release(), total);
    }

    static bool IsBlank(const S& s)
    {
        for (int32_t i = 0; i < s.m_length; ++i) {
            C c = s.m_text[i];
            if (c != C(' ') && c != C('\r') && c != C('\n') && c != C('\t'))
                return false;
        }
        return true;
    }

    // --- searching ---------------------------------------------------------------

    static int32_t Find(const S& s, const C* text, int32_t start, bool ignoreCase)
    {
        if (!text || start < 0)
            return -1;
        int32_t m = Length(text);
        if (m > s.m_length || start > s.m_length - m)
            return -1;
        const C* str = s.GetText();
        for (int32_t i = start; i <= s.m_length - m; ++i)
            if (Traits::Same(str + i, text, m, ignoreCase))
                return i;
        return -1;
    }

    static int32_t ReverseFind(const S& s, const C* text, int32_t start, bool ignoreCase)
    {
        if (!text)
            return -1;
        int32_t m = Length(text);
        if (m > s.m_length)
            return -1;
        int32_t from = (start < 0 || start > s.m_length - m) ? s.m_length - m : start;
        const C* str = s.GetText();
        for (int32_t i = from; i >= 0; --i)
            if (Traits::Same(str + i, text, m, ignoreCase))
                return i;
        return -1;
    }

    // --- substrings and splitting ------------------------------------------------

    static S Left(const S& s, int32_t count)
    {
        if (count < 0)
            count = 0;
        if (count >= s.m_length)
            return s;
        return S(s.GetText(), count);
    }

    static S Right(const S& s, int32_t count)
    {
        if (count < 0)
            count = 0;
        if (count >= s.m_length)
            return s;
        return S(s.GetText() + (s.m_length - count), count);
    }

    static S Mid(const S& s, int32_t start, int32_t count)
    {
        if (start < 0)
            start = 0;
        if (count < 0)
            count = 0;
        if (start >= s.m_length)
            return S();
        if (count == 0 || count > s.m_length - start)
            count = s.m_length - start;
        return S(s.GetText() + start, count);
    }

    static int32_t GetToken(const S& s, C separator, S& out, int32_t start)
    {
        if (start < 0)
            start = 0;
        if (start >= s.m_length) {
            out.Empty();
            return s.m_length + 1;
        }
        const C* str = s.GetText();
        int32_t i = start;
        while (i < s.m_length && str[i] != separator)
            ++i;
        S token(str + start, i - start);
        out.Swap(token);
        return i < s.m_length ? i + 1 : s.m_length + 1;
    }

    static bool SplitToken(S& s, S& out, const C* separators)
    {
        if (s.m_length == 0)
            return false;
        int32_t i = 0;
        while (i < s.m_length && !InSet(s.m_text[i], separators))
            ++i;
        S before(s.m_text, i);
        S after = s.Mid(i + 1);
        out.Swap(before);
        s.Swap(after);
        return true;
    }

    // --- changing in place -------------------------------------------------------

    static bool Replace(S& s, const C* find, const C* with, int16_t count)
    {
        if (s.m_length == 0 || !find || !*find)
            return false;
        int32_t m = Length(find);
        int32_t at = s.Find(find, 0, false);
        if (at < 0)
            return false;
        static const C kNone[1] = {0};
        const C* replacement = with ? with : kNone;
        Text out;
        int32_t pos = 0;
        int32_t remaining = count > 0 ? count : 0;
        for (;;) {
            out.append(s.m_text + pos, static_cast<size_t>(at - pos));
            out.append(replacement);
            pos = at + m;
            if (remaining-- <= 0)
                break;
            at = s.Find(find, pos, false);
            if (at < 0)
                break;
        }
        out.append(s.m_text + pos, static_cast<size_t>(s.m_length - pos));
        InstallCopy(s, out.data(), CheckedLength(out.size()));
        return true;
    }

    static bool ReplaceChar(S& s, C find, C with)
    {
        if (!s.m_text)
            return false;
        if (with == 0)
            return s.RemoveChar(find);
        for (int32_t i = 0; i < s.m_length; ++i)
            if (s.m_text[i] == find)
                s.m_text[i] = with;
        return true;
    }

    static bool ReplaceAnyChar(S& s, const C* set, C with)
    {
        if (!s.m_text)
            return false;
        if (with == 0)
            return s.RemoveAnyChar(set);
        for (int32_t i = 0; i < s.m_length; ++i)
            if (InSet(s.m_text[i], set))
                s.m_text[i] = with;
        return true;
    }

    static bool RemoveAnyChar(S& s, const C* set)
    {
        if (!s.m_text)
            return false;
        Text out;
        out.reserve(static_cast<size_t>(s.m_length));
        for (int32_t i = 0; i < s.m_length; ++i)
            if (!InSet(s.m_text[i], set))
                out += s.m_text[i];
        InstallCopy(s, out.data(), static_cast<int32_t>(out.size()));
        return true;
    }

    static bool ReplaceBetween(S& s, C first, C second, const C* text, int16_t n)
    {
        if (!s.m_text || n < 0)
            return false;
        auto nth = [&](C c) -> int32_t {
            int32_t seen = -1;
            for (int32_t i = 1; i < s.m_length; ++i)
                if (s.m_text[i] == c && ++seen == n)
                    return i;
            return -1;
        };
        int32_t a = nth(first);
        int32_t b = nth(second);
        if (a < 0 || b < 0)
            return false;
        Text out(s.m_text, static_cast<size_t>(a));
        if (text)
            out += text;
        out.append(s.m_text + b + 1, static_cast<size_t>(s.m_length - b - 1));
        InstallCopy(s, out.data(), CheckedLength(out.size()));
        return true;
    }

    static bool EndsWith(const S& s, const C* suffix, int32_t m, bool caseSensitive)
    {
        return m <= s.m_length && Traits::Same(s.GetText() + (s.m_length - m), suffix, m, !caseSensitive);
    }

    static bool EnsureSuffix(S& s, const C* suffix, bool caseSensitive)
    {
        int32_t m = Length(suffix);
        if (m == 0 || EndsWith(s, suffix, m, caseSensitive))
            return false;
        s += suffix;
        return true;
    }

    static bool RemoveSuffix(S& s, const C* suffix, bool caseSensitive)
    {
        int32_t m = Length(suffix);
        if (m == 0 || !EndsWith(s, suffix, m, caseSensitive))
            return false;
        S kept(s.GetText(), s.m_length - m);
        s.Swap(kept);
        return true;
    }

    static bool RemovePrefix(S& s, const C* prefix, bool caseSensitive)
    {
        int32_t m = Length(prefix);
        if (m == 0 || m > s.m_length || !Traits::Same(s.GetText(), prefix, m, !caseSensitive))
            return false;
        S rest = s.Mid(m);
        s.Swap(rest);
        return true;
    }

    static void AppendPath(S& s, const C* component)
    {
        if (!component || !*component)
            return;
        if (component[0] != C('\\')) {
            static const C kBackslash[2] = {C('\\'), 0};
            s.EnsureSuffix(kBackslash, true);
        }
        s += component;
    }
};
