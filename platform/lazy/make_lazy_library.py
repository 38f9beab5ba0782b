#!/usr/bin/env python3
"""Writes the stubs that load a shared library on its first call.

make_lazy_library.py NAME LIBRARY OUTPUT NM READELF

For every function LIBRARY exports, OUTPUT (C++ with top-level x86-64
assembly) defines a weak, hidden function of the same name that jumps
through a slot of its own. A slot starts empty; the first call through it
saves the argument registers, asks RKSysLazyResolve (RKSysLazyLibrary.cpp)
to open the library by its soname and look the name up, and jumps on with
the arguments as they came, so variadic functions pass through too. Only a
program that links the stubs instead of the library starts without it.
"""
import os
import re
import subprocess
import sys


def exported_functions(nm, library):
    text = subprocess.run([nm, "-D", "--defined-only", library], check=True, capture_output=True, text=True).stdout
    names = set()
    for line in text.splitlines():
        fields = line.split()
        if len(fields) < 2 or fields[-2] not in ("T", "W", "i"):
            continue
        name = fields[-1].split("@")[0]
        # The loader's own entries (_init, _fini) and reserved names are not
        # a program's to call.
        if name and not name.startswith("_") and re.fullmatch(r"[A-Za-z][A-Za-z0-9_]*", name):
            names.add(name)
    return sorted(names)


def soname(readelf, library):
    text = subprocess.run([readelf, "-d", library], check=True, capture_output=True, text=True).stdout
    for line in text.splitlines():
        if "SONAME" in line:
            found = re.search(r"\[(.+)\]", line)
            if found:
                return found.group(1)
    sys.exit(f"{library}: no soname")


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    name, library, output, nm, readelf = sys.argv[1:]
    open_as = soname(readelf, library)
    if not re.fullmatch(r"[A-Za-z0-9_.+-]+", open_as):
        sys.exit(f"{library}: unexpected soname {open_as!r}")
    if not re.fullmatch(r"[A-Za-z0-9_]+", name):
        sys.exit(f"bad name {name!r}")
    functions = exported_functions(nm, library)
    if not functions:
        sys.exit(f"{library}: exports no function")
    lib = f"rk_lazy_{name}"
    out = [f"// Made by platform/lazy/make_lazy_library.py from {os.path.basename(library)}; not to be edited.",
           '#include "platform/lazy/RKSysLazyLibrary.h"', "",
           "namespace {", "const char* const kNames[] = {"]
    out += [f'    "{f}",' for f in functions]
    out += ["};", "} // namespace", "",
            'extern "C" {',
            f"__attribute__((visibility(\"hidden\"))) void* {lib}_slots[{len(functions)}];",
            f"__attribute__((visibility(\"hidden\"))) RKSysLazyLibrary {lib}_library = "
            f'{{"{open_as}", kNames, {lib}_slots, {len(functions)}u, nullptr}};',
            "}", "",
            "// Each stub: the slot's address when known, else the slot's number to",
            "// the resolver. The resolver keeps the argument registers (and %rax, the",
            "// vector count of a variadic call) across the look-up.",
            "__asm__(",
            '    ".text\\n"',
            f'    ".p2align 4\\n"',
            f'    "{lib}_resolve:\\n"',
            '    "    push %rbp\\n"',
            '    "    mov %rsp, %rbp\\n"',
            '    "    push %rdi\\n    push %rsi\\n    push %rdx\\n    push %rcx\\n"',
            '    "    push %r8\\n    push %r9\\n    push %rax\\n"',
            '    "    sub $136, %rsp\\n"']
    out += [f'    "    movaps %xmm{i}, {16 * i}(%rsp)\\n"' for i in range(8)]
    out += [f'    "    lea {lib}_library(%rip), %rdi\\n"',
            '    "    mov %r11d, %esi\\n"',
            '    "    call RKSysLazyResolve@PLT\\n"',
            '    "    mov %rax, %r11\\n"']
    out += [f'    "    movaps {16 * i}(%rsp), %xmm{i}\\n"' for i in range(8)]
    out += ['    "    add $136, %rsp\\n"',
            '    "    pop %rax\\n    pop %r9\\n    pop %r8\\n    pop %rcx\\n"',
            '    "    pop %rdx\\n    pop %rsi\\n    pop %rdi\\n"',
            '    "    pop %rbp\\n"',
            '    "    jmp *%r11\\n"']
    for i, f in enumerate(functions):
        out += [f'    ".p2align 4\\n"',
                f'    ".weak {f}\\n    .hidden {f}\\n    .type {f}, @function\\n"',
                f'    "{f}:\\n"',
                '    "    endbr64\\n"',
                f'    "    mov {lib}_slots+{8 * i}(%rip), %r11\\n"',
                '    "    test %r11, %r11\\n"',
                f'    "    jz .L{lib}_{i}\\n"',
                '    "    jmp *%r11\\n"',
                f'    ".L{lib}_{i}:\\n"',
                f'    "    mov ${i}, %r11d\\n"',
                f'    "    jmp {lib}_resolve\\n"',
                f'    ".size {f}, .-{f}\\n"']
    out += ["    \".section .note.GNU-stack,\\\"\\\",@progbits\\n\"", "    \".text\\n\");", ""]
    with open(output, "w") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
