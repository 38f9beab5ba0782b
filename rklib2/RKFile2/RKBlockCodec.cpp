#include "rklib2/RKFile2/RKBlockCodec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rklib2/RKFile2/RKFileBytes.h"

namespace {

constexpr uint8_t kTag0 = 0x4A; // 'J'
constexpr uint8_t kTag1 = 0x43; // 'C'
constexpr size_t kHeader = 6;

using RKFileBytes::Get32;
using RKFileBytes::Put32;

// Extra length of a gamma-coded match, by its distance.
inline uint32_t LengthBonus(uint64_t distance)
{
    if (distance < 0x80)
        return 4;
    if (distance < 0x27F)
        return 0;
    if (distance < 0x37FF)
        return 1;
    if (distance < 0x10000)
        return 2;
    return 3;
}

inline unsigned BitCount(uint64_t v) { return v ? 64u - unsigned(__builtin_clzll(v)) : 0u; }

// ---------------------------------------------------------------- unpacking

// Up to four (bit, more) pairs of a gamma number at once, from 8 bits.
struct GammaStep {
    uint8_t bits;  // the value bits taken
    uint8_t pairs; // pairs taken (1 to 4)
    uint8_t done;  // the last pair taken ends the number
};
constexpr auto kGammaSteps = [] {
    struct {
        GammaStep step[256];
    } t{};
    for (unsigned b = 0; b < 256; ++b) {
        GammaStep s{0, 0, 0};
        for (unsigned i = 0; i < 4; ++i) {
            unsigned pair = (b >> (6 - 2 * i)) & 3;
            s.bits = uint8_t(s.bits << 1 | pair >> 1);
            s.pairs = uint8_t(i + 1);
            if (!(pair & 1)) {
                s.done = 1;
                break;
            }
        }
        t.step[b] = s;
    }
    return t;
}();

} // namespace

uint32_t RKBlockUnpackedLength(const uint8_t* packed, size_t packedLength)
{
    if (!packed || packedLength < kHeader || packed[0] != kTag0 || packed[1] != kTag1)
        return 0;
    return Get32(packed + 2);
}

