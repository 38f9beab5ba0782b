"""Publication, chapter, page index and page content: an independent writer
and a strict reader of a publication's structure.

Layout:
  top-level folder 0: the publication record, keyed by its 8-byte code (0, 1, n)
    entries: "SRCH", "BRWS", property sets (keyless), "GUID", "FSRC", "SEED",
             "KERN", then the chapters keyed by their codes (0, 2, n)
    data: vertical and horizontal resolution, trailing byte
  chapter record: property sets (chapter properties in a keyless record per
    set), then the page index records keyed by the pages' codes (0, 4, n)
  page index record: content folder, part, last folder, master flag and code,
    name; then the variables record and the object index record
  content folder (a top-level folder of its own): the page's property sets,
    then the page's objects keyed by their codes
  top-level folder 5: the translation table, in its data block.

The tagged records of the publication record are always written, empty when
there is nothing to say: folders are searched forward only, so a record that
is left out makes every later search start past it.

`objects` of a page are written by a caller-given function, so that the
object families can plug in: write_object(page_folder, obj) adds one entry.
"""

import struct
import uuid

from cleanroom import common as c
from cleanroom.common import (FormatError, NotModelled, opt, r_str, w_str, r_code, w_code,
                              code_key, key_code, ZERO_CODE)
from cleanroom.container import Container, Folder, read_container, tag

PUBLICATION_CODE = (0, 1, 0)
V_SEED = 0x05000046
V_KERN = 0x0500004F
V_SECONDS = 0x05000037
V_OLD_BLOCK = 0x05000028
V_DATABASE_LOGIN = 0x05000032
V_TOPICS = 0x05000108
V_DVD_MENU_RESOURCE = 0x05000048
CBT_TAG = b"CBT\0"


# ------------------------------------------------------- publication properties

def default_publication_properties():
    return {
        "title": "", "x": 50, "y": 50, "width": 800, "height": 600, "option_a": 0,
        "window_flags": 0x1DF, "behaviour_flags": 0x30, "recording_limit": 3600000,
        "recording_end_page": ZERO_CODE, "intro_page": ZERO_CODE, "intro_duration": 30000,
        "password": "", "option_b": 0, "resource_a": None, "resource_b": None,
        "background": 0, "option_word": 0, "chapter_passwords": 0,
        "optional_text": -1, "optional_texts": [], "option_c": 1,
        "layout": {"flags": 0x3A2, "width": 100, "height": 100, "view": 0},
        "variables": [], "named_resources": None, "databases": [], "option_d": 0,
        "reserved_1": 0, "option_e": 0, "option_f": 0, "text_g": "", "reserved_byte": 0,
        "reserved_2": 0, "page_h": ZERO_CODE, "resource_c": None, "image": None,
        "reserved_word": 0, "text_i": "", "option_j": 0, "bookmarks": 0, "reserved_3": 0,
        "monitor": -1, "tests": None,
    }


def w_layout_node(w, node):
    flags = node.get("flags", 0x3A2)
    w.u32(flags).i16(node.get("width", 100)).i16(node.get("height", 100))
    if flags & 0x2:
        w.i16(node.get("view", -2))
    if flags & 0x1:
        rows, cols = node.get("rows", 0), node.get("columns", 0)
        w.i16(rows).i16(cols)
        kids = node.get("children", [])
        if len(kids) != max(rows, 0) * max(cols, 0):
            raise ValueError("a grid has rows x columns children")
        for k in kids:
            w_layout_node(w, k)


def r_layout_node(d, depth=0):
    if depth > 64:
        raise FormatError("%s: view layout nested deeper than 64" % d.where)
    node = {"flags": opt(d, lambda: d.u32("layout flags"), 0)}
    node["width"] = opt(d, lambda: d.i16("layout width"), 100)
    node["height"] = opt(d, lambda: d.i16("layout height"), 100)
    if node["flags"] & 0x2:
        node["view"] = opt(d, lambda: d.i16("view number"), -2)
    if node["flags"] & 0x1:
        rows = opt(d, lambda: d.i16("rows"), 0)
        cols = opt(d, lambda: d.i16("columns"), 0)
        node["rows"], node["columns"] = rows, cols
        node["children"] = []
        if rows > 0 and cols > 0:
            if rows * cols * 8 > d.remaining():
                raise FormatError("%s: layout grid %dx%d larger than its record" % (d.where, rows, cols))
            node["children"] = [r_layout_node(d, depth + 1) for _ in range(rows * cols)]
    return node


