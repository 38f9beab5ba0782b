"""Random publication trees written through plxwrite, with what a reader
must answer about them: next and previous pages, pages by code and name,
page numbers and totals, first and start pages.

    navigation_model.py TOOLS_DIR OUT_DIR COUNT SEED

Writes OUT_DIR/treeN.plx for N in 0..COUNT-1 and prints one line per
question: N QUESTION ARGS... = ANSWER (page unique numbers, -1 for none).
"""

import os
import random
import sys


def tree(rng):
    chapters = []
    unique = 1
    for c in range(rng.randrange(0, 6)):
        pages = []
        for _ in range(rng.randrange(0, 6)):
            pages.append({"u": unique, "master": rng.random() < 0.3, "name": "p%d" % rng.randrange(4)})
            unique += 1
        chapters.append({"u": c + 1, "mode": rng.randrange(3), "pane": rng.randrange(2), "pages": pages})
    return chapters, unique


def description(chapters):
    lines = ["container plain version 0x05000110", "publication"]
    content = 10
    for ch in chapters:
        lines.append("  chapter 0/2/%d" % ch["u"])
        lines.append("    properties")
        lines.append("      mode %d" % ch["mode"])
        lines.append("      pane %d" % ch["pane"])
        for p in ch["pages"]:
            lines.append('    page 0/4/%d content %d name "%s" master %d'
                         % (p["u"], content, p["name"], 1 if p["master"] else 0))
            content += 1
    return "\n".join(lines) + "\n"


def flat(chapters):
    return [(ci, pi, p) for ci, ch in enumerate(chapters) for pi, p in enumerate(ch["pages"])]


def find(chapters, u):
    for ci, pi, p in flat(chapters):
        if p["u"] == u:
            return ci, pi
    return None


def next_page(chapters, u, include):
    at = find(chapters, u)
    if at is None:
        return -1
    ci, pi = at
    for c in range(ci, len(chapters)):
        for p in chapters[c]["pages"][pi + 1 if c == ci else 0:]:
            if include or not p["master"]:
                return p["u"]
    return -1


def previous_page(chapters, u):
    at = find(chapters, u)
    if at is None:
        return -1
    ci, pi = at
    for p in reversed(chapters[ci]["pages"][:pi]):
        if not p["master"]:
            return p["u"]
    if ci == 0:
        return -1
    for p in reversed(chapters[ci - 1]["pages"]):
        if not p["master"]:
            return p["u"]
    return -1


def reading_order(chapters):
    return [p["u"] for _, _, p in flat(chapters) if not p["master"]]


def start_page(chapters, view):
    for ch in chapters:
        belongs = ch["mode"] in (0, 2) if view == 0 else (ch["mode"] == 1 and ch["pane"] == view - 1)
        if not belongs:
            continue
        for p in ch["pages"]:
            if not p["master"]:
                return p["u"]
    return -1


def main():
    tools, out, count, seed = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    sys.path.insert(0, tools)
    from plxwrite import build as bd
    rng = random.Random(seed)
    answers = []
    for n in range(count):
        chapters, end = tree(rng)
        pub = bd.build(description(chapters), out)
        bd.write_files(pub, os.path.join(out, "tree%d.plx" % n))
        order = reading_order(chapters)
        for u in range(0, end + 1):
            answers.append("%d next %d 0 = %d" % (n, u, next_page(chapters, u, False)))
            answers.append("%d next %d 1 = %d" % (n, u, next_page(chapters, u, True)))
            answers.append("%d previous %d = %d" % (n, u, previous_page(chapters, u)))
            answers.append("%d find %d = %d" % (n, u, u if find(chapters, u) else -1))
            answers.append("%d index %d = %d" % (n, u, order.index(u) if u in order else -1))
        answers.append("%d total = %d" % (n, len(order)))
        for i in range(-1, len(order) + 1):
            answers.append("%d at %d = %d" % (n, i, order[i] if 0 <= i < len(order) else -1))
        pages = [p for _, _, p in flat(chapters)]
        answers.append("%d first 0 = %d" % (n, next((p["u"] for p in pages if not p["master"]), 0)))
        answers.append("%d first 1 = %d" % (n, pages[0]["u"] if pages else 0))
        for i, name in enumerate(["p0", "p1", "P1", "p3"]):
            answers.append("%d name %d = %d" % (n, i, next((p["u"] for p in pages if p["name"] == name), -1)))
        for view in range(3):
            answers.append("%d view %d = %d" % (n, view, start_page(chapters, view)))
    sys.stdout.write("\n".join(answers) + "\n")


if __name__ == "__main__":
    main()