namespace {

// Where the decoder writes. A caller's buffer of fixed size (U must fit),
// none at all (the block is only followed and counted), or a vector that
// grows as the bytes come, so that room is made only for what was produced.
struct FixedOut {
    static constexpr bool kWrite = true;
    uint8_t* data;
    size_t capacity;
    bool Room(size_t bytes) { return bytes <= capacity; }
};
struct CountOut {
    static constexpr bool kWrite = false;
    uint8_t* data = nullptr;
    size_t capacity = 0;
    bool Room(size_t) { return true; }
};
struct GrowOut {
    static constexpr bool kWrite = true;
    std::vector<uint8_t>& bytes;
    size_t most; // U and the copy slack: never more
    uint8_t* data;
    size_t capacity;
    bool Room(size_t wanted)
    {
        if (wanted <= capacity)
            return true;
        // Doubling keeps growth linear; the step cap keeps what is held
        // close to what was produced.
        constexpr size_t kStep = size_t(1) << 20;
        if (wanted > most)
            return false;
        const size_t grown = std::min(std::max(wanted, capacity + std::min(std::max(capacity, size_t(4096)), kStep)), most);
        try {
            bytes.resize(grown);
        } catch (...) {
            return false;
        }
        data = bytes.data();
        capacity = bytes.size();
        return true;
    }
};

constexpr uint64_t kNoStop = ~uint64_t(0);

// The decoder, resumable: it stops once `stop` bytes exist (a long copy is
// cut there and finished on the next call) and answers 1 then, 2 at the
// block's end command, 0 on any inconsistency.
template <class Out>
int Unpack(const uint8_t* packed, size_t packedLength, RKBlockUnpackState& st, Out& o, uint64_t stop)
{
    constexpr bool kWrite = Out::kWrite;
    if (!packed || packedLength < kHeader || packed[0] != kTag0 || packed[1] != kTag1)
        return 0;
    const uint32_t total = Get32(packed + 2);

    // Bits still to be used, most significant first, in buf; cnt of them
    // valid. Kept in locals (through the macros below) so that the loop
    // holds them in registers.
    const uint8_t* p = packed + kHeader + st.input;
    const uint8_t* const end = packed + kHeader + ((packedLength - kHeader) & ~size_t(3));
    uint64_t buf = st.bits;
    unsigned cnt = st.bitCount;
    uint64_t lastDistance = st.lastDistance;
    unsigned width = st.width;
    uint32_t base = st.base;
    unsigned k = st.k;
    uint32_t produced = st.produced;
    uint8_t* out = o.data;
#define RK_SAVE()                                            \
    do {                                                     \
        st.input = size_t(p - (packed + kHeader));           \
        st.bits = buf;                                       \
        st.bitCount = cnt;                                   \
        st.lastDistance = lastDistance;                      \
        st.width = width;                                    \
        st.base = base;                                      \
        st.k = k;                                            \
        st.produced = produced;                              \
    } while (0)
#define RK_ROOM(bytes)                                       \
    do {                                                     \
        if (!o.Room(bytes))                                  \
            return 0;                                        \
        out = o.data;                                        \
    } while (0)
#define RK_REFILL()                                          \
    do {                                                     \
        if (cnt <= 32 && end - p >= 4) {                     \
            buf |= uint64_t(Get32(p)) << (32 - cnt);        \
            p += 4;                                          \
            cnt += 32;                                       \
        }                                                    \
    } while (0)
    // Fails the block when fewer than n bits are left.
#define RK_NEED(n)                                           \
    do {                                                     \
        if (cnt < unsigned(n)) {                             \
            RK_REFILL();                                     \
            if (cnt < unsigned(n))                           \
                return 0;                                    \
        }                                                    \
    } while (0)
#define RK_SKIP(n)                                           \
    do {                                                     \
        buf <<= (n);                                         \
        cnt -= (n);                                          \
    } while (0)
    // 1 to 32 bits, after RK_NEED.
#define RK_TAKE(var, n)                                      \
    do {                                                     \
        unsigned bits_ = (n);                                \
        var = uint32_t(buf >> (64 - bits_));                 \
        RK_SKIP(bits_);                                      \
    } while (0)
    // Gamma number (2 and up); fails the block when the stream ends or the
    // value cannot be a length or distance of any block.
#define RK_GAMMA(var)                                        \
    do {                                                     \
        uint64_t v_ = 1;                                     \
        for (;;) {                                           \
            if (cnt < 8)                                     \
                RK_REFILL();                                 \
            if (cnt >= 8) {                                  \
                const GammaStep s_ = kGammaSteps.step[buf >> 56]; \
                RK_SKIP(2u * s_.pairs);                      \
                v_ = v_ << s_.pairs | s_.bits;               \
                if (s_.done)                                 \
                    break;                                   \
            } else {                                         \
                uint32_t pair_;                              \
                RK_NEED(2);                                  \
                RK_TAKE(pair_, 2);                           \
                v_ = 2 * v_ + (pair_ >> 1);                  \
                if (!(pair_ & 1))                            \
                    break;                                   \
            }                                                \
            if (v_ >> 33)                                    \
                return 0;                                    \
        }                                                    \
        var = v_;                                            \
    } while (0)

    // Copies length bytes from distance bytes back, one at a time in effect;
    // fails the block when that reaches before the first byte or past U.
    // Past the stop only what reaches it is copied; the rest waits in the
    // state.
#define RK_COPY(distanceArg, lengthArg)                                                   \
    do {                                                                                  \
        const uint64_t distance_ = (distanceArg);                                         \
        uint64_t length_ = (lengthArg);                                                   \
        if (__builtin_expect(distance_ == 0 || distance_ > produced || length_ > total - produced, 0)) \
            return 0;                                                                     \
        if constexpr (!kWrite) {                                                          \
            produced += uint32_t(length_);                                                \
            break;                                                                        \
        }                                                                                 \
        if (stop != kNoStop && produced + length_ > stop) {                               \
            const uint64_t now_ = std::max<uint64_t>(stop > produced ? stop - produced : 0, 1); \
            st.pendingDistance = distance_;                                               \
            st.pendingLength = length_ - now_;                                            \
            length_ = now_;                                                               \
        }                                                                                 \
        RK_ROOM(size_t(produced) + length_);                                              \
        uint8_t* d_ = out + produced;                                                     \
        const uint8_t* s_ = d_ - distance_;                                               \
        produced += uint32_t(length_);                                                    \
        const bool room_ = size_t(produced) + 8 <= o.capacity; /* 8 bytes past it */     \
        if (room_ && distance_ >= 8) {                                                    \
            /* chunks never overlap their own source at distance 8 or more */             \
            uint8_t* e_ = d_ + length_;                                                   \
            do {                                                                          \
                std::memcpy(d_, s_, 8);                                                   \
                d_ += 8;                                                                  \
                s_ += 8;                                                                  \
            } while (d_ < e_);                                                            \
        } else if (room_ && length_ <= distance_) {                                       \
            /* every byte wanted was there before the copy */                             \
            uint64_t chunk_;                                                              \
            std::memcpy(&chunk_, s_, 8);                                                  \
            std::memcpy(d_, &chunk_, 8);                                                  \
        } else if (distance_ == 1) {                                                      \
            std::memset(d_, *s_, length_);                                                \
        } else {                                                                          \
            for (uint64_t i_ = 0; i_ < length_; ++i_)                                     \
                d_[i_] = s_[i_];                                                          \
        }                                                                                 \
    } while (0)

    for (;;) {
        if (produced >= stop) {
            RK_SAVE();
            return 1;
        }
        if (st.pendingLength) {
            const uint64_t length = st.pendingLength;
            st.pendingLength = 0;
            RK_COPY(st.pendingDistance, length);
            continue;
        }
        // Room for every command but the copies and the raw runs.
        RK_ROOM(std::min<size_t>(total, size_t(produced) + 64));
        RK_REFILL();
        if (cnt >= 32) {
            // Fast path: the fixed-size commands, decoded from the bits held.
            const uint64_t top = buf;
            if (top >> 63) {
                // a run of literals while the bits held last
                do {
                    if (__builtin_expect(produced >= total, 0))
                        return 0;
                    if constexpr (kWrite)
                        out[produced] = uint8_t(uint32_t((buf << 1) >> (64 - width)) + base);
                    ++produced;
                    RK_SKIP(1 + width);
                } while (cnt >= 9 && (buf >> 63));
                continue;
            }
            if (top >> 62) {
                if (((top >> 60) & 3) == 0) {
                    // 01 00: a repeat match, the commonest gamma match
                    uint64_t length;
                    RK_SKIP(4);
                    RK_GAMMA(length);
                    RK_COPY(lastDistance, length);
                    continue;
                }
                RK_SKIP(2);
                goto gammaMatch;
            } else {
                if (!(top >> 61)) {
                    uint32_t d = uint32_t(top >> 54) & 0x7F;
                    if (d) {
                        RK_SKIP(12);
                        RK_COPY(d, (uint32_t(top >> 52) & 3) + 2);
                        lastDistance = d;
                        continue;
                    }
                } else {
                    uint32_t v = uint32_t(top >> 57) & 0xF;
                    if (v) {
                        RK_SKIP(7);
                        if (produced >= total || v - 1 > produced)
                            return 0;
                        if constexpr (kWrite)
                            out[produced] = v == 1 ? 0 : out[produced - (v - 1)];
                        ++produced;
                        continue;
                    }
                }
            }
        }
        uint32_t bit;
        RK_NEED(1);
        RK_TAKE(bit, 1);
        if (bit) {
            // 1: literal
            uint32_t v;
            RK_NEED(width);
            RK_TAKE(v, width);
            if (produced >= total)
                return 0;
            if constexpr (kWrite)
                out[produced] = uint8_t(v + base);
            ++produced;
            continue;
        }
        RK_NEED(1);
        RK_TAKE(bit, 1);
        if (bit) {
        gammaMatch:
            // 01: gamma match
            uint64_t g, length, distance;
            RK_GAMMA(g);
            if (g == 2) {
                RK_GAMMA(length);
                distance = lastDistance;
            } else {
                uint64_t high = g - 3;
                if (k >= 32 && high)
                    return 0;
                uint64_t low = 0;
                unsigned left = k;
                while (left) {
                    unsigned n = std::min(left, 32u);
                    uint32_t part;
                    RK_NEED(n);
                    RK_TAKE(part, n);
                    low = (low << n) | part;
                    left -= n;
                }
                distance = (high << k) | low;
                RK_GAMMA(length);
                length += LengthBonus(distance);
                lastDistance = distance;
            }
            RK_COPY(distance, length);
            continue;
        }
        RK_NEED(1);
        RK_TAKE(bit, 1);
        if (!bit) {
            // 000: short match, end, or K
            uint32_t d, n;
            RK_NEED(9);
            RK_TAKE(d, 7);
            RK_TAKE(n, 2);
            if (d) {
                RK_COPY(d, n + 2);
                lastDistance = d;
            } else if (n == 0) {
                RK_SAVE();
                return 2;
            } else {
                RK_NEED(n + 3);
                RK_TAKE(k, n + 3);
                if (k == 0)
                    return 0;
            }
            continue;
        }
        // 001: near byte, zero byte, or literal control
        uint32_t v;
        RK_NEED(4);
        RK_TAKE(v, 4);
        if (v >= 2) {
            RK_COPY(v - 1, 1);
        } else if (v == 1) {
            if (produced >= total)
                return 0;
            if constexpr (kWrite)
                out[produced] = 0;
            ++produced;
        } else {
            RK_NEED(1);
            RK_TAKE(bit, 1);
            if (bit) {
                // raw runs cost as many packed bytes as they give: no stop
                do {
                    if (total - produced < 256)
                        return 0;
                    RK_ROOM(size_t(produced) + 256);
                    for (int i = 0; i < 256; i += 4) {
                        uint32_t word;
                        RK_NEED(32);
                        RK_TAKE(word, 32);
                        if constexpr (kWrite)
                            Put32(out + produced, __builtin_bswap32(word));
                        produced += 4;
                    }
                    RK_NEED(1);
                    RK_TAKE(bit, 1);
                } while (bit);
            } else {
                uint32_t w;
                RK_NEED(1);
                RK_TAKE(w, 1);
                width = 7 + w;
                base = 0;
                if (width == 7) {
                    RK_NEED(8);
                    RK_TAKE(base, 8);
                }
            }
        }
    }
#undef RK_COPY
#undef RK_GAMMA
#undef RK_TAKE
#undef RK_SKIP
#undef RK_NEED
#undef RK_REFILL
#undef RK_ROOM
#undef RK_SAVE
}

template <class Out>
uint32_t UnpackWhole(const uint8_t* packed, size_t packedLength, Out& o)
{
    RKBlockUnpackState st;
    return Unpack(packed, packedLength, st, o, kNoStop) == 2 ? st.produced : 0;
}

} // namespace

