"""What two independent RTF readers make of an RTF file: `unrtf --text`
(its text after the header, one line per paragraph) and `pandoc -f rtf -t
json` (paragraphs joined by '|', bold as **..**, italic as *..*). Prints
`unrtf TEXT` and `pandoc TEXT`, newlines in TEXT as '|'."""

import json
import subprocess
import sys


def inline(items):
    out = ""
    for it in items:
        t = it.get("t")
        if t == "Str":
            out += it["c"]
        elif t == "Space" or t == "SoftBreak":
            out += " "
        elif t == "LineBreak":
            out += "|"
        elif t == "Strong":
            out += "**" + inline(it["c"]) + "**"
        elif t == "Emph":
            out += "*" + inline(it["c"]) + "*"
        elif t in ("Span", "Underline", "Strikeout", "SmallCaps", "Superscript", "Subscript"):
            c = it["c"]
            out += inline(c[1] if t == "Span" else c)
    return out


def main(path):
    # unrtf writes 8-bit text in the document's code page
    raw = subprocess.run(["unrtf", "--text", path], capture_output=True, check=True).stdout
    lines = raw.decode("cp1252", "replace").split("\n")
    body = lines[lines.index("-----------------") + 1:] if "-----------------" in lines else lines
    out = ["unrtf " + "|".join(body).rstrip("|")]
    json_text = subprocess.run(["pandoc", "-f", "rtf", "-t", "json", path], capture_output=True,
                               check=True).stdout.decode("utf-8")
    paras = [inline(b["c"]) for b in json.loads(json_text)["blocks"] if b["t"] in ("Para", "Plain")]
    out.append("pandoc " + "|".join(paras))
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv[1])
