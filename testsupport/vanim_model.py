#!/usr/bin/python3
"""An independent model of vector-animation time movies and their player.

Lays random time movies out (ComputeTimes), compiles them into cells
(Compile) and steps a player over them at random update times, in 32-bit
float arithmetic through struct, and writes the layouts with the expected
cells, commands, progress values, opacities and frames to one file that the
C++ test replays.

Usage: vanim_model.py OUTPUT_DIR
"""
import colorsys
import math
import os
import random
import struct
import sys

MAX_CELLS = 1 << 15
NOTHING_DUE = 0xFFFFFFFF


def f32(x):
    if math.isnan(x) or math.isinf(x):
        return x
    try:
        return struct.unpack('<f', struct.pack('<f', x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def bits(x):
    return struct.unpack('<I', struct.pack('<f', x))[0]


def fdiv(a, b):
    if b == 0.0:
        if a == 0.0 or math.isnan(a):
            return math.nan
        return math.copysign(math.inf, a) * (1.0 if math.copysign(1.0, b) > 0 else -1.0)
    return f32(a / b)


def trunc32(v):
    if math.isnan(v):
        return 0
    if v >= 2147483647.0:
        return 2147483647
    if v <= -2147483648.0:
        return -2147483648
    return int(v)


def frame_ceiling(v):
    if math.isnan(v):
        c = 0
    elif v >= 2147483647.0:
        c = 2147483647
    elif v <= -2147483648.0:
        c = -2147483648
    else:
        c = math.ceil(v)
    return max(-1, min(c, MAX_CELLS))


def cdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


class Obj:
    def __init__(self, oid, layer):
        self.id = oid
        self.layer = layer
        self.children = []
        self.index = -1


class Entry:
    def __init__(self, target, flags, duration, alphas):
        self.target = target
        self.flags = flags
        self.duration = duration
        self.alphas = alphas  # None, or (start offset, end offset)
        self.start = 0.0
        self.end = 0.0


class Movie:
    def __init__(self, mid, rate, layers, loop):
        self.id = mid
        self.rate = rate
        self.layers = layers
        self.loop = loop
        self.index = -1
        self.layer = 0
        self.children = []
        self.objects = []
        self.cells = []
        self.entries = []
        self.statics = []
        self.total = 0.0
        self.placed = False  # any show command placed: bounds not all zero

    def add_object(self, o):
        if o.index != -1:
            return o.index
        o.index = len(self.objects)
        self.objects.append(o)
        return o.index

    def cell(self, j):
        if j < 0 or j >= MAX_CELLS:
            return None
        while len(self.cells) <= j:
            self.cells.append([[] for _ in range(max(self.layers, 1))])
        return self.cells[j]

    def put(self, cell, layer, command):
        cell[max(0, min(layer, len(cell) - 1))].append(command)

    def add_show(self, j, member, ratio, alphas, progress):
        cell = self.cell(j)
        if cell is None:
            return None
        index = self.add_object(member)
        alpha = 255
        if alphas is not None:
            r = progress
            v = f32(f32(f32(1.0 - r) * alphas[0]) + f32(r * alphas[1]))
            alpha = trunc32(255.0 + v)
        opacity = 255 if alpha == 255 else (255 * alpha) >> 8
        if opacity == 0:
            return None
        if isinstance(member, Movie) and not member.placed:
            return None
        command = ('S', index, member.layer, ratio, opacity)
        self.put(cell, member.layer, command)
        self.placed = True
        return command

    def add_control(self, j, kind, target):
        cell = self.cell(j)
        if cell is None:
            return
        index = self.add_object(target) if target is not None else -1
        self.put(cell, 0, ('C', kind, index))

    def compute_times(self):
        running = mark = total = 0.0
        for e in self.entries:
            length = 0.0
            if e.flags & 1:
                if isinstance(e.target, Movie):
                    length = e.target.compute_times()
            else:
                length = e.duration
            if e.flags & 0x1000:
                mark = f32(running + length)
            e.start = running
            e.end = f32(running + length)
            if f32(running + length) > total:
                total = f32(running + length)
            if not e.flags & 0x20:
                running = f32(running + length)
            if e.flags & 0x2000:
                running = mark
        self.total = total
        return total

    def members(self, o):
        return [o] + list(o.children)

    def compile(self, s):
        for o in list(self.objects):
            if isinstance(o, Movie):
                o.compile(s)
        for o in self.statics:
            self.add_control(0, 1, None)
            for m in self.members(o):
                self.add_show(0, m, 0.0, None, 0.0)
        period = fdiv(1.0, float(self.rate))
        for e in self.entries:
            self.compile_entry(e, s, period)
        if not self.loop:
            self.add_control(max(len(self.cells) - 1, 0), 1, None)

    def compile_entry(self, e, s, period):
        a = f32(s * e.start)
        b = f32(s * e.end)
        length = f32(b - a)
        inverse = fdiv(1.0, length)
        rate = float(self.rate)
        if not e.flags & 0x0F00:
            return
        if math.isnan(a) or math.isinf(a) or math.isnan(b) or math.isinf(b):
            return
        first = frame_ceiling(a * rate)
        hold_from = hold_to = 0
        hold_value = 0.0
        if e.flags & 0x0A00:
            hold_from, hold_to = 0, first
        last = frame_ceiling(b * rate)
        if e.flags & 0x0C00:
            end = self.total * s * rate
            hold_from = last
            hold_to = min(frame_ceiling(end) + 1, MAX_CELLS) if not (math.isnan(end) or math.isinf(end)) else last
            hold_value = 1.0
        if isinstance(e.target, Movie):
            self.add_control(max(first, 0), 0, e.target)
        start = max(first, 0)
        t = f32(f32(start * period) - a)
        for j in range(start, last):
            progress = f32(t * inverse)
            t = f32(t + period)
            for m in self.members(e.target):
                self.add_show(j, m, progress, e.alphas, progress)
        hold_from = max(hold_from, 0)
        if hold_from >= hold_to or self.cell(hold_from) is None:
            return
        for m in self.members(e.target):
            command = self.add_show(hold_from, m, hold_value, e.alphas, hold_value)
            if command is None:
                continue
            for j in range(hold_from + 1, hold_to):
                cell = self.cell(j)
                if cell is not None:
                    self.put(cell, m.layer, command)


class Player:
    def __init__(self, movie, owner=None):
        self.movie = movie
        self.owner = owner
        self.children = []
        self.draw = []
        self.current = 0
        self.playing = False
        self.pending = True
        self.start = 0
        self.offset = 0
        self.rate = movie.rate
        self.count = len(movie.cells)
        self.list = []
        for o in movie.objects:
            if isinstance(o, Movie):
                p = Player(o, self)
                self.children.append(p)
                self.draw.append(p)
            else:
                self.draw.append(o)

    def play(self):
        if not self.playing:
            self.playing = True
            self.pending = True
            self.offset = self.current

    def seek(self, frame, origin):
        if origin == 0:
            frame += self.current
        elif origin == 2:
            frame += self.count - 1
        frame = max(0, min(frame, max(self.count - 1, 0)))
        if frame == self.current:
            return
        if self.playing:
            self.offset += frame - self.current
        self.current = frame
        if not self.playing:
            self.build()

    def cell(self, j):
        if j < 0 or j >= MAX_CELLS:
            return None
        return self.movie.cell(j)

    def run_controls(self):
        cell = self.cell(self.current)
        if cell is None:
            return
        for row in cell:
            for c in row:
                if c[0] != 'C':
                    continue
                p = self
                if c[2] != -1:
                    target = self.draw[c[2]] if c[2] < len(self.draw) else None
                    p = target if isinstance(target, Player) else None
                if p is None:
                    continue
                if c[1] == 0:
                    p.play()
                elif c[1] == 1:
                    p.playing = False

    def build(self):
        cell = self.cell(self.current)
        # Shows from the last layer to the first: higher layers lie behind.
        self.list = [] if cell is None else [c for row in reversed(cell) for c in row if c[0] == 'S']

    def update(self, now):
        nxt = NOTHING_DUE
        for c in self.children:
            d = c.update(now)
            if d < nxt:
                nxt = d
        if self.playing and self.rate > 0 and self.count > 0:
            if self.pending:
                self.start = now
                self.pending = False
            while self.playing:
                previous = self.current
                elapsed = (now - self.start) & 0xFFFFFFFF
                target = elapsed * self.rate // 1000 + self.offset
                if self.current < target:
                    self.current += 1
                if self.current >= self.count:
                    self.current = 0
                    self.start = now
                    self.offset = 0
                self.run_controls()
                if not self.playing:
                    nxt = now
                if self.current == previous:
                    due = (self.start + cdiv((self.current + 1 - self.offset) * 1000, self.rate)) & 0xFFFFFFFF
                    if due == NOTHING_DUE:
                        due -= 1
                    if due < nxt:
                        nxt = due
                    break
        self.build()
        return nxt


def random_case(rng, number):
    lines = ['case %d' % number]
    counter = [0]
    objects = []

    def new_object():
        o = Obj(counter[0], rng.randrange(0, 4))
        counter[0] += 1
        lines.append('obj %d %d' % (o.id, o.layer))
        if rng.random() < 0.2:
            c = Obj(counter[0], rng.randrange(0, 3))
            counter[0] += 1
            lines.append('obj %d %d' % (c.id, c.layer))
            lines.append('child %d %d' % (o.id, c.id))
            o.children.append(c)
        objects.append(o)
        return o

    movies = []

    def new_movie(depth):
        m = Movie(counter[0], rng.choice([10, 12, 20, 25, 30]), rng.randrange(1, 4), rng.random() < 0.2)
        counter[0] += 1
        movies.append(m)
        lines.append('movie %d %d %d %d' % (m.id, m.rate, m.layers, int(m.loop)))
        for _ in range(rng.randrange(0, 5)):
            if depth < 2 and rng.random() < 0.25:
                nested = new_movie(depth + 1)
                flags = 0x0001 | rng.choice([0x100, 0x200, 0x400, 0x800]) | rng.choice([0, 0x20])
                e = Entry(nested, flags, 0.0, None)
            elif rng.random() < 0.15:
                o = new_object()
                m.statics.append(o)
                m.add_object(o)
                lines.append('static %d %d' % (m.id, o.id))
                continue
            else:
                o = new_object()
                flags = rng.choice([0, 0x100, 0x200, 0x400, 0x800, 0x600]) | rng.choice(
                    [0, 0, 0x20, 0x1000, 0x2000, 0x1020])
                duration = f32(rng.choice([0.0, 0.04, 0.1, 0.25, 0.3, 0.5, 1.0, rng.uniform(0, 1.5)]))
                alphas = None
                if rng.random() < 0.7:
                    alphas = (f32(rng.choice([0.0, -255.0, -100.0, rng.uniform(-300, 50)])),
                              f32(rng.choice([0.0, -255.0, -60.0, rng.uniform(-300, 50)])))
                e = Entry(o, flags, duration, alphas)
            m.entries.append(e)
            m.add_object(e.target)
            a = e.alphas or (None, None)
            lines.append('entry %d %d %d %08x %s' % (m.id, e.target.id, e.flags, bits(e.duration),
                                                     'none' if e.alphas is None else '%08x %08x' %
                                                     (bits(a[0]), bits(a[1]))))
        return m

    top = new_movie(0)
    total = top.compute_times()
    scale = f32(rng.choice([1.0, 0.5, 2.0, rng.uniform(0.1, 3.0)]))
    lines.append('scale %08x' % bits(scale))
    top.compile(scale)
    lines.append('total %08x' % bits(total))
    for m in movies:
        lines.append('cells %d %d' % (m.id, len(m.cells)))
        for j, cell in enumerate(m.cells):
            for r, row in enumerate(cell):
                for c in row:
                    if c[0] == 'S':
                        lines.append('show %d %d %d %d %d %08x %d' % (m.id, j, r, c[1], c[2], bits(c[3]), c[4]))
                    else:
                        lines.append('control %d %d %d %d %d' % (m.id, j, r, c[1], c[2]))
    player = Player(top)
    now = rng.randrange(1, 3000)
    lines.append('play %d' % now)
    player.play()
    for _ in range(rng.randrange(5, 60)):
        if rng.random() < 0.08 and player.count:
            frame, origin = rng.randrange(-3, player.count + 3), rng.randrange(0, 3)
            lines.append('seek %d %d' % (frame, origin))
            player.seek(frame, origin)
        due = player.update(now)
        shown = ' '.join('%d:%d' % (c[1], c[4]) for c in player.list)
        lines.append('update %d %d %d %d %s' % (now, player.current, due, int(player.playing), shown))
        if due == NOTHING_DUE:
            break
        now = due if rng.random() < 0.7 and due >= now else now + rng.randrange(1, 250)
    lines.append('end')
    return lines


def morph_cases(rng, count):
    """Lightness morphs: the wanted lightness byte, and the base colour's hue
    (degrees) and saturation (0..1) from colorsys, which the morph keeps."""
    lines = []
    for _ in range(count):
        r, g, b = rng.randrange(256), rng.randrange(256), rng.randrange(256)
        colour = r | g << 8 | b << 16
        lo, hi = f32(rng.uniform(-80, 80)), f32(rng.uniform(-80, 80))
        ratio = f32(rng.random())
        lightness = (max(r, g, b) + min(r, g, b)) >> 1
        v = f32(f32(lo + f32(f32(hi - lo) * ratio)) + float(lightness))
        wanted = max(0, min(255, trunc32(v)))
        h, _, sat = colorsys.rgb_to_hls(r / 255.0, g / 255.0, b / 255.0)
        lines.append('morph %06x %08x %08x %08x %d %.4f %.4f' % (colour, bits(lo), bits(hi), bits(ratio), wanted,
                                                                h * 360.0, sat))
    return lines


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rng = random.Random(7402)
    lines = []
    for n in range(300):
        lines += random_case(rng, n)
    lines += morph_cases(rng, 500)
    with open(os.path.join(out, 'cases.txt'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