uint32_t RKBlockUnpack(const uint8_t* packed, size_t packedLength, uint8_t* out, size_t outCapacity)
{
    const uint32_t total = RKBlockUnpackedLength(packed, packedLength);
    if (total > outCapacity || (total && !out))
        return 0;
    FixedOut o{out, outCapacity};
    return UnpackWhole(packed, packedLength, o);
}

uint32_t RKBlockCheck(const uint8_t* packed, size_t packedLength)
{
    CountOut o;
    return UnpackWhole(packed, packedLength, o);
}

int RKBlockUnpackSome(const uint8_t* packed, size_t packedLength, RKBlockUnpackState& state,
                      std::vector<uint8_t>& out, uint32_t until)
{
    const uint32_t total = RKBlockUnpackedLength(packed, packedLength);
    if (state.produced > out.size())
        return 0;
    GrowOut o{out, size_t(total) + 8, out.data(), out.size()};
    // The last byte is followed on to the end command, so that a block is
    // only whole when all of it holds.
    return Unpack(packed, packedLength, state, o, until >= total ? kNoStop : uint64_t(until));
}

// ---------------------------------------------------------------- packing

namespace {

// Tuning of the match search beyond the stream's own rules: how many chain
// candidates one search looks at, and the length at which it stops looking.
constexpr unsigned kMaxChain = 32;
constexpr uint32_t kNiceLength = 255;
// Matches at least this long are coded without looking one position ahead;
// after one at least kGoodLength long the look-ahead walks a shorter chain.
constexpr uint32_t kLazyLimit = 32;
constexpr uint32_t kGoodLength = 8;

struct WriterState {
    size_t pos = 0; // bytes of whole words stored
    uint64_t acc = 0;
    unsigned bits = 0; // bits pending in acc (below 32)
};

class BitWriter {
public:
    BitWriter(uint8_t* out, size_t capacity) : m_out(out), m_capacity(capacity) {}

