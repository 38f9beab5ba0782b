#include "imagefilters/Inflater.h"

#include <cstdlib>
#include <cstring>

namespace InflaterLocal {

constexpr uint32_t kMask = kInflateWindowSize - 1;

enum BlockMode : uint8_t {
    kHeader,
    kStoredLengths,
    kStoredCopy,
    kTableHeader,
    kCodeLengthLengths,
    kCodeLengths,
    kLength,
    kLengthExtra,
    kDistance,
    kDistanceExtra,
    kCopy,
    kDrain,
    kDone,
    kBad,
};

enum : uint8_t {
    kOpLiteral = 0x00,
    kOpBase = 0x10, // | extra bits
    kOpEnd = 0x20,
    kOpLink = 0x40, // | sub-table bits
    kOpInvalid = 0x80,
};

enum TableKind { kCodeLengthKind, kLiteralKind, kDistanceKind };

const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtraBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistanceExtraBits[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
const uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

InflateCode SymbolCode(TableKind kind, uint32_t symbol, uint8_t bits)
{
    InflateCode code{kOpInvalid, bits, 0};
    switch (kind) {
    case kCodeLengthKind:
        code.op = kOpLiteral;
        code.value = static_cast<uint16_t>(symbol);
        break;
    case kLiteralKind:
        if (symbol < 256) {
            code.op = kOpLiteral;
            code.value = static_cast<uint16_t>(symbol);
        } else if (symbol == 256) {
            code.op = kOpEnd;
        } else if (symbol < 286) {
            code.op = static_cast<uint8_t>(kOpBase | kLengthExtraBits[symbol - 257]);
            code.value = kLengthBase[symbol - 257];
        }
        break;
    case kDistanceKind:
        if (symbol < 30) {
            code.op = static_cast<uint8_t>(kOpBase | kDistanceExtraBits[symbol]);
            code.value = kDistanceBase[symbol];
        }
        break;
    }
    return code;
}

void FreeTable(InflateTable& table)
{
    std::free(table.codes);
    table.codes = nullptr;
    table.rootBits = 0;
}

uint32_t Reverse(uint32_t code, uint32_t length)
{
    uint32_t out = 0;
    for (uint32_t i = 0; i < length; ++i) {
        out = (out << 1) | (code & 1);
        code >>= 1;
    }
    return out;
}

// The canonical code of the lengths as a first level of rootBits and one
// sub-table per first-level prefix of longer codes. 0, -3 or -4.
int BuildTable(const uint16_t* lengths, uint32_t count, uint8_t rootBits, TableKind kind, bool anyIncomplete,
               InflateTable& table)
{
    FreeTable(table);
    uint32_t counts[16] = {};
    for (uint32_t s = 0; s < count; ++s)
        counts[lengths[s]]++;
    uint32_t maxLength = 0;
    for (uint32_t l = 1; l < 16; ++l)
        if (counts[l])
            maxLength = l;
    const uint32_t rootSize = 1u << rootBits;
    if (maxLength == 0) {
        // No symbol at all: any decode is bad data.
        table.codes = static_cast<InflateCode*>(std::malloc(rootSize * sizeof(InflateCode)));
        if (!table.codes)
            return kInflateNoMemory;
        for (uint32_t i = 0; i < rootSize; ++i)
            table.codes[i] = InflateCode{kOpInvalid, 0, 0};
        table.rootBits = rootBits;
        return 0;
    }
    int32_t left = 1;
    for (uint32_t l = 1; l < 16; ++l) {
        left = left * 2 - static_cast<int32_t>(counts[l]);
        if (left < 0)
            return kInflateBadData;
    }
    if (left > 0 && !anyIncomplete && maxLength != 1)
        return kInflateBadData;

    uint32_t next[16] = {};
    uint32_t code = 0;
    counts[0] = 0;
    for (uint32_t l = 1; l < 16; ++l) {
        code = (code + counts[l - 1]) << 1;
        next[l] = code;
    }
    uint8_t subBits[512] = {};
    uint32_t assigned[16];
    std::memcpy(assigned, next, sizeof next);
    for (uint32_t s = 0; s < count; ++s) {
        uint32_t l = lengths[s];
        if (l <= rootBits)
            continue;
        uint32_t reversed = Reverse(assigned[l]++, l);
        uint32_t prefix = reversed & (rootSize - 1);
        if (l - rootBits > subBits[prefix])
            subBits[prefix] = static_cast<uint8_t>(l - rootBits);
    }
    uint32_t offsets[512];
    uint32_t total = rootSize;
    for (uint32_t p = 0; p < rootSize; ++p) {
        offsets[p] = total;
        if (subBits[p])
            total += 1u << subBits[p];
    }
    auto* codes = static_cast<InflateCode*>(std::malloc(total * sizeof(InflateCode)));
    if (!codes)
        return kInflateNoMemory;
    for (uint32_t i = 0; i < rootSize; ++i)
        codes[i] = InflateCode{kOpInvalid, rootBits, 0};
    for (uint32_t p = 0; p < rootSize; ++p) {
        if (!subBits[p])
            continue;
        codes[p] = InflateCode{static_cast<uint8_t>(kOpLink | subBits[p]), rootBits, static_cast<uint16_t>(offsets[p])};
        for (uint32_t i = 0; i < (1u << subBits[p]); ++i)
            codes[offsets[p] + i] = InflateCode{kOpInvalid, subBits[p], 0};
    }
    for (uint32_t s = 0; s < count; ++s) {
        uint32_t l = lengths[s];
        if (l == 0)
            continue;
        uint32_t reversed = Reverse(next[l]++, l);
        if (l <= rootBits) {
            InflateCode entry = SymbolCode(kind, s, static_cast<uint8_t>(l));
            for (uint32_t i = reversed; i < rootSize; i += 1u << l)
                codes[i] = entry;
        } else {
            uint32_t prefix = reversed & (rootSize - 1);
            uint32_t subLength = l - rootBits;
            InflateCode entry = SymbolCode(kind, s, static_cast<uint8_t>(subLength));
            for (uint32_t i = reversed >> rootBits; i < (1u << subBits[prefix]); i += 1u << subLength)
                codes[offsets[prefix] + i] = entry;
        }
    }
    table.codes = codes;
    table.rootBits = rootBits;
    return 0;
}

int BuildFixedTables(InflateStream& s)
{
    uint16_t lengths[288];
    for (uint32_t i = 0; i < 144; ++i)
        lengths[i] = 8;
    for (uint32_t i = 144; i < 256; ++i)
        lengths[i] = 9;
    for (uint32_t i = 256; i < 280; ++i)
        lengths[i] = 7;
    for (uint32_t i = 280; i < 288; ++i)
        lengths[i] = 8;
    int code = BuildTable(lengths, 288, 7, kLiteralKind, false, s.literalTable);
    if (code != 0)
        return code;
    for (uint32_t i = 0; i < 32; ++i)
        lengths[i] = 5;
    return BuildTable(lengths, 32, 5, kDistanceKind, true, s.distanceTable);
}

void FreeBlockTables(InflateStream& s)
{
    FreeTable(s.literalTable);
    FreeTable(s.distanceTable);
    FreeTable(s.codeLengthTable);
}

// The state of one call, held in locals so that byte stores through the
// window do not force the stream's fields back to memory.
struct Call {
    InflateStream& s;
    const uint8_t* in;
    const uint8_t* inEnd;
    const uint8_t* inStart;
    uint64_t bits;
    uint32_t count;
    uint8_t* window;
    uint32_t write;
    uint32_t pending;
    uint8_t* out;
    uint32_t room;

    explicit Call(InflateStream& stream)
        : s(stream), in(stream.nextIn), inEnd(stream.nextIn + stream.availIn), inStart(stream.nextIn),
          bits(stream.bitBuffer), count(stream.bitCount), window(stream.window), write(stream.writePosition),
          pending(stream.pending), out(stream.nextOut), room(stream.availOut)
    {
    }

    void Save()
    {
        s.totalIn += static_cast<uint32_t>(in - inStart);
        s.nextIn = in;
        s.availIn = static_cast<uint16_t>(inEnd - in);
        s.bitBuffer = bits;
        s.bitCount = static_cast<uint16_t>(count);
        s.writePosition = static_cast<uint16_t>(write);
        s.pending = pending;
        s.totalOut += static_cast<uint32_t>(out - s.nextOut);
        s.nextOut = out;
        s.availOut = static_cast<uint16_t>(room);
    }

    bool Pull()
    {
        if (in == inEnd)
            return false;
        bits |= uint64_t(*in++) << count;
        count += 8;
        return true;
    }
    bool Need(uint32_t wanted)
    {
        while (count < wanted)
            if (!Pull())
                return false;
        return true;
    }
    uint32_t Peek(uint32_t wanted) const { return static_cast<uint32_t>(bits & ((uint64_t(1) << wanted) - 1)); }
    void Drop(uint32_t dropped)
    {
        bits >>= dropped;
        count -= dropped;
    }

    void Flush()
    {
        while (pending && room) {
            uint32_t read = (write - pending) & kMask;
            uint32_t run = kInflateWindowSize - read;
            if (run > pending)
                run = pending;
            if (run > room)
                run = room;
            std::memcpy(out, window + read, run);
            out += run;
            room -= run;
            pending -= run;
        }
    }
    uint32_t Free() const { return kInflateWindowSize - pending; }
    // Room in the window for at least one byte, after handing out what the
    // output takes.
    bool MakeRoom()
    {
        if (pending < kInflateWindowSize)
            return true;
        Flush();
        return pending < kInflateWindowSize;
    }
    void Put(uint8_t byte)
    {
        window[write] = byte;
        write = (write + 1) & kMask;
        ++pending;
        if (write == 0)
            Flush();
    }
    // Copies length bytes from distance back; length fits the window's free
    // space.
    void CopyMatch(uint32_t distance, uint32_t length)
    {
        while (length) {
            uint32_t source = (write - distance) & kMask;
            uint32_t chunk = length;
            if (chunk > kInflateWindowSize - write)
                chunk = kInflateWindowSize - write;
            if (chunk > kInflateWindowSize - source)
                chunk = kInflateWindowSize - source;
            uint8_t* to = window + write;
            const uint8_t* from = window + source;
            if (source > write) {
                std::memmove(to, from, chunk);
            } else if (distance >= chunk) {
                std::memcpy(to, from, chunk);
            } else if (distance == 1) {
                std::memset(to, *from, chunk);
            } else {
                for (uint32_t i = 0; i < chunk; ++i)
                    to[i] = from[i];
            }
            write = (write + chunk) & kMask;
            pending += chunk;
            length -= chunk;
            if (write == 0)
                Flush();
        }
    }

    // Decodes one symbol of the table, consuming its bits; false when the
    // input ran out first (nothing consumed).
    bool Decode(const InflateTable& table, InflateCode& result)
    {
        const uint32_t rootMask = (1u << table.rootBits) - 1;
        InflateCode entry;
        for (;;) {
            entry = table.codes[bits & rootMask];
            if (entry.bits <= count)
                break;
            if (!Pull())
                return false;
        }
        if (!(entry.op & kOpLink)) {
            Drop(entry.bits);
            result = entry;
            return true;
        }
        const uint32_t subMask = (1u << (entry.op & 0x0F)) - 1;
        InflateCode sub;
        for (;;) {
            sub = table.codes[entry.value + ((bits >> entry.bits) & subMask)];
            if (uint32_t(entry.bits) + sub.bits <= count)
                break;
            if (!Pull())
                return false;
        }
        Drop(entry.bits + sub.bits);
        result = sub;
        return true;
    }

    // Gives back the whole bytes the bit buffer holds, as far as they were
    // taken in this call.
    void GiveBack()
    {
        uint32_t bytes = count / 8;
        uint32_t taken = static_cast<uint32_t>(in - inStart);
        if (bytes > taken)
            bytes = taken;
        in -= bytes;
        count -= bytes * 8;
        bits &= count ? (uint64_t(1) << count) - 1 : 0;
    }

    int FastHuffman();
    int Blocks();
};

inline uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v; // little-endian host
}

// Literal and length symbols while at least 8 input bytes and 258 bytes of
// window are free, with 64-bit refills. Answers 0 to go on in the careful
// loop, or a block mode change is left in the stream.
int Call::FastHuffman()
{
    const InflateCode* lit = s.literalTable.codes;
    const InflateCode* dist = s.distanceTable.codes;
    const uint32_t litMask = (1u << s.literalTable.rootBits) - 1;
    const uint32_t distMask = (1u << s.distanceTable.rootBits) - 1;
    while (inEnd - in >= 8 && Free() >= 258) {
        bits |= Load64(in) << count;
        in += (63 - count) >> 3;
        count |= 56;
        InflateCode e = lit[bits & litMask];
        if (e.op & kOpLink) {
            uint32_t sub = e.op & 0x0F;
            uint32_t base = e.value;
            bits >>= e.bits;
            count -= e.bits;
            e = lit[base + (bits & ((1u << sub) - 1))];
        }
        bits >>= e.bits;
        count -= e.bits;
        if (e.op == kOpLiteral) {
            window[write] = static_cast<uint8_t>(e.value);
            write = (write + 1) & kMask;
            ++pending;
            if (write == 0)
                Flush();
            continue;
        }
        if (e.op & kOpBase) {
            uint32_t extra = e.op & 0x0F;
            uint32_t length = e.value + static_cast<uint32_t>(bits & ((1u << extra) - 1));
            bits >>= extra;
            count -= extra;
            InflateCode d = dist[bits & distMask];
            if (d.op & kOpLink) {
                uint32_t sub = d.op & 0x0F;
                uint32_t base = d.value;
                bits >>= d.bits;
                count -= d.bits;
                d = dist[base + (bits & ((1u << sub) - 1))];
            }
            bits >>= d.bits;
            count -= d.bits;
            if (!(d.op & kOpBase)) {
                s.blockMode = kBad;
                break;
            }
            extra = d.op & 0x0F;
            uint32_t distance = d.value + static_cast<uint32_t>(bits & ((1u << extra) - 1));
            bits >>= extra;
            count -= extra;
            CopyMatch(distance, length);
            continue;
        }
        if (e.op == kOpEnd) {
            FreeTable(s.literalTable);
            FreeTable(s.distanceTable);
            s.blockMode = s.lastBlock ? kDrain : kHeader;
            break;
        }
        s.blockMode = kBad;
        break;
    }
    bits &= (uint64_t(1) << count) - 1;
    GiveBack();
    return 0;
}

// Block decoding; kInflateStreamEnd once the last block is drained.
int Call::Blocks()
{
    for (;;) {
        switch (s.blockMode) {
        case kHeader: {
            if (!Need(3))
                return 0;
            s.lastBlock = (bits & 1) != 0;
            uint32_t type = (bits >> 1) & 3;
            Drop(3);
            if (type == 0) {
                Drop(count & 7);
                s.blockMode = kStoredLengths;
            } else if (type == 1) {
                int code = BuildFixedTables(s);
                if (code != 0) {
                    if (code == kInflateBadData)
                        s.blockMode = kBad;
                    FreeBlockTables(s);
                    return code;
                }
                s.blockMode = kLength;
            } else if (type == 2) {
                s.blockMode = kTableHeader;
            } else {
                s.blockMode = kBad;
            }
            break;
        }
        case kStoredLengths: {
            if (!Need(32))
                return 0;
            uint32_t length = Peek(16);
            uint32_t complement = static_cast<uint32_t>(bits >> 16) & 0xFFFF;
            Drop(32);
            if (length != (~complement & 0xFFFF)) {
                s.blockMode = kBad;
                break;
            }
            s.storedLeft = static_cast<uint16_t>(length);
            s.blockMode = kStoredCopy;
            break;
        }
        case kStoredCopy:
            while (s.storedLeft) {
                if (!MakeRoom())
                    return 0;
                if (count >= 8) {
                    Put(static_cast<uint8_t>(bits));
                    Drop(8);
                    --s.storedLeft;
                    continue;
                }
                if (in == inEnd)
                    return 0;
                uint32_t chunk = s.storedLeft;
                if (chunk > static_cast<uint32_t>(inEnd - in))
                    chunk = static_cast<uint32_t>(inEnd - in);
                if (chunk > Free())
                    chunk = Free();
                if (chunk > kInflateWindowSize - write)
                    chunk = kInflateWindowSize - write;
                std::memcpy(window + write, in, chunk);
                in += chunk;
                write = (write + chunk) & kMask;
                pending += chunk;
                s.storedLeft = static_cast<uint16_t>(s.storedLeft - chunk);
                if (write == 0)
                    Flush();
            }
            s.blockMode = s.lastBlock ? kDrain : kHeader;
            break;
        case kTableHeader:
            if (!Need(14))
                return 0;
            s.lengthCodes = static_cast<uint16_t>(257 + Peek(5));
            s.distanceCodes = static_cast<uint16_t>(1 + ((bits >> 5) & 31));
            s.lengthLengths = static_cast<uint16_t>(4 + ((bits >> 10) & 15));
            Drop(14);
            if (s.lengthCodes > 286 || s.distanceCodes > 30) {
                s.blockMode = kBad;
                break;
            }
            s.lengthIndex = 0;
            s.blockMode = kCodeLengthLengths;
            break;
        case kCodeLengthLengths: {
            while (s.lengthIndex < s.lengthLengths) {
                if (!Need(3))
                    return 0;
                s.lengths[kCodeLengthOrder[s.lengthIndex++]] = static_cast<uint16_t>(Peek(3));
                Drop(3);
            }
            while (s.lengthIndex < 19)
                s.lengths[kCodeLengthOrder[s.lengthIndex++]] = 0;
            int code = BuildTable(s.lengths, 19, 7, kCodeLengthKind, false, s.codeLengthTable);
            if (code != 0) {
                if (code == kInflateBadData)
                    s.blockMode = kBad;
                return code;
            }
            s.lengthIndex = 0;
            s.blockMode = kCodeLengths;
            break;
        }
        case kCodeLengths: {
            const uint32_t total = uint32_t(s.lengthCodes) + s.distanceCodes;
            bool bad = false;
            while (s.lengthIndex < total) {
                // Look at the symbol and its extra bits before taking either,
                // so that a pause leaves both in the buffer.
                InflateCode entry;
                for (;;) {
                    entry = s.codeLengthTable.codes[bits & 0x7F];
                    if (entry.bits <= count)
                        break;
                    if (!Pull())
                        return 0;
                }
                if (entry.op == kOpInvalid) {
                    bad = true;
                    break;
                }
                uint32_t symbol = entry.value;
                if (symbol < 16) {
                    Drop(entry.bits);
                    s.lengths[s.lengthIndex++] = static_cast<uint16_t>(symbol);
                    continue;
                }
                uint32_t extra = symbol == 16 ? 2 : symbol == 17 ? 3 : 7;
                if (!Need(entry.bits + extra))
                    return 0;
                Drop(entry.bits);
                uint32_t repeat = (symbol == 16 ? 3 : symbol == 17 ? 3 : 11) + Peek(extra);
                Drop(extra);
                uint16_t value = 0;
                if (symbol == 16) {
                    if (s.lengthIndex == 0) {
                        bad = true;
                        break;
                    }
                    value = s.lengths[s.lengthIndex - 1];
                }
                if (s.lengthIndex + repeat > total) {
                    bad = true;
                    break;
                }
                while (repeat--)
                    s.lengths[s.lengthIndex++] = value;
            }
            FreeTable(s.codeLengthTable);
            if (bad) {
                s.blockMode = kBad;
                break;
            }
            int code = BuildTable(s.lengths, s.lengthCodes, 9, kLiteralKind, false, s.literalTable);
            if (code == 0)
                code = BuildTable(s.lengths + s.lengthCodes, s.distanceCodes, 6, kDistanceKind, false, s.distanceTable);
            if (code != 0) {
                FreeBlockTables(s);
                if (code == kInflateBadData)
                    s.blockMode = kBad;
                return code;
            }
            s.blockMode = kLength;
            break;
        }
        case kLength: {
            if (Free() < 258 && room)
                Flush();
            if (inEnd - in >= 8 && Free() >= 258) {
                FastHuffman();
                break;
            }
            if (!MakeRoom())
                return 0;
            InflateCode e;
            if (!Decode(s.literalTable, e))
                return 0;
            if (e.op == kOpLiteral) {
                Put(static_cast<uint8_t>(e.value));
            } else if (e.op & kOpBase) {
                s.copyLength = e.value;
                s.extraBits = e.op & 0x0F;
                s.blockMode = kLengthExtra;
            } else if (e.op == kOpEnd) {
                FreeTable(s.literalTable);
                FreeTable(s.distanceTable);
                s.blockMode = s.lastBlock ? kDrain : kHeader;
            } else {
                s.blockMode = kBad;
            }
            break;
        }
        case kLengthExtra:
            if (!Need(s.extraBits))
                return 0;
            s.copyLength = static_cast<uint16_t>(s.copyLength + Peek(s.extraBits));
            Drop(s.extraBits);
            s.blockMode = kDistance;
            break;
        case kDistance: {
            InflateCode e;
            if (!Decode(s.distanceTable, e))
                return 0;
            if (!(e.op & kOpBase)) {
                s.blockMode = kBad;
                break;
            }
            s.copyDistance = e.value;
            s.extraBits = e.op & 0x0F;
            s.blockMode = kDistanceExtra;
            break;
        }
        case kDistanceExtra:
            if (!Need(s.extraBits))
                return 0;
            s.copyDistance = static_cast<uint16_t>(s.copyDistance + Peek(s.extraBits));
            Drop(s.extraBits);
            s.blockMode = kCopy;
            break;
        case kCopy:
            while (s.copyLength) {
                if (!MakeRoom())
                    return 0;
                uint32_t chunk = s.copyLength;
                if (chunk > Free())
                    chunk = Free();
                CopyMatch(s.copyDistance, chunk);
                s.copyLength = static_cast<uint16_t>(s.copyLength - chunk);
            }
            s.blockMode = kLength;
            break;
        case kDrain:
            Flush();
            if (pending)
                return 0;
            s.blockMode = kDone;
            return kInflateStreamEnd;
        case kDone:
            return kInflateStreamEnd;
        case kBad:
        default:
            FreeBlockTables(s);
            s.blockMode = kBad;
            return kInflateBadData;
        }
    }
}

} // namespace InflaterLocal

