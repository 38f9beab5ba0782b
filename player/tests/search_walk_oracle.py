"""What the search run's page traces, worked out from its dictionary alone.

The dictionary (hexadecimal, argument 1) is read as the test plug-in reads
its index: lines "keyword=page,page"; lines without "=" and empty page names
are left out. Printed: the object's text, one line per keyword with its pages
in order, the shared-position line (a first keyword, then another object's
next one), the line for a keyword the index lacks, and the arrival on the
first page of the keyword named by argument 2. With "--index" as argument 2,
only the keyword lines (the demo's list).
"""
import sys


def index_of(data):
    index = []
    for line in data.decode("ascii").split("\n"):
        if "=" not in line:
            continue
        word, pages = line.split("=", 1)
        index.append((word, [p for p in pages.split(",") if p]))
    return index


def main():
    index = index_of(bytes.fromhex(sys.argv[1]))
    target = sys.argv[2]
    lines = [word + ":" + "".join(" " + p for p in pages) for word, pages in index]
    if target == "--index":
        sys.stdout.write("".join(line + "\n" for line in lines))
        return
    out = ["[Search]"] + lines
    second = index[1][0] if len(index) > 1 else "undefined"
    out.append("shared %s %s" % (index[0][0] if index else "undefined", second))
    out.append("none null")
    pages = dict(index).get(target, [])
    if pages:
        out.append("arrived " + pages[0])
    sys.stdout.write("".join(line + "\n" for line in out))


main()