def w_tests(folder, tests, version):
    tests = tests or {}
    rec = folder.add(CBT_TAG)
    w = rec.w
    w_str(w, tests.get("course", ""))
    w_str(w, tests.get("admin", ""))
    topics = tests.get("topics", [("Topic 1", 100.0, True, False)])
    w.i32(len(topics))
    for name, value, percentage, critical in topics:
        w_str(w, name)
        if version >= V_TOPICS:
            w.f64(value).bool8(percentage).bool8(critical)
        else:
            w.f64(0.0).f64(value).bool8(critical)
    w_str(w, tests.get("email", ""))
    for flag in tests.get("report", (True, True, True)):
        w.bool8(flag)


def r_tests(r, version):
    rec = r.next(CBT_TAG, '"CBT"')
    d = rec.d
    t = {"course": r_str(d, "course name"), "admin": r_str(d, "administrator name")}
    n = opt(d, lambda: d.i32("topic count"), 0)
    if n < 0 or n * 13 > d.remaining():
        raise FormatError("%s: topic count %d does not fit the record" % (d.where, n))
    topics = []
    for _ in range(n):
        name = r_str(d, "topic name")
        if version >= V_TOPICS:
            topics.append((name, d.f64("pass value"), d.u8("percentage") != 0, d.u8("critical") != 0))
        else:
            d.f64("skipped value")
            topics.append((name, d.f64("pass value"), False, d.u8("critical") != 0))
    t["topics"] = topics
    t["email"] = r_str(d, "administrator e-mail")
    t["report"] = tuple(opt(d, lambda: d.u8("report flag") != 0, True) for _ in range(3))
    rec.finish('"CBT"')
    return t


def w_publication_properties(set_folder, p, version=c.DEFAULT_VERSION):
    p = dict(default_publication_properties(), **(p or {}))
    rec = set_folder.add(None)
    w = rec.w
    w_str(w, p["title"])
    for k in ("x", "y", "width", "height"):
        w.i32(p[k])
    w.u8(p["option_a"]).u32(p["window_flags"]).u32(p["behaviour_flags"]).u32(p["recording_limit"])
    w_code(w, p["recording_end_page"])
    w_code(w, p["intro_page"])
    duration = p["intro_duration"]
    if version < V_SECONDS and duration != -1:
        duration //= 1000
    w.i32(duration)
    w_str(w, p["password"])
    w.u8(p["option_b"])
    c.w_resource(rec, p["resource_a"], version)
    c.w_resource(rec, p["resource_b"], version)
    w.u32(p["background"]).i16(p["option_word"]).u8(1 if p["chapter_passwords"] else 0)
    if p["chapter_passwords"]:
        passwords = p.get("passwords", [])
        w.i16(len(passwords))
        for text, codes in passwords:
            w_str(w, text)
            for code in list(codes) + [ZERO_CODE]:
                w_code(w, code)
        w_code(w, p.get("password_fail_page", ZERO_CODE))
        w.u8(p.get("password_mode", 1))
    if p["behaviour_flags"] & 0x800 and version < V_OLD_BLOCK:
        w.raw(bytes(18))
    c.w_optional_string(w, p["optional_text"])
    w.i16(len(p["optional_texts"]))
    for t in p["optional_texts"]:
        c.w_optional_string(w, t)
    w.u8(p["option_c"])
    layout = rec.add(None)
    w_layout_node(layout.w, p["layout"])
    c.w_variables(rec, p["variables"], version)
    c.w_addr(rec, p["named_resources"], version)
    w.u32(len(p["databases"]))
    for db in p["databases"]:
        w_str(w, db.get("key", ""))
        w_str(w, db.get("connection", ""))
        w.u8(db.get("flag", 1))
        if version > V_DATABASE_LOGIN:
            w_str(w, db.get("user", ""))
            w_str(w, db.get("password", ""))
            w_str(w, db.get("folder", "<SYSTEM_PUBLICATION_DIR>"))
    w.u8(p["option_d"]).u32(p["reserved_1"]).u8(p["option_e"]).u8(p["option_f"])
    w_str(w, p["text_g"])
    w.u8(p["reserved_byte"]).u32(p["reserved_2"])
    w_code(w, p["page_h"])
    c.w_resource(rec, p["resource_c"], version)
    c.w_image_settings(w, p["image"], version)
    w.u16(p["reserved_word"])
    w_str(w, p["text_i"])
    w.u8(p["option_j"]).u8(p["bookmarks"]).u8(p["reserved_3"]).i8(p["monitor"])
    w_tests(rec, p["tests"], version)
    return rec


