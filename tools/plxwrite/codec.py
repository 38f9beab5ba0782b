"""Block packer for compressed folder streams ("JC" blocks), and an
unpacker used to check what the packer emits."""

import struct


class _Bits:
    """MSB-first bit stream packed into little-endian 32-bit words."""

    def __init__(self):
        self.words = []
        self.cur = 0
        self.used = 0

    def put(self, value, count):
        for i in range(count - 1, -1, -1):
            self.cur = (self.cur << 1) | ((value >> i) & 1)
            self.used += 1
            if self.used == 32:
                self.words.append(self.cur)
                self.cur = 0
                self.used = 0

    def gamma(self, value):
        # 1 b(k-1) ... b0 is sent as b(k-1) 1 b(k-2) 1 ... b0 0
        assert value >= 2
        bits = value.bit_length() - 1
        for i in range(bits - 1, -1, -1):
            self.put((value >> i) & 1, 1)
            self.put(1 if i else 0, 1)

    def bytes(self):
        words = list(self.words)
        if self.used:
            words.append(self.cur << (32 - self.used))
        return b"".join(struct.pack("<I", w) for w in words)

    def bit_count(self):
        return len(self.words) * 32 + self.used


def _gamma_bits(value):
    return 2 * (value.bit_length() - 1)


def length_bonus(distance):
    if distance < 0x80:
        return 4
    if distance < 0x27F:
        return 0
    if distance < 0x37FF:
        return 1
    if distance < 0x10000:
        return 2
    return 3


_K = 8  # low distance bits; never changed by this packer


def _match_cost(distance, length, last):
    """Bits to code the match, or None when it cannot be coded."""
    if distance == last:
        return 2 + _gamma_bits(2) + _gamma_bits(length) if length >= 2 else None
    if distance <= 0x7F and length <= 5:
        return 3 + 7 + 2 if length >= 2 else None
    adjusted = length - length_bonus(distance)
    if adjusted < 2:
        return None
    return 2 + _gamma_bits((distance >> _K) + 3) + _K + _gamma_bits(adjusted)


def pack(data, window=None):
    """Packs one block; returns the packed bytes, or None when they would
    be longer than the data itself."""
    n = len(data)
    if n == 0:
        return None
    window = max(1024, min(window or (n + 1), 0xFFFFFFE))
    bits = _Bits()
    # literal control: 8-bit literals, base 0
    bits.put(0b001, 3)
    bits.put(0, 4)
    bits.put(0, 1)
    bits.put(1, 1)
    heads = {}
    last = 1
    pos = 0
    limit = 8 * n  # give up once the bit stream cannot beat the stored form

    def link(p):
        if p + 1 < n:
            key = data[p:p + 2]
            chain = heads.setdefault(key, [])
            chain.append(p)
            if len(chain) > 64:
                del chain[:len(chain) - 48]

    while pos < n:
        best = None  # (saving, distance, length)
        if n - pos >= 2:
            for cand in reversed(heads.get(data[pos:pos + 2], ())):
                distance = pos - cand
                if distance >= window:
                    break
                length = 2
                top = n - pos
                while length < top and data[cand + length] == data[pos + length]:
                    length += 1
                cost = _match_cost(distance, length, last)
                # a gamma match that is too short for its bonus may still fit as a shorter short match
                if cost is None and distance <= 0x7F:
                    length = min(length, 5)
                    cost = _match_cost(distance, length, last)
                if cost is None:
                    continue
                saving = 9 * length - cost
                if saving > 0 and (best is None or saving > best[0]):
                    best = (saving, distance, length)
        if best is not None:
            _, distance, length = best
            if distance == last:
                bits.put(0b01, 2)
                bits.gamma(2)
                bits.gamma(length)
            elif distance <= 0x7F and length <= 5:
                bits.put(0b000, 3)
                bits.put(distance, 7)
                bits.put(length - 2, 2)
            else:
                bits.put(0b01, 2)
                bits.gamma((distance >> _K) + 3)
                bits.put(distance & ((1 << _K) - 1), _K)
                bits.gamma(length - length_bonus(distance))
            last = distance
            for p in range(pos, pos + length):
                link(p)
            pos += length
        else:
            byte = data[pos]
            near = 0
            for d in range(1, min(pos, 14) + 1):
                if data[pos - d] == byte:
                    near = d
                    break
            if byte == 0:
                bits.put(0b001, 3)
                bits.put(1, 4)
            elif near:
                bits.put(0b001, 3)
                bits.put(near + 1, 4)
            else:
                bits.put(1, 1)
                bits.put(byte, 8)
            link(pos)
            pos += 1
        if bits.bit_count() > limit:
            return None
    # end of block
    bits.put(0b000, 3)
    bits.put(0, 7)
    bits.put(0, 2)
    out = b"JC" + struct.pack("<I", n) + bits.bytes()
    return out if len(out) <= n else None


class CodecError(Exception):
    pass


def unpack(block):
    """Unpacks a "JC" block (for checks); raises CodecError when damaged."""
    if block[:2] != b"JC" or len(block) < 6:
        raise CodecError("not a packed block")
    (size,) = struct.unpack_from("<I", block, 2)
    words = block[6:]
    state = {"reg": 0x80000000, "at": 0}

    def take():
        reg = state["reg"]
        b = (reg >> 31) & 1
        reg = (reg << 1) & 0xFFFFFFFF
        if reg == 0:
            if state["at"] + 4 > len(words):
                raise CodecError("read past the end")
            (w,) = struct.unpack_from("<I", words, state["at"])
            state["at"] += 4
            state["reg"] = ((w << 1) | 1) & 0xFFFFFFFF
            return w >> 31
        state["reg"] = reg
        return b

    def field(n):
        v = 0
        for _ in range(n):
            v = (v << 1) | take()
        return v

    def gamma():
        v = 1
        while True:
            v = 2 * v + take()
            if not take():
                return v

    out = bytearray()
    last = 1
    width = 8
    base = 0
    k = 8

    def copy(distance, length):
        if distance > len(out) or distance <= 0:
            raise CodecError("copy from before the start")
        for _ in range(length):
            out.append(out[-distance])

    while True:
        if take():
            out.append((field(width) + base) & 0xFF)
        elif take():
            g = gamma()
            if g == 2:
                copy(last, gamma())
            else:
                distance = ((g - 3) << k) | field(k)
                last = distance
                copy(distance, gamma() + length_bonus(distance))
        elif not take():
            d = field(7)
            m = field(2)
            if d:
                copy(d, m + 2)
                last = d
            elif m == 0:
                break
            else:
                k = field(m + 3)
                if k == 0:
                    raise CodecError("zero index width")
        else:
            v = field(4)
            if v >= 2:
                copy(v - 1, 1)
            elif v == 1:
                out.append(0)
            elif take():
                while True:
                    for _ in range(256):
                        out.append(field(8))
                    if not take():
                        break
            else:
                width = 7 + take()
                base = field(8) if width == 7 else 0
        if len(out) > size:
            raise CodecError("more bytes than announced")
    return bytes(out)