    // n in 1..32, value below 2^n.
    inline void Put(uint32_t value, unsigned n)
    {
        m_s.acc = (m_s.acc << n) | value;
        m_s.bits += n;
        if (m_s.bits >= 32) {
            m_s.bits -= 32;
            uint32_t word = uint32_t(m_s.acc >> m_s.bits);
            if (m_s.pos + 4 <= m_capacity)
                Put32(m_out + m_s.pos, word);
            else
                m_overflow = true;
            m_s.pos += 4;
        }
    }
    // Gamma number v >= 2: every bit below the leading one, each followed by
    // 1, except the last, which is followed by 0.
    inline void PutGamma(uint32_t v)
    {
        unsigned b = BitCount(v);
        for (int i = int(b) - 2; i >= 0; --i)
            Put(((v >> i) & 1) << 1 | (i > 0 ? 1u : 0u), 2);
    }
    uint64_t BitsWritten() const { return uint64_t(m_s.pos) * 8 + m_s.bits; }
    size_t BytesWritten() const { return m_s.pos + (m_s.bits + 7) / 8; }
    bool Overflow() const { return m_overflow; }
    const WriterState& State() const { return m_s; }
    void Restore(const WriterState& s) { m_s = s; }
    void PadToWord()
    {
        if (m_s.bits)
            Put(0, 32 - m_s.bits);
    }

private:
    uint8_t* m_out;
    size_t m_capacity;
    WriterState m_s;
    bool m_overflow = false;
};

struct Match {
    uint32_t distance = 0;
    uint32_t length = 0;
    int gain = 0;
    bool valid = false;
};

class Packer {
public:
    struct HeadEntry {
        uint32_t node;  // newest position + 1 with this hash, or 0
        uint32_t bytes; // its first three bytes
    };
    static size_t TableBytes(unsigned hashBits, uint32_t ring)
    {
        return 65536 * sizeof(uint32_t) + (size_t(1) << hashBits) * sizeof(HeadEntry) + size_t(ring) * sizeof(uint32_t);
    }