def r_publication_properties(set_rec, version):
    rec = set_rec.next(None, "publication properties")
    d = rec.d
    p = default_publication_properties()
    p["title"] = r_str(d, "title")
    for k in ("x", "y", "width", "height"):
        p[k] = d.i32(k)
    p["option_a"] = d.u8("option byte A")
    p["window_flags"] = d.u32("window flags")
    p["behaviour_flags"] = opt(d, lambda: d.u32("behaviour flags"), 0)
    p["recording_limit"] = opt(d, lambda: d.u32("recording limit"), 3600000)
    p["recording_end_page"] = opt(d, lambda: r_code(d, "recording end page"), ZERO_CODE)
    p["intro_page"] = opt(d, lambda: r_code(d, "intro page"), ZERO_CODE)
    p["intro_duration"] = opt(d, lambda: d.i32("intro duration"), 30000)
    if version < V_SECONDS:
        p["intro_duration"] *= 1000
    p["password"] = r_str(d, "publication password")
    p["option_b"] = opt(d, lambda: d.u8("option byte B"), 0)
    # Nested records past the end of the record's entries are missing: their
    # readers keep the defaults.
    p["resource_a"] = c.r_resource(rec, version) if rec.has_next() else None
    p["resource_b"] = c.r_resource(rec, version) if rec.has_next() else None
    p["background"] = opt(d, lambda: d.u32("background colour"), 0)
    p["option_word"] = opt(d, lambda: d.i16("option word"), 0)
    p["chapter_passwords"] = opt(d, lambda: d.u8("chapter passwords"), 0)
    if p["chapter_passwords"]:
        n = opt(d, lambda: d.i16("password count"), 0)
        if n * 4 > d.remaining():
            raise FormatError("%s: %d passwords do not fit" % (d.where, n))
        passwords = []
        for _ in range(max(n, 0)):
            text = r_str(d, "password")
            codes = []
            while True:
                code = opt(d, lambda: r_code(d, "password object"), ZERO_CODE)
                if code == ZERO_CODE:
                    break
                codes.append(code)
            passwords.append((text, codes))
        p["passwords"] = passwords
        p["password_fail_page"] = opt(d, lambda: r_code(d, "password-fail page"), ZERO_CODE)
        p["password_mode"] = opt(d, lambda: d.u8("password prompting mode"), 1)
    if p["behaviour_flags"] & 0x800 and version < V_OLD_BLOCK:
        d.raw(min(18, d.remaining()), "old block")
    p["optional_text"] = c.r_optional_string(d)
    n = opt(d, lambda: d.i16("optional text count"), 0)
    if n < 0:
        raise FormatError("%s: optional text count %d" % (d.where, n))
    p["optional_texts"] = [c.r_optional_string(d) for _ in range(n)]
    p["option_c"] = opt(d, lambda: d.u8("option value C"), 1)
    if rec.has_next():
        lay = rec.next(None, "view layout")
        p["layout"] = r_layout_node(lay.d)
        lay.finish("view layout")
    p["variables"] = c.r_variables(rec, version) if rec.has_next() else []
    p["named_resources"] = c.r_addr(rec, version) if rec.has_next() else None
    ndb = opt(d, lambda: d.u32("database count"), 0)
    if ndb * 9 > d.remaining():
        raise FormatError("%s: %d database entries do not fit the record" % (d.where, ndb))
    dbs = []
    for _ in range(ndb):
        db = {"key": r_str(d, "database key"), "connection": r_str(d, "connection string")}
        db["flag"] = opt(d, lambda: d.u8("database flag"), 1)
        if version > V_DATABASE_LOGIN:
            db["user"] = r_str(d, "database user")
            db["password"] = r_str(d, "database password")
            db["folder"] = r_str(d, "database folder", "<SYSTEM_PUBLICATION_DIR>")
        dbs.append(db)
    p["databases"] = dbs
    p["option_d"] = opt(d, lambda: d.u8("option byte D"), 0)
    p["reserved_1"] = opt(d, lambda: d.u32("reserved value"), 0)
    p["option_e"] = opt(d, lambda: d.u8("option byte E"), 0)
    p["option_f"] = opt(d, lambda: d.u8("option byte F"), 0)
    p["text_g"] = r_str(d, "option text G")
    p["reserved_byte"] = opt(d, lambda: d.u8("reserved byte"), 0)
    p["reserved_2"] = opt(d, lambda: d.u32("reserved value"), 0)
    p["page_h"] = opt(d, lambda: r_code(d, "page code H"), ZERO_CODE)
    p["resource_c"] = c.r_resource(rec, version) if rec.has_next() else None
    p["image"] = c.r_image_settings(d, version) if not d.at_end() else None
    p["reserved_word"] = opt(d, lambda: d.u16("reserved word"), 0)
    p["text_i"] = r_str(d, "option text I")
    p["option_j"] = opt(d, lambda: d.u8("option byte J"), 0)
    p["bookmarks"] = opt(d, lambda: d.u8("bookmark storage"), 0)
    p["reserved_3"] = opt(d, lambda: d.u8("reserved value 2"), 0)
    p["monitor"] = opt(d, lambda: d.i8("monitor number"), -1)
    p["tests"] = r_tests(rec, version) if rec.has_next() else None
    rec.finish("publication properties")
    return p


