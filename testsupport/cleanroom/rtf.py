"""The text object's rich content: the RTF subset it is stored in, read into
runs with their styles and written from a small model.

The reader follows the single-pass reading the content is given in: a group
stack of styles, the font, colour, stylesheet and list tables, the program's
own words (background and shadow transparency, shadow offset, character
spacing, kerning, ids) and bullets of three kinds. It answers the runs a
document holds after the read (merged and split as the document keeps them,
the final paragraph mark last) and what it met that the subset does not
know, so that a strict caller can refuse it.

A style here is a dict of the attributes it sets, with "based_on" naming a
stylesheet entry; `resolve` gives every attribute's value along the chain.
Lengths are device units at `dpi` (96 unless told); spacing in twips.
"""

from cleanroom.common import FormatError

DPI = 96

CHAR_ATTRS = ("bold", "italic", "underline", "sub", "sup", "outline", "font", "half_points",
              "fraction", "colour", "back", "shadow", "ids", "spacing", "kerning", "charset")
PARA_ATTRS = ("alignment", "line_spacing", "left", "right", "first", "before", "after", "tabs",
              "bullet")

# what the reading gives an attribute that nothing in the chain sets
DEFAULTS = {"bold": 0, "italic": 0, "underline": 0, "sub": 0, "sup": 0, "outline": 0,
            "font": None, "half_points": 24, "fraction": 0.0, "colour": 0,
            "back": (0xFFFFFF, 255), "shadow": (0x969696, 255, (3, 3)), "ids": (),
            "spacing": 100, "kerning": "", "charset": 0, "alignment": 0,
            "line_spacing": (240, 1), "left": 0, "right": 0, "first": 0, "before": 0, "after": 0,
            "tabs": (), "bullet": None}

CHARSET_CODE_PAGES = {128: "cp932", 129: "cp949", 134: "cp936", 136: "cp950", 161: "cp1253",
                      162: "cp1254", 177: "cp1255", 178: "cp1256", 186: "cp1257", 204: "cp1251",
                      222: "cp874", 238: "cp1250"}
ANSI = "cp1252"  # the system code page of the reading (code page 0)

NO_PARAM = 100000

CHAR_WORDS = {"plain", "cs", "b", "i", "ul", "uld", "uldash", "ulnone", "dn", "sub", "up", "super",
              "f", "fs", "outl", "cf", "cb", "shad", "bgtransp", "shadtransp", "shadoffx", "shadoffy",
              "quelospace", "lang", "deflang", "id"}
PARA_WORDS = {"pard", "s", "ql", "qr", "qc", "qj", "qd", "qk", "sl", "slmult", "sa", "sb", "li", "ri",
              "fi", "deftab", "tx", "tqr", "tqc", "tqdec", "bullet", "ls"}
SPECIAL = {"par": "\n", "page": "\n", "\\": "\\", "tab": "\t", "{": "{", "}": "}", "~": " ",
           "_": "-", "emdash": "-", "endash": "-", "lquote": "'", "rquote": "'",
           "ldblquote": '"', "rdblquote": '"', "ansi": "", "deff": ""}
SKIPPED = {"info", "pntext", "listtext", "nonshppict"}
ALIGN_WORDS = {"ql": 0, "qr": 1, "qc": 2, "qj": 5, "qd": 4, "qk": 3}
# words other producers write that the subset passes over without meaning
QUIET = {"rtf", "line", "-"}


def cdiv(a, b):
    """Integer division truncating toward zero, as the reading computes."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def to_device(twips, dpi=DPI, first=False):
    if first and twips < 0:
        return cdiv(twips * dpi - 720, 1440)
    return cdiv(twips * dpi + 720, 1440)


def to_twips(units, dpi=DPI):
    return cdiv(units * 1440 + dpi // 2, dpi)


def resolve(style, stylesheet):
    """Every attribute's value: the style's own, else the first stylesheet
    style along its based-on chain that sets it, else the default."""
    out = dict(DEFAULTS)
    chain, seen, s = [], set(), style
    while s is not None and id(s) not in seen:
        seen.add(id(s))
        chain.append(s)
        b = s.get("based_on")
        s = stylesheet.get(b) if b is not None else None
    for s in reversed(chain):
        out.update({k: v for k, v in s.items() if k in DEFAULTS})
    return out


def bullet(kind=0, char=0xB7, font="Symbol", colour=-1, size=-1, indent=0, text_position=0,
           before="", after="", number_format=0, name=""):
    """A bullet description; `char` is kind 0's bullet character."""
    return {"kind": kind, "text": chr(char) if kind == 0 else (name if kind == 2 else before),
            "after": after, "font": font if kind != 2 else None, "colour": colour, "size": size,
            "indent": indent, "text_position": text_position, "number_format": number_format}