    Packer(const uint8_t* src, uint32_t n, uint32_t window, uint8_t* tables, unsigned hashBits, uint32_t ringMask,
           BitWriter& out)
        : m_src(src), m_n(n), m_window(window), m_last2(reinterpret_cast<uint32_t*>(tables)),
          m_head(reinterpret_cast<HeadEntry*>(tables + 65536 * sizeof(uint32_t))),
          m_chain(reinterpret_cast<uint32_t*>(tables + 65536 * sizeof(uint32_t) + (size_t(1) << hashBits) * sizeof(HeadEntry))),
          m_hashShift(32 - hashBits), m_ringMask(ringMask), m_out(out)
    {
    }

    bool Run(RKBlockProgressFn progress, void* context);

private:
    struct Checkpoint {
        uint32_t inPos = 0;
        WriterState out;
        unsigned k = 8;
        uint32_t lastDistance = 1;
        unsigned width = 8;
        uint32_t base = 0;
        bool afterRaw = false;
        WriterState beforeClose; // where the closing 0 bit of the raw run went
    };

    void Probe(uint32_t pos, unsigned& width, uint32_t& base) const;
    void PutLiteralControl()
    {
        m_out.Put(0x20, 8); // 001 0000 0
        m_out.Put(m_width - 7, 1);
        if (m_width == 7)
            m_out.Put(m_base, 8);
    }
    static uint32_t Load24(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }
    uint32_t Hash3(uint32_t bytes) const { return (bytes * 2654435761u) >> m_hashShift; }
    void InsertUpTo(uint32_t pos)
    {
        uint32_t end = std::min(pos, m_n - 1);
        while (m_inserted < end) {
            uint32_t p = m_inserted++;
            m_last2[uint32_t(m_src[p]) | uint32_t(m_src[p + 1]) << 8] = p + 1;
            if (p + 2 < m_n) {
                uint32_t bytes = Load24(m_src + p);
                HeadEntry& e = m_head[Hash3(bytes)];
                m_chain[p & m_ringMask] = e.bytes == bytes ? e.node : 0;
                e.node = p + 1;
                e.bytes = bytes;
            }
        }
        if (m_inserted < pos)
            m_inserted = pos;
    }
    uint32_t MatchLength(uint32_t pos, uint32_t cand, uint32_t bound) const
    {
        const uint8_t* a = m_src + pos;
        const uint8_t* b = m_src + cand;
        uint32_t len = 0;
        while (bound - len >= 8) {
            uint64_t x, y;
            std::memcpy(&x, a + len, 8);
            std::memcpy(&y, b + len, 8);
            if (uint64_t d = x ^ y)
                return len + unsigned(__builtin_ctzll(d)) / 8;
            len += 8;
        }
        while (len < bound && a[len] == b[len])
            ++len;
        return len;
    }
    int Cost(uint32_t distance, uint32_t length) const
    {
        if (distance != m_lastDistance && distance <= 0x7F && length <= 5)
            return 9;
        int cost;
        uint32_t adjusted = length;
        if (distance == m_lastDistance) {
            cost = -1;
        } else {
            cost = 10 + 2 * (int(BitCount((distance >> m_k) + 3)) - 1);
            uint32_t bonus = LengthBonus(distance);
            adjusted = length >= bonus ? length - bonus : 0;
        }
        if (adjusted < 2)
            return 0xFFFFF;
        return cost + 2 * (int(BitCount(adjusted)) - 1);
    }
    void Consider(Match& best, uint32_t pos, uint32_t cand, uint32_t bound) const;
    Match Search(uint32_t pos, uint32_t bound, unsigned chain);
    void PutLiteral(uint32_t pos);
    void PutMatch(const Match& m);