# ----------------------------------------------------------------- chapter

def default_chapter_properties():
    return {"max_width": 1024, "max_height": 768, "display_mode": 0, "option": 0, "pane": 0,
            "flags": 0, "x": 50, "y": 50, "window_width": 640, "window_height": 480,
            "title": "", "page_width": 640, "page_height": 480, "min_width": -1,
            "min_height": -1, "monitor": 255, "named_resources": None}


def w_chapter_properties(set_folder, p, version=c.DEFAULT_VERSION):
    p = dict(default_chapter_properties(), **(p or {}))
    rec = set_folder.add(None)
    w = rec.w
    w.i32(p["max_width"]).i32(p["max_height"]).u8(p["display_mode"]).u8(p["option"])
    w.i16(p["pane"]).u32(p["flags"]).i32(p["x"]).i32(p["y"])
    w.i32(p["window_width"]).i32(p["window_height"])
    w_str(w, p["title"])
    w.i32(p["page_width"]).i32(p["page_height"]).i32(p["min_width"]).i32(p["min_height"])
    w.u8(p["monitor"])
    c.w_addr(rec, p["named_resources"], version)
    return rec


def r_chapter_properties(set_rec, version):
    rec = set_rec.next(None, "chapter properties")
    d = rec.d
    p = default_chapter_properties()
    p["max_width"] = d.i32("maximum width")
    p["max_height"] = d.i32("maximum height")
    p["display_mode"] = d.u8("display mode")
    p["option"] = d.u8("option byte")
    p["pane"] = d.i16("pane index")
    p["flags"] = d.u32("flags")
    p["x"] = d.i32("x position percent")
    p["y"] = d.i32("y position percent")
    p["window_width"] = d.i32("window width")
    p["window_height"] = d.i32("window height")
    p["title"] = r_str(d, "title")
    p["page_width"] = opt(d, lambda: d.i32("page width"), 640)
    p["page_height"] = opt(d, lambda: d.i32("page height"), 480)
    p["min_width"] = opt(d, lambda: d.i32("minimum width"), -1)
    p["min_height"] = opt(d, lambda: d.i32("minimum height"), -1)
    p["monitor"] = opt(d, lambda: d.u8("monitor"), 255)
    p["named_resources"] = c.r_addr(rec, version) if rec.has_next() else None
    rec.finish("chapter properties")
    return p


# ------------------------------------------------------------ page properties

def default_page_properties():
    return {"background": -1, "rect": (0, 0, 640, 480), "name": "", "advance_delay": -1,
            "advance_target": ZERO_CODE, "flags": 0, "master_code": ZERO_CODE,
            "events": [], "element_flags": 0, "variables": None, "master": 0,
            "master_objects_active": 0, "dvd_tag": bytes(4), "page_value": 0, "named_resources": None}


