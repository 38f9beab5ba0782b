"""RTF files made by pandoc (`pandoc -s -t rtf`) from small Markdown texts,
and the committed ones LibreOffice made (tools/rtfcorpus, copied in with an
"lo-" prefix), with what unrtf and pandoc read from each: FOLDER/expected.txt holds
`FILE<TAB>TEXT<TAB>PANDOC-TEXT<TAB>CODES` lines: unrtf's text and pandoc's,
paragraphs joined by '|', characters outside ASCII as '?', tabs as spaces, and for each
character of pandoc's text its emphasis (0 none, 1 bold, 2 italic, 3 both)."""

import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rtf_oracle  # noqa: E402

TEXTS = {
    "plain.rtf": "One paragraph of plain words.\n\nA second one, after it.\n",
    "emphasis.rtf": "Some **bold** words and *italic* ones, **bold with *italic* inside**.\n",
    "characters.rtf": "Braces {like} these, a back\\\\slash, caf\u00e9 and \u20ac 5, \u201cquoted\u201d.\n",
    "lines.rtf": "First line\\\nsecond line of one paragraph.\n\nLast paragraph.\n",
}


def ascii_only(text):
    # tabs become spaces: the lines' fields are split at tabs
    return "".join(" " if c == "\t" else c if ord(c) < 128 else "?" for c in text)


def emphasis(items, flags, chars, codes):
    for it in items:
        t = it.get("t")
        if t == "Str":
            chars.extend(it["c"])
            codes.extend(str(flags) * len(it["c"]))
        elif t in ("Space", "SoftBreak"):
            chars.append(" ")
            codes.append(str(flags))
        elif t == "LineBreak":
            chars.append("|")
            codes.append(str(flags))
        elif t == "Strong":
            emphasis(it["c"], flags | 1, chars, codes)
        elif t == "Emph":
            emphasis(it["c"], flags | 2, chars, codes)
        elif t == "Span":
            emphasis(it["c"][1], flags, chars, codes)
        elif t in ("Underline", "Strikeout", "SmallCaps", "Superscript", "Subscript"):
            emphasis(it["c"], flags, chars, codes)


def row(folder, name):
    path = os.path.join(folder, name)
    raw = subprocess.run(["unrtf", "--text", path], capture_output=True, check=True).stdout
    lines = raw.decode("cp1252", "replace").split("\n")
    body = lines[lines.index("-----------------") + 1:] if "-----------------" in lines else lines
    # unrtf keeps empty lines between paragraphs; paragraphs are what both sides count
    text = "|".join(line.strip() for line in body if line.strip())
    doc = json.loads(subprocess.run(["pandoc", "-f", "rtf", "-t", "json", path], capture_output=True,
                                    check=True).stdout.decode("utf-8"))
    chars, codes = [], []

    def blocks(items):
        for block in items:
            if block["t"] in ("Para", "Plain"):
                if chars:
                    chars.append("|")
                    codes.append("0")
                emphasis(block["c"], 0, chars, codes)
            elif block["t"] == "BulletList":
                for item in block["c"]:
                    blocks(item)
            elif block["t"] == "OrderedList":
                for item in block["c"][1]:
                    blocks(item)

    blocks(doc["blocks"])
    return "%s\t%s\t%s\t%s" % (name, ascii_only(text), ascii_only("".join(chars)), "".join(codes))


def main(folder):
    os.makedirs(folder, exist_ok=True)
    rows = []
    for name, markdown in TEXTS.items():
        path = os.path.join(folder, name)
        subprocess.run(["pandoc", "-s", "-f", "markdown", "-t", "rtf", "-o", path], input=markdown.encode("utf-8"),
                       check=True)
        rows.append(row(folder, name))
    committed = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "rtfcorpus")
    for name in sorted(os.listdir(committed)):
        if name.endswith(".rtf"):
            shutil.copyfile(os.path.join(committed, name), os.path.join(folder, "lo-" + name))
            rows.append(row(folder, "lo-" + name))
    with open(os.path.join(folder, "expected.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