    const uint8_t* m_src;
    uint32_t m_n;
    uint32_t m_window;
    uint32_t* m_last2; // newest position + 1 per two-byte value
    HeadEntry* m_head; // per hash of three bytes
    uint32_t* m_chain; // older position + 1 with the same three bytes, by position
    unsigned m_hashShift;
    uint32_t m_ringMask;
    BitWriter& m_out;
    uint32_t m_inserted = 0;

    unsigned m_k = 8;
    uint32_t m_lastDistance = 1;
    unsigned m_width = 8;
    uint32_t m_base = 0;
};

void Packer::Probe(uint32_t pos, unsigned& width, uint32_t& base) const
{
    uint32_t count = std::min<uint32_t>(1024, m_n - pos);
    // Smallest non-zero byte: zero wraps to the top when one is taken off.
    uint8_t loLess = 255, hi = 0;
    const uint8_t* p = m_src + pos;
    for (uint32_t i = 0; i < count; ++i) {
        loLess = std::min<uint8_t>(loLess, uint8_t(p[i] - 1));
        hi = std::max(hi, p[i]);
    }
    unsigned lo = std::min(255u, loLess + 1u);
    if (lo != hi) {
        if (((hi - lo) & 0xFF) >= 128) {
            width = 8;
            base = 0;
        } else {
            width = 7;
            base = lo;
        }
    } else if (count && p[0] == lo) {
        if (((lo - base) & 0xFF) >= (1u << width)) {
            width = 8;
            base = 0;
        }
    } else {
        width = 7;
        base = lo;
    }
}

// Scores one earlier position as a match for pos.
inline void Packer::Consider(Match& best, uint32_t pos, uint32_t cand, uint32_t bound) const
{
    uint32_t need = best.valid ? best.length : 2;
    if (m_src[cand + need - 1] != m_src[pos + need - 1] || m_src[cand + need - 2] != m_src[pos + need - 2])
        return;
    uint32_t length = MatchLength(pos, cand, bound);
    if (length < need)
        return;
    uint32_t distance = pos - cand;
    int gain = 8 * int(length) + 1 - Cost(distance, length);
    if (gain > 0 && gain > best.gain) {
        best.distance = distance;
        best.length = length;
        best.gain = gain;
        best.valid = true;
    }
}

Match Packer::Search(uint32_t pos, uint32_t bound, unsigned chain)
{
    Match best;
    if (bound < 2 || pos + 1 >= m_n)
        return best;
    InsertUpTo(pos);
    if (pos + 3 < m_n) {
        // The next search is most often one position on.
        __builtin_prefetch(&m_head[Hash3(Load24(m_src + pos + 1))]);
        __builtin_prefetch(&m_last2[uint32_t(m_src[pos + 1]) | uint32_t(m_src[pos + 2]) << 8]);
    }
    const uint32_t oldest = pos > m_window ? pos - m_window : 0;
    // The last distance codes cheapest; then the nearest earlier position
    // with the same two bytes.
    if (m_lastDistance <= pos && pos - m_lastDistance >= oldest)
        Consider(best, pos, pos - m_lastDistance, bound);
    // Two-byte matches pay only below distance 0x27F (longer distances carry
    // a length bonus); the three-byte chain finds everything else.
    uint32_t near = m_last2[uint32_t(m_src[pos]) | uint32_t(m_src[pos + 1]) << 8];
    uint32_t tried = UINT32_MAX;
    if (near && near - 1 < pos && pos - (near - 1) < 0x27F && pos - (near - 1) != m_lastDistance) {
        tried = near - 1;
        Consider(best, pos, tried, bound);
    }
    if (bound < 3 || pos + 2 >= m_n)
        return best;
    const uint32_t nice = std::min(bound, kNiceLength);
    if (best.valid && best.length >= nice)
        return best;
    // Longer matches: the chain of earlier positions with the same three
    // bytes, newest first.
    const uint32_t bytes = Load24(m_src + pos);
    const HeadEntry& e = m_head[Hash3(bytes)];
    uint32_t node = e.bytes == bytes ? e.node : 0;
    uint32_t previous = UINT32_MAX;
    while (node) {
        uint32_t cand = node - 1;
        // Positions only grow older along a chain; anything else is a
        // reused ring slot.
        if (cand >= previous)
            break;
        previous = cand;
        if (cand < pos) { // later positions are there after a raw run went back
            if (cand < oldest)
                break;
            if (pos - cand != m_lastDistance && cand != tried) {
                Consider(best, pos, cand, bound);
                if (best.valid && best.length >= nice)
                    break;
                if (best.valid && best.distance == 1 && best.length > 0x40)
                    break;
            }
            if (--chain == 0)
                break;
        }
        node = m_chain[cand & m_ringMask];
    }
    return best;
}

void Packer::PutLiteral(uint32_t pos)
{
    uint8_t b = m_src[pos];
    if (b == 0) {
        m_out.Put(0x11, 7); // 001 0001
        return;
    }
    uint32_t h = std::min(pos, m_window);
    uint32_t nearCount = std::min<uint32_t>(h, 14);
    for (uint32_t d = 1; d <= nearCount; ++d) {
        if (m_src[pos - d] == b) {
            m_out.Put(0x10 | (d + 1), 7); // 001 dddd
            return;
        }
    }
    uint32_t v = (uint32_t(b) - m_base) & 0xFF;
    if (v >> m_width) {
        // Outside what the probe saw: switch to full bytes first.
        m_width = 8;
        m_base = 0;
        PutLiteralControl();
        v = b;
    }
    m_out.Put(1, 1);
    m_out.Put(v, m_width);
}

void Packer::PutMatch(const Match& m)
{
    if (m.distance == m_lastDistance) {
        m_out.Put(1, 2); // 01
        m_out.PutGamma(2);
        m_out.PutGamma(m.length);
    } else if (m.distance <= 0x7F && m.length <= 5) {
        m_out.Put(0, 3); // 000
        m_out.Put(m.distance, 7);
        m_out.Put(m.length - 2, 2);
    } else {
        m_out.Put(1, 2);
        m_out.PutGamma((m.distance >> m_k) + 3);
        m_out.Put(m.distance & ((1u << m_k) - 1), m_k);
        m_out.PutGamma(m.length - LengthBonus(m.distance));
    }
    m_lastDistance = m.distance;
}

bool Packer::Run(RKBlockProgressFn progress, void* context)
{
    const uint32_t n = m_n;
    uint32_t pos = 0;
    m_width = 8;
    m_base = 0;
    Probe(0, m_width, m_base);
    PutLiteralControl();
    uint32_t probePos = 0;
    bool forceProbe = false;

    Checkpoint cp;
    cp.out = m_out.State();
    cp.width = m_width;
    cp.base = m_base;

    Match carried;
    unsigned steps = 0;

    while (pos < n) {
        if (forceProbe || pos - probePos >= 1024) {
            unsigned width = m_width;
            uint32_t base = m_base;
            Probe(pos, width, base);
            if (width != m_width || base != m_base) {
                m_width = width;
                m_base = base;
                PutLiteralControl();
            }
            probePos = pos;
            forceProbe = false;
        }
        uint32_t h = std::min(pos, m_window);
        if (h > 0xC000) {
            unsigned want = h <= 0x10000 ? 9 : 10;
            if (m_k != want) {
                m_out.Put(1, 12); // 000 0000000 01
                m_out.Put(want, 4);
                m_k = want;
            }
        }

        uint32_t lmax = std::min(m_window - 1, n - pos);
        bool literal = true;
        Match cur;
        if (lmax >= 4) {
            if (carried.valid) {
                cur = carried;
                cur.gain += 3;
            } else {
                cur = Search(pos, lmax, kMaxChain);
            }
            carried.valid = false;
            if (cur.valid && cur.gain >= 8 - int(m_width)) {
                literal = false;
                if (cur.length < kLazyLimit) {
                    Match next = Search(pos + 1, lmax - 1, cur.length >= kGoodLength ? kMaxChain / 4 : kMaxChain);
                    if (next.valid && next.gain >= 3)
                        next.gain -= 3;
                    if (next.valid && next.gain > cur.gain) {
                        literal = true;
                        carried = next;
                    }
                }
            }
        }
        if (literal) {
            PutLiteral(pos);
            pos += 1;
        } else {
            PutMatch(cur);
            pos += cur.length;
        }

        if (pos - cp.inPos >= 256) {
            if (m_out.BitsWritten() - (uint64_t(cp.out.pos) * 8 + cp.out.bits) <= uint64_t(pos - cp.inPos) * 8) {
                cp.inPos = pos;
                cp.out = m_out.State();
                cp.k = m_k;
                cp.lastDistance = m_lastDistance;
                cp.width = m_width;
                cp.base = m_base;
                cp.afterRaw = false;
            } else {
                // Coding did not pay for these bytes: send 256 of them raw.
                m_k = cp.k;
                m_lastDistance = cp.lastDistance;
                m_width = cp.width;
                m_base = cp.base;
                if (cp.afterRaw) {
                    m_out.Restore(cp.beforeClose);
                    m_out.Put(1, 1);
                } else {
                    m_out.Restore(cp.out);
                    m_out.Put(0x21, 8); // 001 0000 1
                }
                const uint8_t* raw = m_src + cp.inPos;
                for (int i = 0; i < 256; i += 4)
                    m_out.Put(uint32_t(raw[i]) << 24 | uint32_t(raw[i + 1]) << 16 | uint32_t(raw[i + 2]) << 8 | raw[i + 3], 32);
                pos = cp.inPos + 256;
                cp.beforeClose = m_out.State();
                m_out.Put(0, 1);
                cp.inPos = pos;
                cp.out = m_out.State();
                cp.afterRaw = true;
                carried.valid = false;
                forceProbe = true;
            }
        }

        if (++steps % 96 == 0 && progress && !progress(context, pos, uint32_t(kHeader + m_out.BytesWritten())))
            return false;
        if (m_out.Overflow() || kHeader + m_out.BytesWritten() > n)
            return false;
    }
    if (progress)
        progress(context, pos, uint32_t(kHeader + m_out.BytesWritten()));
    m_out.Put(0, 12); // end: 000 0000000 00
    m_out.PadToWord();
    return !m_out.Overflow() && kHeader + m_out.BytesWritten() <= n;
}

void* DefaultAllocate(size_t bytes) { return std::malloc(bytes); }
void DefaultRelease(void* memory) { std::free(memory); }

} // namespace