def w_page_properties(set_folder, p, version=c.DEFAULT_VERSION, write_event=None):
    p = dict(default_page_properties(), **(p or {}))
    rec = set_folder.add(None)
    w = rec.w
    w.i32(p["background"])
    for v in p["rect"]:
        w.i32(v)
    w_str(w, p["name"])
    w.i32(p["advance_delay"])
    if p["advance_delay"] != -1:
        w_code(w, p["advance_target"])
    w.u8(p["flags"])
    w_code(w, p["master_code"])
    events = rec.add(None)
    for ev in p["events"]:
        write_event(events, ev)
    flags = p["element_flags"]
    if p["variables"] is not None:
        flags |= 0x10
    if flags & ~0x10:
        raise NotModelled("page appearances, transitions and texture are not written here")
    w.u8(flags)
    if flags & 0x10:
        c.w_variables(rec, p["variables"], version)
    w.u8(p["master"]).u8(p["master_objects_active"])
    dvd = p["dvd_tag"] or bytes(4)
    w.raw(dvd)
    if dvd == b"DVDV":
        c.w_resource(rec, p.get("dvd_resource"), version)
        w_code(w, p.get("dvd_code", (0, 0, 8)))
        w.u8(p.get("dvd_flag", 1))
        lst = p.get("dvd_list", [])
        w.u32(len(lst))
        for x in lst:
            w.u32(x)
        w.u32(p["page_value"])
    elif dvd == b"DVDM":
        m = p.get("dvd_menu", (0xFF00, 3000, 0))
        w.u32(m[0]).u32(m[1]).u8(m[2])
        if version > V_DVD_MENU_RESOURCE:
            c.w_resource(rec, p.get("dvd_resource"), version)
    elif dvd == bytes(4):
        w.u32(p["page_value"])
    c.w_addr(rec, p["named_resources"], version)
    return rec


def r_page_properties(set_rec, version):
    rec = set_rec.next(None, "page properties")
    d = rec.d
    p = default_page_properties()
    p["background"] = opt(d, lambda: d.i32("background colour"), -1)
    p["rect"] = tuple(d.i32("page rectangle") for _ in range(4))
    p["name"] = r_str(d, "page name")
    p["advance_delay"] = opt(d, lambda: d.i32("advance delay"), -1)
    if p["advance_delay"] != -1:
        p["advance_target"] = opt(d, lambda: r_code(d, "advance target"), ZERO_CODE)
    p["flags"] = opt(d, lambda: d.u8("page flags"), 0)
    p["master_code"] = opt(d, lambda: r_code(d, "master page code"), ZERO_CODE)
    ev = rec.next(None, "event list")
    p["events"] = [key_code(k) for k in ev.keys(8)]
    ev.d.end("event list")
    flags = d.u8("element flags")
    p["element_flags"] = flags
    # each element reads itself from the record keyed by its own code; their
    # contents belong to the appearance family's reading
    for bit, code, name in ((0x1, (3, 35, 0), "background"), (0x2, (3, 37, 0), "image"),
                            (0x4, (3, 36, 0), "border")):
        if flags & bit:
            p[name] = c.r_coded(rec, code, name).raw
    if flags & 0x8:
        p["transitions"] = c.r_transitions_outline(rec, version)
    if flags & 0x10:
        p["variables"] = c.r_variables(rec, version)
    p["master"] = opt(d, lambda: d.u8("master page"), 0)
    p["master_objects_active"] = opt(d, lambda: d.u8("master objects active"), 0)
    if flags & 0x20:
        p["texture"] = c.r_coded(rec, (3, 100, 0), "texture").raw
    tagv = opt(d, lambda: d.raw(4, "DVD tag"), bytes(4))
    p["dvd_tag"] = tagv
    if tagv == b"DVDV":
        p["dvd_resource"] = c.r_resource(rec, version) if rec.has_next() else None
        p["dvd_code"] = opt(d, lambda: r_code(d, "DVD video code"), (0, 0, 8))
        p["dvd_flag"] = opt(d, lambda: d.u8("DVD video flag"), 1)
        n = opt(d, lambda: d.u32("DVD video list count"), 0)
        if n * 4 > d.remaining():
            raise FormatError("%s: DVD list of %d values does not fit" % (d.where, n))
        p["dvd_list"] = [d.u32("DVD video value") for _ in range(n)]
        p["page_value"] = opt(d, lambda: d.u32("page value"), 0)
    elif tagv == b"DVDM":
        p["dvd_menu"] = (opt(d, lambda: d.u32("DVD menu value 1"), 0xFF00),
                         opt(d, lambda: d.u32("DVD menu value 2"), 3000),
                         opt(d, lambda: d.u8("DVD menu flag"), 0))
        if version > V_DVD_MENU_RESOURCE:
            p["dvd_resource"] = c.r_resource(rec, version) if rec.has_next() else None
    elif tagv == bytes(4):
        p["page_value"] = opt(d, lambda: d.u32("page value"), 0)
    p["named_resources"] = c.r_addr(rec, version) if rec.has_next() else None
    rec.finish("page properties")
    return p