using namespace InflaterLocal;

int InflateStart(InflateStream* stream)
{
    stream->windowHandle = RKSysGlobalAlloc(RK_GHND, kInflateWindowSize);
    stream->window = stream->windowHandle ? static_cast<uint8_t*>(RKSysGlobalLock(stream->windowHandle)) : nullptr;
    if (!stream->window) {
        InflateEnd(stream);
        return kInflateNoMemory;
    }
    stream->streamMode = 0;
    stream->finished = false;
    stream->blockMode = kHeader;
    stream->lastBlock = false;
    stream->bitBuffer = 0;
    stream->bitCount = 0;
    stream->totalIn = 0;
    stream->totalOut = 0;
    stream->writePosition = 0;
    stream->pending = 0;
    return 0;
}

int InflateData(InflateStream* stream)
{
    if (!stream || !stream->nextIn)
        return kInflateNoInput;
    if (!stream->window)
        return kInflateNoMemory;
    Call call(*stream);
    int result = kInflateNeedByte;
    for (;;) {
        uint8_t mode = stream->streamMode;
        if (mode == 2) {
            int code = call.Blocks();
            if (code != kInflateStreamEnd) {
                call.Flush();
                result = code;
                break;
            }
            // The check value starts at the byte boundary after the last
            // block; whole bytes the buffer took early are read from it.
            call.Drop(call.count & 7);
            call.GiveBack();
            FreeBlockTables(*stream);
            stream->blockMode = kHeader;
            stream->streamMode = 3;
            continue;
        }
        if (stream->finished) {
            if (call.count >= 8)
                call.Drop(8);
            else if (call.in != call.inEnd)
                ++call.in;
            result = kInflateStreamEnd;
            break;
        }
        uint8_t byte;
        if (call.count >= 8) {
            byte = static_cast<uint8_t>(call.bits);
            call.Drop(8);
        } else if (call.in != call.inEnd) {
            byte = *call.in++;
        } else {
            result = kInflateNeedByte;
            break;
        }
        if (mode == 0) {
            if ((byte & 0x0F) != 8 || (byte >> 4) > 7) {
                result = kInflateBadData;
                break;
            }
            stream->method = byte;
            stream->streamMode = 1;
        } else if (mode == 1) {
            if ((byte & 0x20) || (uint32_t(stream->method) * 256 + byte) % 31 != 0) {
                result = kInflateBadData;
                break;
            }
            stream->streamMode = 2;
        } else if (mode < 6) {
            stream->streamMode = static_cast<uint8_t>(mode + 1);
        } else {
            stream->finished = true;
            result = kInflateStreamEnd;
            break;
        }
    }
    call.Save();
    return result;
}

int InflateEnd(InflateStream* stream)
{
    FreeBlockTables(*stream);
    if (stream->windowHandle) {
        RKSysGlobalUnlock(stream->windowHandle);
        RKSysGlobalFree(stream->windowHandle);
    }
    stream->windowHandle = nullptr;
    stream->window = nullptr;
    return 0;
}
