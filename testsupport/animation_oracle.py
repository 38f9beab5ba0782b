"""An independent model of the bounce, turtle and path animations, stepped
at fixed intervals: writes random cases and the offsets (and headings) each
step must give, one case a block, for the animation kinds' test to replay.

    animation_oracle.py OUT_FILE [CASES]

Bounce: doubles, as the kind keeps them. Turtle: float32 after every
operation (struct), as the kind keeps its positions and heading. Path: a
turning path from where the object is, through the pass machine (passes,
end modes, a reversed start), on the easing model's curves, with the path
table's float32 lengths and whole-number points; half as many cases as
CASES, after the others."""

import math
import os
import random
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import easingmodel  # noqa: E402
import pathmodel  # noqa: E402


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def sat16(v):
    if v != v:
        return 0
    if v >= 32767.0:
        return 32767
    if v <= -32768.0:
        return -32768
    return int(v)  # truncation toward zero


def trunc(v):
    return int(v)


# ---- bounce

def bounce(case, steps, interval):
    W, H, (l, t, r, b), speed, angle, passes, end_mode = case
    turn = 6.283185307
    a = angle * turn / 360.0
    vx, vy = math.sin(a) * speed, -math.cos(a) * speed
    cx, cy = (l + r) / 2.0, (t + b) / 2.0
    R = (l - cx, t - cy, r - cx, b - cy)
    pos = [0.0, 0.0]
    # the base start takes one pass, the bounce gives it back
    left = passes
    if left > 0:
        left -= 1
    started = passes != 0
    if left >= 0:
        left += 1
    first_leg, F = True, [0.0, 0.0]
    odd = (left & 1) != 0
    last_tb = False
    out = []
    elapsed_prev = 0
    running = started
    for k in range(1, steps + 1):
        if not running:
            break
        elapsed = k * interval
        dt = float(elapsed - elapsed_prev)
        elapsed_prev = elapsed
        dx, dy = dt * vx / 50.0, dt * vy / 50.0
        p = [cx + pos[0], cy + pos[1]]
        if left != 0:
            for _ in range(10000):
                if left == 0:
                    break
                tx, ty, code = dx, dy, 0
                x, y = p[0] + dx, p[1] + dy
                if dx < 0 and x + R[0] <= 0:
                    tx, last_tb, code = -(R[0] + p[0]), False, 1
                elif dx > 0 and x + R[2] >= W:
                    tx, last_tb, code = W - p[0] - R[2], False, 1
                elif dy < 0 and y + R[1] <= 0:
                    ty, last_tb, code = -(R[1] + p[1]), True, 2
                elif dy > 0 and y + R[3] >= H:
                    ty, last_tb, code = H - p[1] - R[3], True, 2
                dx, dy = tx - dx, ty - dy
                if first_leg:
                    F[0] += abs(tx)
                    F[1] += abs(ty)
                if code:
                    p[0] += tx
                    p[1] += ty
                    if left > 0:
                        left -= 1
                    if code == 1:
                        vx = -vx
                    else:
                        vy = -vy
                    first_leg = False
                pos[0] += tx
                pos[1] += ty
                if code == 0:
                    break
            if left == 0 and end_mode == 1:
                if not (odd or (vx != 0.0 and vy != 0.0)):
                    F = [(W - (r - l)) - F[0], (H - (b - t)) - F[1]]
        still = True
        if left == 0:
            if end_mode == 1:
                step = [dx, dy]
                for i in range(2):
                    if F[i] != 0.0 and F[i] - abs(step[i]) <= 0.0:
                        step[i] = math.copysign(F[i], step[i])
                        still = False
                if last_tb:
                    pos[0] -= step[0]
                    pos[1] += step[1]
                else:
                    pos[0] += step[0]
                    pos[1] -= step[1]
                if still:
                    F[0] -= abs(step[0])
                    F[1] -= abs(step[1])
                if F[0] == 0.0 and F[1] == 0.0:
                    still = False
            else:
                still = False
        out.append((elapsed, sat16(pos[0] + 0.5), sat16(pos[1] + 0.5)))
        running = still
    return out


# ---- turtle

TURN = f32(6.2831855)
PI = f32(3.1415927)


def radians(deg):
    return f32(f32(float(deg) * PI) / f32(180.0))