# --------------------------------------------------------------- the tree

class Page:
    def __init__(self, unique, name="", props=None, objects=(), variables=None,
                 content_folder=None, master=0, master_code=ZERO_CODE, recorded=(), sets=None):
        self.code = (0, 4, unique)
        self.name = name
        self.props = dict(default_page_properties(), **(props or {}))
        self.props.setdefault("name", name)
        if not self.props["name"]:
            self.props["name"] = name
        self.sets = sets  # extra (name, props) sets after the first
        self.objects = list(objects)
        self.variables = variables
        self.content_folder = content_folder
        self.master = master
        self.master_code = master_code
        self.recorded = list(recorded)


class Chapter:
    def __init__(self, unique, props=None, pages=()):
        self.code = (0, 2, unique)
        self.props = dict(default_chapter_properties(), **(props or {}))
        self.pages = list(pages)


class Publication:
    def __init__(self, props=None, chapters=(), version=c.DEFAULT_VERSION, guid=None,
                 seed=0, resolution=(-1, -1), trailing=0xFF, unique=0, translations=None,
                 search=b"", browser=0, omit=()):
        self.props = dict(default_publication_properties(), **(props or {}))
        self.chapters = list(chapters)
        self.version = version
        self.guid = guid or uuid.uuid4().bytes_le
        self.seed = seed
        self.resolution = resolution
        self.trailing = trailing
        self.code = (0, 1, unique)
        self.translations = translations
        self.search = search
        self.browser = browser
        self.omit = set(omit)  # tagged records left out, for reading checks


def write_publication(pub, write_object=None, compressed=False, level=0):
    """The publication's container bytes. Page content folders are numbered
    from 10 upwards unless a page names its own."""
    v = pub.version
    box = Container(version=v, compressed=compressed, level=level)
    top = box.add(0)
    # the publication record is keyed by kind and class only (4 bytes)
    rec = top.add(code_key(pub.code)[:4])
    if "SRCH" not in pub.omit:
        srch = rec.add(tag("SRCH"))
        srch.w.u32(len(pub.search)).raw(pub.search)
    if "BRWS" not in pub.omit:
        rec.add(tag("BRWS")).w.u8(pub.browser)
    c.w_property_sets(rec, [(-1, pub.props)], lambda f, p: w_publication_properties(f, p, v), v)
    rec.w.i32(pub.resolution[0]).i32(pub.resolution[1]).u8(pub.trailing)
    if "GUID" not in pub.omit:
        rec.add(tag("GUID")).w.raw(pub.guid)
    if "FSRC" not in pub.omit:
        fsrc = rec.add(tag("FSRC"))
        fsrc.w.u8(1).u8(0).u8(0)
    if v > V_SEED:
        rec.add(tag("SEED")).w.u32(pub.seed)
    if v > V_KERN:
        rec.add(tag("KERN")).w.u32(0)
    next_folder = 10
    for ch in pub.chapters:
        crec = rec.add(code_key(ch.code))
        c.w_property_sets(crec, [(-1, ch.props)], lambda f, p: w_chapter_properties(f, p, v), v)
        for pg in ch.pages:
            number = pg.content_folder if pg.content_folder is not None else next_folder
            next_folder = max(next_folder, number) + 1
            prec = crec.add(code_key(pg.code))
            w = prec.w
            w.u32(number).i32(0).u32(number).u8(pg.master)
            w_code(w, pg.master_code)
            w_str(w, pg.name)
            if v >= c.V_PAGE_VARIABLES:
                c.w_variables(prec, pg.variables or [], v)
            index = prec.add(None)
            # codes and names are read back from the last position down, so
            # the record lists them in reverse
            objs = [o for o in pg.objects]
            index.w.u32(len(objs))
            for o in reversed(objs):
                w_code(index.w, o.code)
            for o in reversed(objs):
                w_str(index.w, getattr(o, "name", ""))
            w.u32(len(pg.recorded))
            for r5 in pg.recorded:
                for x in r5:
                    w.u32(x)
            questions = getattr(pg, "questions", [])
            w.u32(len(questions))
            for qcode, options in questions:
                w_code(w, qcode)
                c.w_owner_options(w, options, v)
            content = box.add(number)
            sets = [(-1, pg.props)] + list(pg.sets or [])
            c.w_property_sets(content, sets, lambda f, p: w_page_properties(f, p, v), v)
            for o in pg.objects:
                write_object(content, o, v)
    if pub.translations:
        t = box.add(5)
        t.w.u32(len(pub.translations))
        for number, text in pub.translations:
            t.w.i32(number)
            w_str(t.w, text)
    return box.to_bytes()


