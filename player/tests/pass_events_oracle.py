"""The synchronisation events of an animation's passes, from an independent
model of the pass machine: "start MS" when it starts, "repeat MS" when a
forward pass other than the first begins, "stopped MS" when it ends, and
"WORD MS" for the action after it, one line each in order.

    pass_events_oracle.py WORD START DURATION COUNT END_MODE START_REVERSED
"""
import sys


def events(word, start, duration, count, end_mode, start_reversed):
    out = [("start", start)]
    state = {"left": count, "done": False, "reversed": False}

    def begin_pass(t):
        state["reversed"] = False
        if state["left"] == 0:
            out.extend([("stopped", t), (word, t)])
            state["done"] = True
            return
        if state["left"] != count:
            out.append(("repeat", t))
        if state["left"] > 0:
            state["left"] -= 1

    t = start
    if start_reversed:
        state["reversed"] = True
    else:
        begin_pass(t)
    while not state["done"] and len(out) < 1000:
        t += duration
        if end_mode == 1 and not state["reversed"]:
            state["reversed"] = True
        else:
            begin_pass(t)
    return out


def main():
    word = sys.argv[1]
    start, duration, count, end_mode, start_reversed = (int(a) for a in sys.argv[2:7])
    for name, t in events(word, start, duration, count, end_mode, start_reversed):
        print("%s %d" % (name, t))


if __name__ == "__main__":
    main()