def into_turn(a):
    if not math.isfinite(a):
        return 0.0
    r = f32(math.fmod(a, TURN))
    if r < 0:
        r = f32(r + TURN)
    return 0.0 if r >= TURN else r


def turtle(case, steps, interval):
    W, H, (l, t, r, b), program = case
    base = [f32((l + r) / 2.0), f32((t + b) / 2.0)]
    half = [f32((r - l) / 2.0), f32((b - t) / 2.0)]
    cx, cy = f32((l + r) / 2.0), f32((t + b) / 2.0)
    st = dict(pc=0, first=True, heading=0.0, target=[0.0, 0.0], frm=[0.0, 0.0], pos=[0.0, 0.0],
              turning=False, moving=False, xf=False, yf=False, waiting=False, inc=False, wraps=False,
              th=0.0, start=0, end=0, done=False)
    loops = {}
    for i, c in enumerate(program):
        if c[0] in (27, 28):
            for j, d in enumerate(program):
                if d[0] == 26 and d[2] == c[2]:
                    loops[i] = [j, c[3]]
                    break

    def timed(now, ms):
        st["end"] = now + max(ms, 0)

    def instant(now):
        st["xf"] = st["yf"] = True
        st["end"] = now

    def move(x, y, now, ms):
        st["moving"] = True
        st["target"] = [x, y]
        timed(now, ms)

    def turn(target, inc, wraps, now, ms):
        st["turning"] = True
        st["th"], st["inc"], st["wraps"] = target, inc, wraps
        timed(now, ms)

    def interpret(now):
        st["start"] = now
        if not st["first"] and st["pc"] == 0:
            st["done"] = True
            return False
        st["turning"] = st["moving"] = st["xf"] = st["yf"] = st["waiting"] = st["inc"] = False
        st["frm"] = list(st["target"])
        code, angle, first, second, ms = program[st["pc"]]
        idx = st["pc"]
        fa = into_turn(radians(angle))
        given = radians(angle)
        full = angle == 360
        first_f, second_f = f32(float(first)), f32(float(second))
        h = st["heading"]
        if code == 0:
            move(f32(first_f - base[0]), f32(second_f - base[1]), now, ms)
        elif code == 1:
            move(f32(st["target"][0] + first_f), f32(st["target"][1] + second_f), now, ms)
        elif code == 2:
            move(f32(first_f - base[0]), f32(second_f - base[1]), now, ms)
            instant(now)
        elif code in (3, 4):
            d = first_f if code == 3 else -first_f
            s, c = f32(math.sin(h)), f32(math.cos(h))
            move(f32(st["frm"][0] + f32(s * d)), f32(st["frm"][1] - f32(c * d)), now, ms)
        elif code == 5:
            turn(fa, True, fa < h or full, now, ms)
        elif code == 6:
            turn(fa, False, fa > h or full, now, ms)
        elif code == 7:
            tt = into_turn(f32(h + given))
            turn(tt, True, tt < h or full, now, ms)
        elif code == 8:
            tt = into_turn(f32(h - given))
            turn(tt, False, tt > h or full, now, ms)
        elif code == 9:
            st["heading"] = fa
            instant(now)
        elif code == 14:
            move(f32(f32(f32(W / 2.0) + first_f) - base[0]), f32(f32(f32(H / 2.0) + second_f) - base[1]), now, ms)
        elif code == 29:
            move(f32(st["target"][0] + first_f), f32(st["target"][1] + second_f), now, 0)
            instant(now)
        elif code == 30:
            st["waiting"] = True
            timed(now, ms)
        elif code in (32, 33):
            move(f32(st["frm"][0] + (-first_f if code == 32 else first_f)), st["frm"][1], now, ms)
            st["yf"] = True
        elif code in (34, 35):
            move(st["frm"][0], f32(st["frm"][1] + (-first_f if code == 34 else first_f)), now, ms)
            st["xf"] = True
        elif code == 27:
            lp = loops.get(idx)
            if lp and second >= 1:
                if lp[1] < 2:
                    lp[1] = second
                else:
                    lp[1] -= 1
                    st["pc"] = lp[0]
            instant(now)
        elif code == 28:
            lp = loops.get(idx)
            if lp:
                st["pc"] = lp[0]
            instant(now)
        else:
            instant(now)
        st["pc"] += 1
        if st["pc"] >= len(program):
            st["pc"] = 0
            st["first"] = False
        return True

    def advance(now):
        a = now - st["start"]
        bb = st["end"] - now
        if bb <= 0:
            if st["turning"]:
                st["heading"] = st["th"]
            if st["moving"]:
                st["pos"] = list(st["target"])
            return False
        if st["waiting"]:
            return True
        if st["xf"] and st["yf"]:
            return False
        span = f32(float(st["end"] - st["start"]))
        lf = f32(f32(float(a)) / span)
        running = True
        if st["moving"]:
            if not st["xf"]:
                st["pos"][0] = f32(st["frm"][0] + f32(f32(st["target"][0] - st["frm"][0]) * lf))
            if not st["yf"]:
                st["pos"][1] = f32(st["frm"][1] + f32(f32(st["target"][1] - st["frm"][1]) * lf))
        if st["turning"]:
            tt = f32(st["th"] + (TURN if st["wraps"] else 0.0)) if st["inc"] else f32(st["th"] - (TURN if st["wraps"] else 0.0))
            h = st["heading"]
            h = f32(h + f32(f32(f32(tt - h) * f32(float(a))) / f32(float(bb))))
            if not st["wraps"] and (h >= st["th"] if st["inc"] else h <= st["th"]):
                h = st["th"]
                running = False
            if h >= TURN:
                h = f32(h - TURN)
                st["wraps"] = False
            elif h < 0.0:
                h = f32(h + TURN)
                st["wraps"] = False
            st["heading"] = h
        return running

    out = []
    interpret(0)
    last = None
    for k in range(1, steps + 1):
        now = k * interval
        running = advance(now)
        x = y = None
        if st["moving"]:
            x = sat16(f32(f32(st["pos"][0] + base[0]) - cx))
            y = sat16(f32(f32(st["pos"][1] + base[1]) - cy))
        if x is not None:
            last = (x, y)
        ang = st["heading"] if st["turning"] else None
        out.append((now, last, ang))
        if not running and not interpret(now):
            break
    return out