def read_publication(raw, read_object=None, page_properties=True):
    """A publication read strictly into dicts. read_object(folder_reader,
    code, version) reads one page object; without it objects are listed by
    code only. page_properties=False passes over each page's property
    sets unread, to reach the objects of pages whose appearance records
    belong to another family's reading."""
    box = read_container(raw)
    v = box.version
    out = {"version": v, "compressed": box.compressed, "notes": list(box.notes)}
    top = box.folder(0)
    first = top.peek_key(4)
    if first is None or first != code_key(PUBLICATION_CODE)[:4]:
        raise FormatError("folder 0: the first entry is not the publication record (0, 1)")
    rec = top.next(first, "publication record")
    if top.has_next():
        out["notes"].append("folder 0 holds %d entries after the publication" % (len(top.entries) - 1))
    pub = {}
    s = rec.find(tag("SRCH"), '"SRCH"')
    pub["search"] = b""
    if s is not None:
        n = opt(s.d, lambda: s.d.u32("dictionary length"), 0)
        pub["search"] = s.d.raw(n, "search dictionary")
        s.finish('"SRCH"')
    else:
        out["notes"].append('no "SRCH" record')
    b = rec.find(tag("BRWS"), '"BRWS"')
    if b is not None:
        pub["browser"] = opt(b.d, lambda: b.d.u8("browser flag"), 0)
        b.finish('"BRWS"')
    else:
        out["notes"].append('no "BRWS" record')
    sets = c.r_property_sets(rec, lambda r: r_publication_properties(r, v), v)
    pub["sets"] = sets
    pub["props"] = sets[0][1] if sets else None
    d = rec.d
    pub["resolution"] = (opt(d, lambda: d.i32("vertical resolution"), -1),
                         opt(d, lambda: d.i32("horizontal resolution"), -1))
    pub["trailing"] = opt(d, lambda: d.u8("trailing byte"), 0xFF)
    d.end("publication record data")
    g = rec.find(tag("GUID"), '"GUID"')
    if g is not None:
        pub["guid"] = g.d.raw(16, "GUID")
        g.finish('"GUID"')
    f = rec.find(tag("FSRC"), '"FSRC"')
    if f is not None:
        fd = f.d
        fs = {"flag1": opt(fd, lambda: fd.u8("settings flag 1"), 1)}
        fs["flag2"] = opt(fd, lambda: fd.u8("settings flag 2"), 0)
        if fs["flag2"]:
            fs["text2"] = r_str(fd, "settings text 2")
        fs["flag3"] = opt(fd, lambda: fd.u8("settings flag 3"), 0)
        if fs["flag3"]:
            fs["text3"] = r_str(fd, "settings text 3")
        f.finish('"FSRC"')
        pub["fsrc"] = fs
    if v > V_SEED:
        sd = rec.find(tag("SEED"), '"SEED"')
        if sd is not None:
            pub["seed"] = sd.d.u32("seed")
            sd.finish('"SEED"')
    if v > V_KERN:
        k = rec.find(tag("KERN"), '"KERN"')
        if k is not None:
            kd = k.d
            fonts = []
            nf = opt(kd, lambda: kd.u32("font count"), 0)
            # a count the record cannot hold is refused rather than walked
            if nf * 4 > kd.remaining():
                raise FormatError("%s: %d kerning fonts do not fit" % (kd.where, nf))
            for _ in range(nf):
                name = r_str(kd, "font name")
                npairs = opt(kd, lambda: kd.u32("pair count"), 0)
                if npairs * 4 > kd.remaining():
                    raise FormatError("%s: %d kerning pairs do not fit" % (kd.where, npairs))
                pairs = [(kd.u32("kerning key"), opt(kd, lambda: kd.u32("kerning value"), 100))
                         for _ in range(npairs)]
                fonts.append((name, pairs))
            k.finish('"KERN"')
            pub["kern"] = fonts
    chapters = []
    while rec.has_next():
        key = rec.peek_key(8)
        if key is None:
            raise FormatError("%s: keyless entry among the chapters" % rec.where)
        code = key_code(key)
        crec = rec.next(key, "chapter %s" % (code,))
        if code[:2] != (0, 2):
            raise NotModelled("publication child of class %s" % (code,))
        chapters.append(read_chapter(crec, code, box, v, read_object, page_properties))
    pub["chapters"] = chapters
    out["publication"] = pub
    if box.has(5):
        t = box.folder(5)
        td = t.d
        n = opt(td, lambda: td.u32("translation count"), 0)
        out["translations"] = [(td.i32("text number"), r_str(td, "translation")) for _ in range(n)]
        t.finish("translation table")
    return out