class _Reader:
    def __init__(self, text, dpi, convert_spacing, default_bullet, strict):
        if isinstance(text, bytes):
            text = text.decode("latin-1")
        self.t, self.n, self.pos = text, len(text), 0
        self.dpi, self.convert, self.strict = dpi, convert_spacing, strict
        self.default_bullet = default_bullet
        self.fonts, self.colours, self.lists, self.overrides = {}, [], {}, {}
        self.sheet, self.sheet_numbers = {}, []
        self.pending_tab = 0
        self.chunks = []  # (text, style, page break) as inserted, one per run
        self.unknown = []
        self.deftab = None
        self.changed = False
        self.swallow_tab = False
        self.stack = []
        self.bullets = []  # the distinct bullet descriptions, first met first
        self.in_sheet = False

    # ---------------------------------------------------------- scanning
    def word(self):
        """At a backslash: (word, parameter, had parameter)."""
        t = self.t
        self.pos += 1
        if self.pos >= self.n:
            return "", NO_PARAM, False  # the text ends inside the word
        ch = t[self.pos]
        if ch == "'":
            hexd = t[self.pos + 1:self.pos + 3]
            self.pos += 3
            try:
                if len(hexd) != 2 or not all(c in "0123456789abcdefABCDEF" for c in hexd):
                    raise ValueError(hexd)
                return "'", int(hexd, 16), True
            except ValueError:
                if self.strict:
                    raise FormatError("offset %d: byte escape %r is not two hexadecimal digits"
                                      % (self.pos - 3, hexd))
                return "'", 0, True
        if not ch.isalpha() or not ch.isascii():
            self.pos += 1
            return ch, NO_PARAM, False
        start = self.pos
        while self.pos < self.n and t[self.pos].isascii() and t[self.pos].isalpha():
            self.pos += 1
        w = t[start:self.pos]
        nstart = self.pos
        if self.pos < self.n and t[self.pos] == "-":
            self.pos += 1
        while self.pos < self.n and t[self.pos].isdigit():
            self.pos += 1
        digits = t[nstart:self.pos]
        if digits in ("", "-"):
            self.pos = nstart
            p, had = NO_PARAM, False
        else:
            p, had = int(digits), True
        if self.pos < self.n and t[self.pos] == " ":
            self.pos += 1
        return w, p, had

    def peek_word(self):
        save = self.pos
        got = self.word() if self.pos < self.n and self.t[self.pos] == "\\" else None
        self.pos = save
        return got if got and got[0] else None

    def skip_group(self):
        """From just after an opening brace: to after its closing brace and a
        space after it."""
        depth = 1
        while self.pos < self.n and depth:
            ch = self.t[self.pos]
            if ch == "\\":
                self.pos += 2
                continue
            depth += {"{": 1, "}": -1}.get(ch, 0)
            self.pos += 1
        if self.pos < self.n and self.t[self.pos] == " ":
            self.pos += 1

    # --------------------------------------------------------- inserting
    def insert(self, text, page=False):
        if text or not self.chunks or self.chunks[-1][0]:
            self.chunks.append([text, dict(self.stack[-1]), page])
        else:
            self.chunks[-1] = [text, dict(self.stack[-1]), page]
        if text:
            self.changed = False
        self.swallow_tab = False

    def insert_bytes(self, raw):
        cp = CHARSET_CODE_PAGES.get(self.stack[-1].get("charset", 0), ANSI)
        self.insert(raw.decode(cp, errors="replace"))

    # ---------------------------------------------------------- keywords
    def char_word(self, w, p, had):
        s = self.stack[-1]
        d = 0 if (had and p == 0) else 1
        if w == "plain":
            if self.changed and not self.in_sheet:
                self.insert("")
            self.changed = False
            for k in ("bold", "italic", "sub", "sup", "outline"):
                s[k] = 0
            s["underline"] = 0
            if self.colours:
                s["colour"] = self.colours[0]
            s["back"] = (0, 255)
            s["shadow"] = (0, 255, s.get("shadow", DEFAULTS["shadow"])[2])
            s["ids"] = ()
            return
        self.changed = True
        if w == "cs":
            s["based_on"] = p if p in self.sheet else s.get("based_on")
        elif w in ("b", "i", "outl"):
            s[{"b": "bold", "i": "italic", "outl": "outline"}[w]] = d
        elif w == "ul":
            s["underline"] = d
        elif w in ("uld", "uldash"):
            s["underline"] = 2 if w == "uld" else 3
        elif w == "ulnone":
            s["underline"] = 0
        elif w in ("dn", "sub"):
            s["sub"] = int(p != 0)
        elif w in ("up", "super"):
            s["sup"] = int(p != 0)
        elif w == "f":
            if p in self.fonts:
                s["font"], s["charset"] = self.fonts[p]
        elif w == "fs":
            pts = p / 2
            s["half_points"], s["fraction"] = 2 * int(pts), pts - int(pts)
        elif w in ("cf", "cb", "shad"):
            if 0 <= p < len(self.colours):
                c = self.colours[p]
                if w == "cf":
                    s["colour"] = c
                elif w == "cb":
                    s["back"] = (c, 0)
                else:
                    s["shadow"] = (c, 0, s.get("shadow", DEFAULTS["shadow"])[2])
        elif w == "bgtransp":
            s["back"] = (s.get("back", DEFAULTS["back"])[0], p)
        elif w == "shadtransp":
            c, _, off = s.get("shadow", DEFAULTS["shadow"])
            s["shadow"] = (c, p, off)
        elif w in ("shadoffx", "shadoffy"):
            c, tr, off = s.get("shadow", DEFAULTS["shadow"])
            s["shadow"] = (c, tr, (p, off[1]) if w == "shadoffx" else (off[0], p))
        elif w == "quelospace":
            s["spacing"] = p
        elif w == "id":
            s["ids"] = tuple(s.get("ids", ())) + (p,)

    def para_word(self, w, p, had):
        s = self.stack[-1]
        self.changed = True
        if w == "pard":
            s.update(alignment=0, left=0, right=0, first=0, before=0, after=0, tabs=(), bullet=None,
                     line_spacing=(240, 1))
        elif w == "s":
            s["based_on"] = p if p in self.sheet else s.get("based_on")
        elif w in ALIGN_WORDS:
            s["alignment"] = ALIGN_WORDS[w]
        elif w == "sl":
            mult = s.get("line_spacing", DEFAULTS["line_spacing"])[1]
            if self.convert:
                if p < 1:
                    s["line_spacing"] = (-20 * cdiv(-p * self.dpi + 720, 1440), 0)
                else:
                    size = resolve(s, self.sheet)["half_points"] // 2
                    s["line_spacing"] = (cdiv(p * 240, size * 24) if size else p, mult)
            else:
                s["line_spacing"] = (p, mult)
        elif w == "slmult":
            s["line_spacing"] = (s.get("line_spacing", DEFAULTS["line_spacing"])[0], int(p != 0))
        elif w in ("sa", "sb"):
            s["after" if w == "sa" else "before"] = p
        elif w in ("li", "ri", "fi"):
            s[{"li": "left", "ri": "right", "fi": "first"}[w]] = to_device(p, self.dpi, w == "fi")
        elif w == "deftab":
            self.deftab = to_device(p, self.dpi)
        elif w == "tx":
            stops = list(resolve(s, self.sheet)["tabs"]) + [(self.pending_tab, to_device(p, self.dpi))]
            s["tabs"] = tuple(sorted(stops, key=lambda k: k[1]))
            self.pending_tab = 0
        elif w in ("tqr", "tqc", "tqdec"):
            self.pending_tab = {"tqr": 1, "tqc": 2, "tqdec": 3}[w]
        elif w == "bullet":
            # the document's first stored bullet, else its own default
            s["bullet"] = self.keep(self.bullets[0] if self.bullets else self.default_bullet)
        elif w == "ls":
            ov = self.overrides.get(p)
            levels = self.lists.get(ov) if ov is not None else None
            if levels:
                lv = levels[0]
                if lv["format"] == 23 and lv["text"]:
                    font = self.fonts.get(lv["font"], (None, 0))[0]
                    s["bullet"] = self.keep(bullet(0, ord(lv["text"][0]), font))

    def keep(self, b):
        if b not in self.bullets:
            self.bullets.append(b)
        return b

    # ------------------------------------------------------ destinations
    def destination(self):
        """At "{" followed by a backslash: True when the group was consumed."""
        save = self.pos
        self.pos += 1
        w, p, had = self.word()
        if not w:
            self.pos = save
            return False
        if w == "*":
            nxt = self.peek_word()
            name = nxt[0] if nxt else ""
            if name in ("pn", "shppict", "listtable", "listoverridetable"):
                self.word()
                {"pn": self.old_numbering, "shppict": self.picture,
                 "listtable": self.list_table, "listoverridetable": self.override_table}[name]()
            else:
                self.skip_group()
            return True
        if w == "fonttbl":
            self.font_table()
        elif w == "colortbl":
            self.colour_table()
        elif w == "stylesheet":
            self.stylesheet()
        elif w in SKIPPED:
            self.skip_group()
        elif w == "pict":
            self.picture()
        elif w.startswith("quelokern"):
            if len(w) > len("quelokern"):
                name = w[len("quelokern"):]
            else:
                end = self.t.find("}", self.pos)
                name = self.t[self.pos:end if end >= 0 else self.n]
            self.stack[-1]["kerning"] = name
            self.changed = True
            self.skip_group()
        else:
            self.pos = save
            return False
        return True

    def group_text(self):
        """Plain text up to the next brace, backslash or line end."""
        start = self.pos
        while self.pos < self.n and self.t[self.pos] not in "{}\\\r\n":
            self.pos += 1
        return self.t[start:self.pos]

    def group_items(self, skip_starred=False):
        """The control words, as (word, parameter), and the other characters,
        as (None, character), of the group the position is in, to after its
        closing brace; inner groups' braces walked through (starred ones
        skipped when asked). A caller may move the position between items."""
        depth = 1
        while self.pos < self.n and depth:
            ch = self.t[self.pos]
            if ch == "{":
                if skip_starred and self.t.startswith("{\\*", self.pos):
                    self.pos += 1
                    self.skip_group()
                    continue
                depth += 1
                self.pos += 1
            elif ch == "}":
                depth -= 1
                self.pos += 1
            elif ch == "\\":
                w, p, _ = self.word()
                yield w, p
            else:
                self.pos += 1
                yield None, ch

    def font_table(self):
        number, charset, name = None, 0, ""
        for w, p in self.group_items(skip_starred=True):
            if w is None:
                if p == ";":
                    self.fonts[number] = (name or "Times New Roman", charset)
                    name = ""
                elif p not in "\r\n":
                    name += p
            elif w == "f":
                number = p
            elif w == "fcharset":
                charset = p
        if self.pos < self.n and self.t[self.pos] == " ":
            self.pos += 1

    def colour_table(self):
        comp = {}
        while self.pos < self.n:
            ch = self.t[self.pos]
            if ch == "}":
                self.pos += 1
                break
            if ch == "\\":
                w, p, _ = self.word()
                if w in ("red", "green", "blue"):
                    comp[w] = p
            elif ch == ";":
                self.pos += 1
                c = (comp["red"] + comp["green"] * 256 + comp["blue"] * 65536) if len(comp) == 3 else 0
                self.colours.append(c)
                comp = {}
            else:
                self.pos += 1
        if self.pos < self.n and self.t[self.pos] == " ":
            self.pos += 1

    def stylesheet(self):
        self.in_sheet = True
        try:
            self._stylesheet()
        finally:
            self.in_sheet = False

    def _stylesheet(self):
        while self.pos < self.n:
            ch = self.t[self.pos]
            if ch == "}":
                self.pos += 1
                break
            if ch != "{":
                self.pos += 1
                continue
            self.pos += 1
            entry, number, name, ignore = {}, None, "", False
            self.stack.append(entry)
            while self.pos < self.n and self.t[self.pos] != "}":
                ch = self.t[self.pos]
                if ch == "\\":
                    w, p, had = self.word()
                    if ignore:
                        continue
                    if w == "*":
                        ignore = True
                    elif w == "s" or w == "cs":
                        number = p
                    elif w == "sbasedon":
                        entry["based_on"] = p
                    elif w in CHAR_WORDS:
                        self.char_word(w, p, had)
                    elif w in PARA_WORDS:
                        conv, self.convert = self.convert, False
                        self.para_word(w, p, had)
                        self.convert = conv
                elif ch == "{":
                    self.pos += 1
                    self.skip_group()
                else:
                    if not ignore and ch not in "\r\n":
                        name += ch
                    self.pos += 1
            self.pos += 1
            if self.pos < self.n and self.t[self.pos] == " ":
                self.pos += 1
            self.stack.pop()
            name = name.strip()
            if name.endswith(";"):
                name = name[:-1]
            entry["name"] = name
            if "based_on" not in entry and "font" not in entry:
                entry["font"], entry["charset"] = "Times New Roman", 0
            if number is not None:
                self.sheet[number] = entry
                self.sheet_numbers.append(number)

    def list_table(self):
        current, level = None, None
        for w, p in self.group_items():
            if w is not None:
                if w == "list":
                    current = []
                    self._list = current
                elif w == "listid" and current is not None:
                    self.lists[p] = current
                elif w == "listlevel" and current is not None:
                    level = {"format": 255, "font": 0, "text": "", "length": None}
                    current.append(level)
                elif level is None:
                    continue
                elif w in ("levelnfc", "levelnfcn"):
                    level["format"] = p
                elif w == "leveltext":
                    level["length"] = -1
                elif w == "'" and level["length"] is not None:
                    if level["length"] == -1:
                        level["length"] = p
                    elif p > 9 and len(level["text"]) < level["length"]:
                        level["text"] += bytes([p]).decode("latin-1")
                elif w == "u" and level["length"] not in (None, -1):
                    if len(level["text"]) < level["length"]:
                        level["text"] += chr(p & 0xFF)
                        self.pos += 1
                elif w == "f":
                    level["font"] = p
            elif level is not None and level["length"] not in (None, -1) and p not in ";\r\n":
                if len(level["text"]) < level["length"]:
                    level["text"] += p

    def override_table(self):
        current = None
        for w, p in self.group_items():
            if w == "listoverride":
                current = {}
            elif current is not None and w == "listid":
                current["id"] = p
            elif current is not None and w == "ls":
                self.overrides[p] = current.get("id")

    def old_numbering(self):
        b = bullet(0, 0, None)
        b["text"] = ""
        spacing, depth, field = None, 1, None
        while self.pos < self.n and depth:
            ch = self.t[self.pos]
            if ch == "{":
                depth += 1
                self.pos += 1
            elif ch == "}":
                depth -= 1
                field = None
                self.pos += 1
            elif ch == "\\":
                w, p, _ = self.word()
                if w == "pnf":
                    b["font"] = self.fonts.get(p, (b["font"], 0))[0]
                elif w in ("pntxtb", "pntxta"):
                    field = "text" if w == "pntxtb" else "after"
                elif w == "'" and field:
                    b[field] += bytes([p]).decode(ANSI, errors="replace")
                elif w == "pnindent":
                    b["indent"] = to_device(p, self.dpi)
                elif w == "pnsp":
                    spacing = to_device(p, self.dpi)
                elif w == "pnfs":
                    b["size"] = 2 * p
                elif w == "pncf" and 0 <= p < len(self.colours):
                    b["colour"] = self.colours[p]
            else:
                if field:
                    txt = self.group_text()
                    b[field] += txt.lstrip(" ") if not b[field] else txt
                else:
                    self.pos += 1
        if spacing is not None:
            if b["indent"]:
                b["text_position"] = b["indent"] - spacing
            else:
                b["indent"], b["text_position"] = spacing, 0
        self.stack[-1]["bullet"] = self.keep(b)
        self.changed = True

    def picture(self):
        props, depth, name, value, where = {}, 1, None, None, None
        while self.pos < self.n and depth:
            ch = self.t[self.pos]
            if ch == "{":
                nxt = self.t[self.pos + 1:self.pos + 4]
                if nxt.startswith("\\*") and not self.t.startswith("{\\*\\picprop", self.pos):
                    self.pos += 1
                    self.skip_group()
                    continue
                depth += 1
                self.pos += 1
                w = self.peek_word()
                if w and w[0] in ("sn", "sv"):
                    self.word()
                    where = w[0]
                    if where == "sn":
                        name = ""
                    else:
                        value = ""
            elif ch == "}":
                depth -= 1
                self.pos += 1
                if where == "sv" and name is not None:
                    props[name.lower()] = value
                where = None
            elif ch == "\\":
                w, p, _ = self.word()
                if w == "'" and where == "sv":
                    value += chr(p)
            else:
                if where == "sn":
                    name += ch
                elif where == "sv":
                    value += ch
                self.pos += 1
        if props.get("fisbullet") == "1" and props.get("shapetype") == "75":
            ci = props.get("bulletcolour")
            colour = self.colours[int(ci)] if ci and ci.isdigit() and int(ci) < len(self.colours) else -1
            self.stack[-1]["bullet"] = self.keep(bullet(2, name=props.get("pibname", ""), colour=colour))
            self.swallow_tab = True

    # -------------------------------------------------------------- main
    def read(self):
        t = self.t
        if not t.startswith("{\\rtf"):
            raise FormatError("the rich text does not begin with {\\rtf")
        self.pos = 5
        if self.pos < self.n and t[self.pos] != "\\":
            self.pos += 1
        self.stack = [{}]
        while self.pos < self.n:
            ch = t[self.pos]
            if ch in "\r\n":
                self.pos += 1
            elif ch == "\\":
                w, p, had = self.word()
                if not w:
                    break
                if w == "u":
                    self.insert(chr(p & 0xFFFF))
                    self.pos += 1
                elif w == "'":
                    raw = bytes([p])
                    while t.startswith("\\'", self.pos):
                        hexd = t[self.pos + 2:self.pos + 4]
                        if len(hexd) != 2 or not all(c in "0123456789abcdefABCDEF" for c in hexd):
                            break  # the next word reads it and says what is wrong
                        raw += bytes([int(hexd, 16)])
                        self.pos += 4
                    self.insert_bytes(raw)
                elif w in CHAR_WORDS:
                    self.char_word(w, p, had)
                elif w in PARA_WORDS:
                    self.para_word(w, p, had)
                elif w in SPECIAL:
                    if w == "tab" and self.swallow_tab:
                        self.swallow_tab = False
                    elif SPECIAL[w]:
                        self.insert(SPECIAL[w], page=(w == "page"))
                elif w not in QUIET:
                    self.unknown.append(w)
            elif ch == "{":
                if t.startswith("{\\", self.pos) and self.destination():
                    continue
                self.pos += 1
                self.stack.append(dict(self.stack[-1]))
            elif ch == "}":
                self.pos += 1
                self.insert("")
                self.stack.pop()
                if not self.stack:
                    break
            else:
                self.insert_bytes(self.group_text().encode("latin-1"))
        if self.strict and self.stack:
            raise FormatError("the rich text ends inside %d open groups" % len(self.stack))
        if self.strict and self.pos < self.n and t[self.pos:].strip("\r\n\0 "):
            raise FormatError("text after the rich text's closing brace: %r" % t[self.pos:self.pos + 20])
        return self.finish()

    def finish(self):
        runs = [list(c) for c in self.chunks]
        final = ["\n", dict(runs[-1][1]) if runs else {}, False]
        # the closing paragraph mark does not add an empty paragraph before
        # the document's own final mark
        if runs and runs[-1][0].startswith("\n"):
            runs[-1][0] = runs[-1][0][1:]
        elif runs and runs[-1][0] == "" and len(runs) > 1 and runs[-2][0].startswith("\n"):
            runs[-2][0] = runs[-2][0][1:]
        runs = [r for r in runs if r[0]] + [final]
        return normalise(runs, self.sheet)


