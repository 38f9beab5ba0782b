#!/usr/bin/env python3
"""Checks that every module includes headers only from modules before it.

The order is the RK_MODULES list of ROOT/CMakeLists.txt. A module's files are
all files under its folder, its tests and fuzz harnesses included; a file
belongs to the longest module folder that holds it. testsupport, tools and
bench stand outside the order: their files are not checked, and including
one of their headers is not checked either.

Modules that depend on each other are named together in RK_MODULE_PEERS;
they count as one place in the order, so includes between them pass (and
their cycle stays on record where the order is kept).

Usage: check_module_order.py ROOT
Prints one line per include that runs back up the order and exits 1 when
there is any, 0 otherwise (2 when the list cannot be read).
"""
import os
import re
import sys

OUTSIDE = {"testsupport", "tools", "bench"}
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".inc", ".ipp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_order(root):
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    found = re.search(r"set\(\s*RK_MODULES\b(.*?)\)", text, re.S)
    if not found:
        return None
    names = []
    for line in found.group(1).splitlines():
        for word in line.split("#", 1)[0].split():
            if word not in OUTSIDE:
                names.append(word.strip("/"))
    return names


def read_peers(root):
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    found = re.search(r"set\(\s*RK_MODULE_PEERS\b(.*?)\)", text, re.S)
    if not found:
        return []
    return [w.strip("/") for line in found.group(1).splitlines() for w in line.split("#", 1)[0].split()]


def module_of(path, order):
    """The module of a path relative to the root: the longest folder that holds it."""
    best = None
    for name in order:
        if path == name or path.startswith(name + "/"):
            if best is None or len(name) > len(best):
                best = name
    return best


def resolve(root, including, name):
    """An include as a path from the root: beside the including file when it is there."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
    if os.path.isfile(os.path.join(root, beside)):
        return beside.replace(os.sep, "/")
    return os.path.normpath(name).replace(os.sep, "/")


def violations(root):
    order = read_order(root)
    if order is None:
        raise ValueError("no RK_MODULES list in " + os.path.join(root, "CMakeLists.txt"))
    rank = {name: i for i, name in enumerate(order)}
    peers = [name for name in read_peers(root) if name in rank]
    if peers:
        first = min(rank[name] for name in peers)
        for name in peers:
            rank[name] = first
    found = []
    for module in order:
        top = os.path.join(root, module)
        for folder, subfolders, files in os.walk(top):
            subfolders.sort()
            for file in sorted(files):
                if not file.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(folder, file), root).replace(os.sep, "/")
                if module_of(path, order) != module:
                    continue  # a nested module's file, checked as its own
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = module_of(resolve(root, path, m.group(1)), order)
                        if target is not None and rank[target] > rank[module]:
                            found.append((path, number, m.group(1), module, target))
    return found


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        found = violations(argv[1])
    except (OSError, ValueError) as e:
        print("check_module_order: " + str(e), file=sys.stderr)
        return 2
    for path, number, name, module, target in found:
        print(f"{path}:{number}: includes \"{name}\" of {target}, which comes after {module} in RK_MODULES")
    if found:
        print(f"{len(found)} include(s) run back up the module order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