def read_chapter(crec, code, box, v, read_object, page_properties=True):
    ch = {"code": code}
    sets = c.r_property_sets(crec, lambda r: r_chapter_properties(r, v), v)
    ch["sets"] = sets
    ch["props"] = sets[0][1] if sets else None
    crec.d.end("chapter record data")
    pages = []
    while crec.has_next():
        key = crec.peek_key(8)
        if key is None:
            raise FormatError("%s: keyless entry among the pages" % crec.where)
        pcode = key_code(key)
        prec = crec.next(key, "page %s" % (pcode,))
        if pcode[:2] != (0, 4):
            raise NotModelled("chapter child of class %s" % (pcode,))
        pages.append(read_page(prec, pcode, box, v, read_object, page_properties))
    ch["pages"] = pages
    return ch


def read_page(prec, code, box, v, read_object, page_properties=True):
    d = prec.d
    pg = {"code": code, "content_folder": d.u32("content folder"), "part": d.i32("file part"),
          "last_folder": d.u32("last folder"), "master": d.u8("master page flag"),
          "master_code": r_code(d, "master page code"), "name": r_str(d, "page name")}
    if v >= c.V_PAGE_VARIABLES:
        pg["variables"] = c.r_variables(prec, v) if prec.has_next() else None
    index = []
    if prec.has_next():
        ix = prec.next(None, "object index")
        n = opt(ix.d, lambda: ix.d.u32("object count"), 0)
        if n * 12 > ix.d.remaining():
            raise FormatError("%s: %d objects do not fit the object index" % (ix.where, n))
        codes = [r_code(ix.d) for _ in range(n)]
        names = [r_str(ix.d, "object name") for _ in range(n)]
        index = list(reversed(list(zip(codes, names))))
        ix.finish("object index")
    pg["index"] = index
    nrec = opt(d, lambda: d.u32("recorded-input count"), 0)
    if nrec * 4 > d.remaining():
        raise FormatError("%s: %d recorded-input records do not fit" % (d.where, nrec))
    pg["recorded"] = [tuple(opt(d, lambda: d.u32("recorded input"), dflt) for dflt in (0, 0, 0, 0, 0xFFFFFFFF))
                      for _ in range(nrec)]
    nq = opt(d, lambda: d.u32("question count"), 0)
    if nq * 8 > d.remaining():
        raise FormatError("%s: %d question entries do not fit" % (d.where, nq))
    pg["questions"] = [(r_code(d, "question frame"), c.r_owner_options(d, v)) for _ in range(nq)]
    prec.finish("page index record")
    if pg["part"] != 0:
        raise NotModelled("page content in part file %d" % pg["part"])
    content = box.folder(pg["content_folder"])
    if page_properties:
        sets = c.r_property_sets(content, lambda r: r_page_properties(r, v), v)
        pg["sets"] = sets
        pg["props"] = sets[0][1] if sets else None
    else:
        content.next(None, "property sets")
        pg["sets"] = pg["props"] = None
    objects = []
    while content.has_next():
        key = content.peek_key(8)
        if key is None:
            raise FormatError("%s: keyless entry among the page's objects" % content.where)
        ocode = key_code(key)
        orec = content.next(key, "object %s" % (ocode,))
        objects.append(read_object(orec, ocode, v) if read_object else {"code": ocode})
    content.d.end("content folder data")
    pg["objects"] = objects
    return pg


def one_grey_page(objects=(), events=None):
    """A 320 x 200 publication of one grey page holding `objects`, with the
    page's `events` if given: the stage most playing checks need."""
    props = {"background": 0x808080, "rect": (0, 0, 320, 200)}
    if events is not None:
        props["events"] = list(events)
    page = Page(1, "One", props, objects=objects)
    return Publication(props={"title": "Clean", "width": 320, "height": 200, "window_flags": 0x42},
                       version=0x05000050,
                       chapters=[Chapter(1, {"title": "Ch", "page_width": 320, "page_height": 200},
                                         pages=[page])])