def para_of(style, sheet):
    r = resolve(style, sheet)
    return {k: r[k] for k in PARA_ATTRS}


def normalise(runs, sheet):
    """Runs split after newlines and tabs, a paragraph's attributes carried
    to the runs after its first, equal neighbours joined."""
    out = []
    for text, style, page in runs[:-1]:
        piece = ""
        for ch in text:
            piece += ch
            if ch in "\n\t":
                out.append([piece, dict(style), page and ch == "\n"])
                piece = ""
        if piece:
            out.append([piece, dict(style), page])
    out.append(runs[-1])
    i = 0
    while i < len(out) - 1:
        a, b = out[i], out[i + 1]
        if not a[0].endswith("\n") and para_of(a[1], sheet) != para_of(b[1], sheet):
            b[1] = dict(b[1], **para_of(a[1], sheet))
        if (resolve(a[1], sheet) == resolve(b[1], sheet) and not a[0].endswith(("\n", "\t"))
                and i + 1 < len(out) - 1):
            a[0] += b[0]
            del out[i + 1]
            continue
        i += 1
    return [{"text": t, "style": s, "page": p} for t, s, p in out]


def read_rtf(text, dpi=DPI, convert_spacing=False, default_bullet=None, strict=True):
    """The runs of the document after reading `text`, the final paragraph
    mark last; with `strict`, unbalanced groups, bad escapes and words the
    subset does not know are refused."""
    r = _Reader(text, dpi, convert_spacing,
                default_bullet or bullet(0, 0xA8, "Symbol", indent=30), strict)
    runs = r.read()
    if strict and r.unknown:
        raise FormatError("words the rich text's subset does not know: %s" % sorted(set(r.unknown)))
    return {"runs": runs, "stylesheet": r.sheet, "fonts": r.fonts, "colours": r.colours,
            "deftab": r.deftab, "unknown": r.unknown}