# ---- path (the path model's table; float32 through struct, as the kind keeps it)

WHOLE = 100000
PATH_TURN = f32(6.283185)


def path_table(points):
    """The path model's table of an open polyline (whole-unit pieces)."""
    table = pathmodel.Table()
    table.add_contour([(f32(x), f32(y), pathmodel.LINE) for x, y in points], (0.0, 0.0))
    return table


def into_path(pos):
    # Both ends belong to the path; only a place past one wraps round.
    if pos > WHOLE:
        r = pos % WHOLE
        return WHOLE if r == 0 else r
    return pos % WHOLE if pos < 0 else pos


def path(case, steps, interval):
    """A path animation from where the object is (absolute 0) through the
    pass machine: (time, x, y, angle) after the start and after each step."""
    points, start, end, curve, duration, passes, end_mode, reversed_start = case
    table = path_table(points)
    length = table.lengths[-1]
    x0, y0, _ = table.position(0.0, True)
    st = {"start": start, "end": end, "dir": 1 if end >= start else -1, "range": abs(end - start),
          "left": passes, "reversed": False, "pass_start": 0, "overshoot": 0, "running": True,
          "x": 0, "y": 0, "angle": 0.0}

    def place(pos):
        d = f32(pos * float(length) / WHOLE)
        px, py, a = table.position(d, True)
        st["x"], st["y"] = sat16(f32(-x0 + px)), sat16(f32(-y0 + py))
        st["angle"] = math.fmod(f32(a), PATH_TURN) % PATH_TURN

    def turn():
        st["dir"] = -st["dir"]
        st["start"], st["end"] = st["end"], st["start"]

    def restart(now):
        st["pass_start"] = now - st["overshoot"]
        st["overshoot"] = 0

    def base_begin_pass(now):
        st["reversed"] = False
        if st["left"] == 0:
            st["running"] = False
            return
        restart(now)
        if st["left"] > 0:
            st["left"] -= 1

    def kind_begin_pass(now):
        if st["reversed"]:
            turn()
        else:
            place(into_path(st["start"]))
        base_begin_pass(now)

    def kind_begin_return(now):
        turn()
        st["reversed"] = True
        restart(now)

    def pass_end(now):
        if end_mode == 0:
            base_begin_pass(now)
        elif end_mode == 1:
            if not st["reversed"]:
                kind_begin_return(now)
            elif st["left"] != 0 or reversed_start:
                kind_begin_pass(now)
            else:
                base_begin_pass(now)
        else:
            kind_begin_pass(now)

    if reversed_start:
        kind_begin_return(0)
    else:
        kind_begin_pass(0)
    out = [(0, st["x"], st["y"], st["angle"])]
    now = 0
    for _ in range(steps):
        if not st["running"]:
            break
        now += interval
        elapsed = now - st["pass_start"]
        moved = st["range"] if elapsed >= duration else easingmodel.curve(curve, max(elapsed, 0), duration,
                                                                         st["range"], 0)
        place(into_path(st["start"] + st["dir"] * moved))
        if elapsed >= duration:
            st["overshoot"] = max(0, now - (st["pass_start"] + duration))
            pass_end(now)
        out.append((now, st["x"], st["y"], st["angle"]))
    return out