uint32_t RKBlockPack(const uint8_t* source, uint32_t n, uint8_t* out, uint32_t windowSize, RKBlockAllocFn allocate,
                     RKBlockFreeFn release, RKBlockProgressFn progress, void* context)
{
    if (!out || (n && !source))
        return 0;
    if (!allocate || !release) {
        allocate = DefaultAllocate;
        release = DefaultRelease;
    }
    uint32_t window = std::clamp<uint32_t>(windowSize, 1024, 0xFFFFFFE);
    window = std::min(window, n);
    if (window == 0)
        return 0; // nothing to pack; an empty block never shrinks

    // Positions index the chain directly when the window spans the block.
    uint32_t ring = 1;
    unsigned ringBits = 0;
    while (ring < std::min<uint64_t>(uint64_t(window) + 1, n)) {
        ring <<= 1;
        ++ringBits;
    }
    // About two positions per hash value at most: random data then walks
    // short chains.
    const unsigned hashBits = std::clamp(ringBits - 1, 12u, 16u);
    const size_t tableBytes = Packer::TableBytes(hashBits, ring);
    auto* tables = static_cast<uint8_t*>(allocate(tableBytes));
    if (!tables)
        return 0;
    std::memset(tables, 0, tableBytes);

    out[0] = kTag0;
    out[1] = kTag1;
    Put32(out + 2, n);
    BitWriter writer(out + kHeader, size_t(RKBlockPackBound(n)) + 10 - kHeader);
    Packer packer(source, n, window, tables, hashBits, ring - 1, writer);
    bool ok = packer.Run(progress, context);
    release(tables);
    if (!ok)
        return 0;
    return uint32_t(kHeader + writer.BytesWritten());
}