def plain_text(doc):
    return "".join(r["text"] for r in doc["runs"])


# ------------------------------------------------------------------ writer

def _escape(text):
    out = []
    for ch in text:
        o = ord(ch)
        if ch == "\n":
            out.append("\\par\n")
        elif ch == "\t":
            out.append("\\tab ")
        elif ch in "\\{}":
            out.append("\\" + ch)
        elif o < 128:
            out.append(ch)
        elif o < 256:
            out.append("\\'%02x" % o)
        else:
            out.append("\\u%d?" % (o if o < 32768 else o - 65536))
    return "".join(out)


def write_rtf(paragraphs, deftab=None, dpi=DPI, closing_par=True):
    """paragraphs: list of (paragraph attributes, runs); a run is a dict with
    "text" and character attributes (the keys of DEFAULTS; "font" a name,
    "back" (colour, transparency), "shadow" (colour, transparency, offset)).
    Paragraph lengths in device units, spacing in twips."""
    fonts, colours = [], [0]

    def font(name):
        if name not in fonts:
            fonts.append(name)
        return fonts.index(name)

    def colour(c):
        if c not in colours:
            colours.append(c)
        return colours.index(c)

    body = []
    for para, runs in paragraphs:
        p = ["\\pard"]
        a = para.get("alignment", 0)
        p.append(["\\ql", "\\qr", "\\qc", "\\qk", "\\qd", "\\qj"][a])
        if "line_spacing" in para:
            v, m = para["line_spacing"]
            p.append("\\sl%d\\slmult%d" % (v, m))
        for k, w in (("before", "sb"), ("after", "sa")):
            if k in para:
                p.append("\\%s%d" % (w, para[k]))
        for k, w in (("left", "li"), ("right", "ri"), ("first", "fi")):
            if k in para:
                p.append("\\%s%d" % (w, to_twips(para[k], dpi)))
        for kind, pos in para.get("tabs", ()):
            p.append(["", "\\tqr", "\\tqc", "\\tqdec"][kind] + "\\tx%d" % to_twips(pos, dpi))
        p.append(" ")
        b = para.get("bullet")
        if b == "default":
            p.append("\\bullet ")
        elif b and b["kind"] == 0:
            f = font(b["font"])
            code = ord(b["text"][0])
            p.append("{\\pntext\\f%d\\'%X\\tab}{\\*\\pn\\pnlvlblt\\pnf%d" % (f, code, f))
            if b["colour"] != -1:
                p.append("\\pncf%d" % colour(b["colour"]))
            if b["size"] != -1:
                p.append("\\pnfs%d" % (b["size"] // 2))
            if b["indent"]:
                p.append("\\pnindent%d" % to_twips(b["indent"], dpi))
            if b["text_position"]:
                p.append("\\pnsp%d" % to_twips(b["indent"] - b["text_position"], dpi))
            p.append("{\\pntxtb\\'%X}}" % code)
        elif b and b["kind"] == 2:
            p.append("{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn shapeType}{\\sv 75}}"
                     "{\\sp{\\sn pibName}{\\sv %s}}{\\sp{\\sn fIsBullet}{\\sv 1}}" %
                     b["text"].replace("\\", "\\'5c"))
            if b["colour"] != -1:
                p.append("{\\sp{\\sn bulletColour}{\\sv %d}}" % colour(b["colour"]))
            p.append("}}}\\tab ")
        body.append("".join(p))
        for r in runs:
            c = ["\\plain"]
            if r.get("bold"):
                c.append("\\b")
            if r.get("italic"):
                c.append("\\i")
            u = r.get("underline", 0)
            if u:
                c.append(["", "\\ul", "\\uld", "\\uldash"][u])
            if r.get("outline"):
                c.append("\\outl")
            if r.get("colour", 0):
                c.append("\\cf%d" % colour(r["colour"]))
            if "back" in r and r["back"][1] < 255:
                c.append("\\cb%d" % colour(r["back"][0]))
                if r["back"][1] > 0:
                    c.append("\\bgtransp%d" % r["back"][1])
            if "shadow" in r and r["shadow"][1] < 255:
                sc, st, (dx, dy) = r["shadow"]
                c.append("\\shad%d" % colour(sc))
                if st > 0:
                    c.append("\\shadtransp%d" % st)
                c.append("\\shadoffx%d\\shadoffy%d" % (dx, dy))
            if "font" in r:
                c.append("\\f%d" % font(r["font"]))
            if "half_points" in r:
                c.append("\\fs%d" % r["half_points"])
            if r.get("sub"):
                c.append("\\dn%d" % (r.get("half_points", 24) // 4))
            if r.get("sup"):
                c.append("\\up%d" % (r.get("half_points", 24) // 4))
            if "spacing" in r:
                c.append("\\quelospace%d" % r["spacing"])
            for i in r.get("ids", ()):
                c.append("\\id%d" % i)
            if r.get("kerning"):
                c.append("{\\quelokern%s}" % r["kerning"])
            c.append(" ")
            body.append("".join(c) + _escape(r["text"]))
        body.append("\\par\n")
    if body and not closing_par:
        body.pop()
    head = "{\\rtf1\\ansi\\deff0{\\fonttbl%s}{\\colortbl%s}" % (
        "".join("{\\f%d %s;}" % (i, n) for i, n in reversed(list(enumerate(fonts)))),
        "".join(";" if c == 0 and i == 0 else "\\red%d\\green%d\\blue%d;" % (c & 255, c >> 8 & 255, c >> 16 & 255)
                for i, c in enumerate(colours)))
    if deftab is not None:
        head += "\\deftab%d" % to_twips(deftab, dpi)
    return head + "\n" + "".join(body) + "}"