def path_cases(n):
    rnd = random.Random(20261220)
    lines = []
    for _ in range(n):
        points = [(rnd.randint(-200, 200), rnd.randint(-200, 200)) for _ in range(rnd.randint(2, 5))]
        if rnd.random() < 0.3:
            points.insert(1, points[0])  # a piece of no length
        start = rnd.choice([0, 0, rnd.randint(-150000, 250000)])
        end = rnd.choice([100000, rnd.randint(-150000, 250000)])
        curve = rnd.randint(1, 14)
        duration = rnd.choice([1, 100, 250, 700, 1500])
        passes = rnd.choice([1, 2, 3])
        end_mode = rnd.choice([0, 1, 2])
        reversed_start = rnd.random() < 0.25
        interval = rnd.choice([10, 16, 33, 50, 97])
        out = path((points, start, end, curve, duration, passes, end_mode, reversed_start), 300, interval)
        lines.append("path %d %d %d %d %d %d %d %d %d %s" %
                     (start, end, curve, duration, passes, end_mode, 1 if reversed_start else 0, interval,
                      len(out), " ".join("%d %d" % p for p in points)))
        for now, x, y, a in out:
            lines.append("%d %d %d %.6f" % (now, x, y, a))
    return lines


CODES = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 29, 30, 32, 33, 34, 35]


def main():
    out_path = sys.argv[1]
    n = int(sys.argv[2]) if len(sys.argv) > 2 else 40
    rnd = random.Random(20261219)
    lines = []
    for i in range(n):
        W, H = rnd.randint(150, 900), rnd.randint(150, 700)
        w, h = rnd.randint(10, 120), rnd.randint(10, 120)
        l, t = rnd.randint(0, max(0, W - w)), rnd.randint(0, max(0, H - h))
        rect = (l, t, l + w, t + h)
        interval = rnd.choice([10, 16, 33, 50, 97])
        if i % 2 == 0:
            speed = rnd.randint(1, 200)
            angle = rnd.randint(0, 359)
            passes = rnd.choice([-1, 1, 2, 3, 4, 7])
            end_mode = rnd.choice([0, 1, 2])
            out = bounce((W, H, rect, speed, angle, passes, end_mode), 400, interval)
            lines.append("bounce %d %d %d %d %d %d %d %d %d %d %d %d" %
                         (W, H, l, t, l + w, t + h, speed, angle, passes, end_mode, interval, len(out)))
            for e, x, y in out:
                lines.append("%d %d %d" % (e, x, y))
        else:
            program = []
            for _ in range(rnd.randint(1, 10)):
                code = rnd.choice(CODES + [26, 27])
                program.append((code, rnd.choice([0, 10, 45, 90, 180, 270, 350, 360, 725, -30]),
                                rnd.randint(-150, 150), rnd.randint(1, 4), rnd.choice([0, 50, 120, 333])))
            out = turtle((W, H, rect, program), 300, interval)
            lines.append("turtle %d %d %d %d %d %d %d %d %d" % (W, H, l, t, l + w, t + h, interval, len(program), len(out)))
            for c in program:
                lines.append("%d %d %d %d %d" % c)
            for now, xy, ang in out:
                lines.append("%d %s %s" % (now, "%d %d" % xy if xy else "- -", "%.6f" % ang if ang is not None else "-"))
    lines += path_cases(n // 2)
    with open(out_path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
