"""Named records: field order, the values of a new object, version gates and
cuts, checked against the stored forms byte by byte."""

import struct
import unittest

from plxwrite.build import build
from plxwrite.desc import DescError


def i32(*v):
    return struct.pack("<%di" % len(v), *v)


def u32(*v):
    return struct.pack("<%dI" % len(v), *v)


def u8(*v):
    return bytes(v)


def i16(*v):
    return struct.pack("<%dh" % len(v), *v)


def s(text):
    return u32(len(text)) + text


def code(k, c, u):
    return struct.pack("<hhI", k, c, u & 0xFFFFFFFF)


Z = code(0, 0, 0)


def pub_record(text, version=0x05000110):
    """The publication record's folder."""
    box = build("container plain version 0x%08X\n" % version + text).parts[0]
    entry = box.folder(0).folder.entries[0]
    assert entry.key == bytes.fromhex("00000100")
    return entry.folder, box


def properties_of(folder):
    """The first properties record of a property-set list entry."""
    lst = [e for e in folder.entries if e.keyless][0].folder
    return lst, lst.entries[0].folder


def data(folder):
    return bytes(folder.data or b"")


class Publication(unittest.TestCase):
    def test_record_order_and_tags(self):
        rec, _ = pub_record('publication\n  browser flag 1\n  guid {00112233-4455-6677-8899-AABBCCDDEEFF}\n'
                            '  seed value 12345\n  chapter 0/2/7\n')
        keys = [e.key for e in rec.entries]
        # BRWS without SRCH; then the set list (keyless), GUID, SEED and the chapter
        self.assertEqual(keys, [b"BRWS", b"", b"GUID", b"SEED", code(0, 2, 7)])
        self.assertEqual(data(rec), i32(-1, -1) + u8(0xFF))
        self.assertEqual(data(rec.entries[0].folder), u8(1))
        self.assertEqual(data(rec.entries[2].folder), bytes.fromhex("33221100554477668899AABBCCDDEEFF"))
        self.assertEqual(data(rec.entries[3].folder), u32(12345))

    def test_version_gates_of_seed_and_kern(self):
        for version, seed, kern in [(0x5000046, False, False), (0x5000047, True, False),
                                    (0x500004F, True, False), (0x5000050, True, True)]:
            rec, _ = pub_record('publication\n  seed value 1\n  kern\n    font "Arial"\n      pair 5 90\n', version)
            keys = [e.key for e in rec.entries]
            self.assertEqual(b"SEED" in keys, seed, hex(version))
            self.assertEqual(b"KERN" in keys, kern, hex(version))
        rec, _ = pub_record('publication\n  kern\n    font "Arial"\n      pair 5 90\n    font "B"\n')
        self.assertEqual(data(rec.entries[1].folder), u32(2) + s(b"Arial") + u32(1, 5, 90) + s(b"B") + u32(0))

    def test_search_fsrc_and_resolutions(self):
        rec, _ = pub_record('publication\n  search "abc"\n  fsrc flag1 1 end\n  vdpi 96 hdpi 120 trailing 3\n')
        self.assertEqual([e.key for e in rec.entries], [b"SRCH", b"", b"FSRC"])
        self.assertEqual(data(rec.entries[0].folder), s(b"abc"))
        self.assertEqual(data(rec.entries[2].folder), u8(1))
        self.assertEqual(data(rec), i32(96, 120) + u8(3))
        rec, _ = pub_record('publication\n  fsrc text3 "z"\n')
        self.assertEqual(data(rec.entries[1].folder), u8(1, 0, 1) + s(b"z"))

    def test_properties_of_a_new_object(self):
        rec, _ = pub_record("publication\n")
        lst, props = properties_of(rec)
        self.assertEqual(data(lst), i16(1) + i32(-1))
        expect = (s(b"") + i32(50, 50, 800, 600) + u8(0) + u32(0x1DF, 0x30, 3600000) + Z + Z + i32(30000) +
                  s(b"") + u8(0) + u32(0) + i16(0) + u8(0) + i32(-1) + i16(0) + u8(1) + u32(0) +
                  u8(0) + u32(0) + u8(0, 0) + s(b"") + u8(0) + u32(0) + Z +
                  i32(0, 0, -1, -1) + u8(1, 0, 1, 0) + struct.pack("<H", 0) + s(b"") + u8(0, 0, 0, 0xFF))
        self.assertEqual(data(props), expect)
        res = i32(-1) + s(b"") + i32(-1) + u8(1) + i32(-1)
        self.assertEqual([e.key for e in props.entries], [b"", b"", b"", b"", b"ADDR", b"", b"CBT\0"])
        self.assertEqual(data(props.entries[0].folder), res)
        self.assertEqual(data(props.entries[2].folder), u32(0x3A2) + i16(100, 100, 0))
        self.assertEqual(data(props.entries[3].folder), u32(0))
        self.assertEqual(data(props.entries[4].folder), u8(0))
        self.assertEqual(data(props.entries[6].folder), s(b"") + s(b"") + i32(1) + s(b"Topic 1") +
                         struct.pack("<d", 100.0) + u8(1, 0) + s(b"") + u8(1, 1, 1))

    def test_a_titled_window(self):
        rec, _ = pub_record('publication\n  properties\n    title "Demo"\n    position 50 50\n'
                            '    size 640 480\n    behaviour 0x10\n')
        _, props = properties_of(rec)
        self.assertEqual(data(props)[:33], s(b"Demo") + i32(50, 50, 640, 480) + u8(0) + u32(0x1DF, 0x10))

    def test_intro_duration_in_seconds_before_0x05000037(self):
        for version, given, stored in [(0x05000036, None, 30), (0x05000037, None, 30000), (0x05000036, 20, 20)]:
            text = "publication\n  properties\n" + ("    introduration %d\n" % given if given else "    title \"\"\n")
            _, props = properties_of(pub_record(text, version)[0])
            self.assertEqual(data(props)[4 + 16 + 1 + 12 + 16:][:4], i32(stored))

    def test_behaviour_bit_11_skips_18_bytes_in_old_files(self):
        lens = {}
        for version in (0x05000027, 0x05000028):
            _, props = properties_of(pub_record("publication\n  properties behaviour 0x800\n", version)[0])
            lens[version] = len(data(props))
        self.assertEqual(lens[0x05000027] - lens[0x05000028], 18)

    def test_chapter_passwords(self):
        _, props = properties_of(pub_record(
            'publication\n  properties\n    passwords\n      password "pw" 0/2/1\n    failpage 0/4/9\n'
            '    prompting 0\n    end\n')[0])
        tail = u8(1) + i16(1) + s(b"pw") + code(0, 2, 1) + Z + code(0, 4, 9) + u8(0)
        self.assertTrue(data(props).endswith(tail))

    def test_cut_after_a_field(self):
        _, props = properties_of(pub_record('publication\n  properties title "T" position 1 2 end\n')[0])
        self.assertEqual(data(props), s(b"T") + i32(1, 2))
        self.assertEqual(props.entries, [])

    def test_property_sets_before_0x5000000(self):
        rec, _ = pub_record('publication\n  properties title "x" end\n', 0x04000100)
        first = rec.entries[0].folder
        self.assertEqual(data(first), s(b"x"))  # the record itself, no list around it
        with self.assertRaises(DescError):
            pub_record("publication\n  properties\n  properties\n", 0x04000100)

    def test_named_sets(self):
        rec, _ = pub_record('publication\n  properties set "a"\n  properties set 7\n  properties\n')
        lst, _ = properties_of(rec)
        self.assertEqual(data(lst), i16(3) + i32(0) + s(b"a") + i32(7) + i32(1))
        self.assertEqual(len(lst.entries), 3)

    def test_image_settings_by_mode_and_version(self):
        for mode, version, tail in [(1, 0x5000011, u32(0xFF) + u8(1, 0)), (2, 0x5000011, u8(4, 1, 0)),
                                    (0, 0x5000010, u8(1))]:
            extra = " colour 0xFF" if mode == 1 else " index 4" if mode == 2 else ""
            _, props = properties_of(pub_record("publication\n  properties\n    image mode %d%s\n" % (mode, extra),
                                                version)[0])
            at = data(props).index(i32(0, 0, -1, -1) + u8(1, mode))
            self.assertEqual(data(props)[at + 18:at + 18 + len(tail)], tail)

    def test_resource_extension_gate(self):
        for version, number, rtype, has in [(0x5000045, 3, 1, True), (0x5000044, 3, 1, False),
                                            (0x5000045, -1, 1, False), (0x5000045, 3, 2, False)]:
            _, props = properties_of(pub_record(
                'publication\n  properties\n    resourcea number %d type %d extension "png"\n' % (number, rtype),
                version)[0])
            raw = data(props.entries[0].folder)
            self.assertEqual(raw.endswith(s(b"png")), has, (hex(version), number, rtype))

    def test_variables_list_gates(self):
        for version, tail in [(0x0500001B, b""), (0x0500001C, u8(1)), (0x0500001D, u8(1, 0))]:
            _, props = properties_of(pub_record('publication\n  properties\n    variables\n'
                                                '      var "v" 2.5 retain 1\n', version)[0])
            self.assertEqual(data(props.entries[3].folder),
                             u32(1) + s(b"v") + u8(3) + struct.pack("<d", 2.5) + tail)

    def test_stored_values(self):
        _, props = properties_of(pub_record('publication\n  properties\n    variables\n      var "a" null\n'
                                            '      var "b" true\n      var "c" "t"\n      var "d" undefined\n')[0])
        self.assertEqual(data(props.entries[3].folder),
                         u32(4) + s(b"a") + u8(1, 0, 0) + s(b"b") + u8(2, 1, 0, 0) + s(b"c") + u8(4) + s(b"t") +
                         u8(0, 0) + s(b"d") + u8(7, 0, 0))

    def test_named_resources(self):
        _, props = properties_of(pub_record('publication\n  properties\n    resources\n'
                                            '      named "logo" number 7\n')[0])
        addr = props.entries[4]
        self.assertEqual(addr.key, b"ADDR")
        self.assertEqual(data(addr.folder), u8(1))
        lst = addr.folder.entries[0].folder
        self.assertEqual(data(lst), u32(1) + s(b"logo"))
        self.assertEqual(data(lst.entries[0].folder), i32(7) + s(b"") + i32(-1) + u8(1) + i32(-1) + s(b""))

    def test_view_layout_grid(self):
        _, props = properties_of(pub_record('publication\n  properties\n    layout flags 1 grid 1 2\n'
                                            '      node flags 2 view 1\n      node flags 2 view 2\n')[0])
        self.assertEqual(data(props.entries[2].folder),
                         u32(1) + i16(100, 100, 1, 2) + u32(2) + i16(100, 100, 1) + u32(2) + i16(100, 100, 2))

    def test_test_options_topic_layouts(self):
        for version, topic in [(0x5000108, s(b"T") + struct.pack("<d", 50.0) + u8(0, 1)),
                               (0x5000107, s(b"T") + struct.pack("<dd", 0.0, 50.0) + u8(1))]:
            _, props = properties_of(pub_record('publication\n  properties\n    tests course "C"\n'
                                                '      topic "T" 50.0 0 1\n', version)[0])
            self.assertEqual(data(props.entries[6].folder), s(b"C") + s(b"") + i32(1) + topic + s(b"") + u8(1, 1, 1))


def page_parts(text, version=0x05000110):
    rec, box = pub_record(text, version)
    chap = rec.entries[1].folder
    return chap, box


class ChaptersAndPages(unittest.TestCase):
    def test_chapter_properties_of_a_new_object(self):
        chap, _ = page_parts("publication\n  chapter 0/2/1\n")
        lst = chap.entries[0].folder
        self.assertEqual(data(lst), i16(1) + i32(-1))
        props = lst.entries[0].folder
        self.assertEqual(data(props), i32(1024, 768) + u8(0, 1) + i16(0) + u32(0x1DE) + i32(50, 50, 1024, 768) +
                         s(b"") + i32(1024, 768, 1024, 768) + u8(255))
        self.assertEqual([e.key for e in props.entries], [b"ADDR"])

    def test_page_index_and_content_folder(self):
        chap, box = page_parts('publication\n  chapter 0/2/1\n    page 0/4/1 name "Start" content 10\n'
                               '      properties colour 0x00C08000 delay 4000 target 0/4/2\n')
        entry = chap.entries[1]
        self.assertEqual(entry.key, code(0, 4, 1))
        self.assertEqual(data(entry.folder), u32(10) + i32(0) + u32(10) + u8(0) + Z + s(b"Start") + u32(0, 0))
        self.assertEqual([e.key for e in entry.folder.entries], [b"", b""])  # variables, object index
        self.assertEqual(data(entry.folder.entries[1].folder), u32(0))
        content = box.folder(10).folder
        lst = content.entries[0].folder
        props = lst.entries[0].folder
        self.assertEqual(data(props), i32(0x00C08000) + i32(0, 0, -1, -1) + s(b"") + i32(4000) + code(0, 4, 2) +
                         u8(0) + Z + u8(0) + u8(0, 0) + u32(0) + u32(0))
        self.assertEqual([e.key for e in props.entries], [b"", b"ADDR"])  # event list, container properties

    def test_page_properties_gates(self):
        cases = [
            ("delay -1 target 0/4/2", i32(-1) + u8(0) + Z + u8(0) + u8(0, 0) + u32(0) + u32(0)),
            ('dvd "DVDM"', u8(0) + Z + u8(0) + u8(0, 0) + b"DVDM" + u32(0xFF00, 15000) + u8(0)),
            ('dvd "DVDV" dvdlist 4 5', u8(0) + Z + u8(0) + u8(0, 0) + b"DVDV" + code(0, 0, 8) + u8(1) +
             u32(2, 4, 5) + u32(0)),
            ("dvd 7", u8(0) + Z + u8(0) + u8(0, 0) + u32(7)),
        ]
        for fields, tail in cases:
            _, box = page_parts("publication\n  chapter 0/2/1\n    page 0/4/1 content 10\n"
                                "      properties %s\n" % fields)
            props = box.folder(10).folder.entries[0].folder.entries[0].folder
            self.assertTrue(data(props).endswith(tail), fields)
        _, box = page_parts('publication\n  chapter 0/2/1\n    page 0/4/1 content 10\n      properties dvd "DVDM"\n',
                            0x5000049)
        props = box.folder(10).folder.entries[0].folder.entries[0].folder
        self.assertEqual([e.key for e in props.entries], [b"", b"", b"ADDR"])

    def test_elements_follow_the_records_given(self):
        _, box = page_parts("publication\n  chapter 0/2/1\n    page 0/4/1 content 10\n      properties\n"
                            "        background\n          data u32 9\n        variables\n          var \"x\" 1\n")
        props = box.folder(10).folder.entries[0].folder.entries[0].folder
        self.assertIn(u8(0x11) + u8(0, 0), data(props))
        self.assertEqual(data(props.entries[1].folder), u32(9))
        self.assertEqual(len(props.entries), 4)  # events, background, variables, ADDR

    def test_events_actions_and_triggers(self):
        _, box = page_parts('publication\n  chapter 0/2/1\n    page 0/4/1 content 10\n      properties\n'
                            '        events\n          event 3/0/1 name "go"\n'
                            '            goto 3/3/1 target 0/0/1 action 121 expression "next"\n'
                            '            action 3/1/2 action 12\n'
                            '            trigger 3/14/1\n              data u32 1\n')
        props = box.folder(10).folder.entries[0].folder.entries[0].folder
        event = props.entries[0].folder.entries[0]
        self.assertEqual(event.key, u8(3, 0, 0, 0))
        self.assertEqual(data(event.folder), s(b"go"))
        self.assertEqual([e.key for e in event.folder.entries], [u8(3, 0, 3, 0), u8(3, 0, 1, 0), u8(3, 0, 14, 0)])
        self.assertEqual(data(event.folder.entries[0].folder),
                         code(0, 0, 1) + i32(121) + Z + Z + i32(0) + Z + Z + s(b"next"))
        self.assertEqual(data(event.folder.entries[1].folder), Z + i32(12) + Z + Z + i32(0))
        self.assertEqual(data(event.folder.entries[2].folder), u32(1))

    def test_kind3_keys_in_either_form(self):
        desc = ('publication\n  chapter 0/2/1\n    page 0/4/1 content 10\n      properties\n'
                '        events\n          event 3/0/1\n            action 3/1/2\n'
                '        background\n          data u32 9\n'
                '        transitions\n          transition 1\n            revealblock\n')

        def keys(setting):
            box = build("container plain version 0x05000110%s\n" % setting + desc).parts[0]
            props = box.folder(10).folder.entries[0].folder.entries[0].folder
            event = props.entries[0].folder.entries[0]
            info = props.entries[2]
            return [event.key, event.folder.entries[0].key, props.entries[1].key, info.key,
                    info.folder.entries[0].key, info.folder.entries[0].folder.entries[0].key]

        usual = [u8(3, 0, 0, 0), u8(3, 0, 1, 0), code(3, 35, 0), code(3, 65, 0), code(3, 66, 0), code(3, 67, 0)]
        self.assertEqual(keys(""), usual)
        self.assertEqual(keys(" keys 4"), [k[:4] for k in usual])
        # the whole class code: unique number 0, whatever the line gave
        self.assertEqual(keys(" keys 8"), [k[:4] + u32(0) for k in usual])
        with self.assertRaises(DescError):
            build("container plain keys 6\n")

    def test_drop_synchronisation_and_test_triggers(self):
        def trigger(line, version=0x05000110):
            box = build("container plain version 0x%08X\nfolder 1\n  %s\n" % (version, line)).parts[0]
            entry = box.folder(1).folder.entries[0]
            return entry.key, data(entry.folder)

        cases = [
            ("trigger 3/16/1 dropped 1/2/3 event 0x800202\n    accept 1/3/4\n    accept 1/3/5", 0x05000110,
             code(1, 2, 3) + i32(0x800202) + u8(0) + u32(2) + code(1, 3, 4) + code(1, 3, 5)),
            ("trigger 3/16/1", 0x05000110, Z + i32(-1) + u8(1)),
            ("trigger 3/16/1 dropped 1/2/3 any 0 count 9", 0x05000110, code(1, 2, 3) + i32(-1) + u8(0) + u32(9)),
            ("trigger 3/16/1 dropped 1/2/9 event 7", 0x04050001, code(1, 2, 9) + i32(7)),
            ("trigger 3/17/1 event 701 source 1/5/5 value 3", 0x05000110, i32(701) + code(1, 5, 5) + i32(3)),
            ("trigger 3/17/1", 0x05000110, i32(0) + Z + i32(0)),
            ("trigger 3/132/2 event 0x880003 question 1/15/2 value 4", 0x05000110,
             i32(0x880003) + code(1, 15, 2) + i32(4)),
            ("trigger 3/132/2", 0x05000110, i32(0) + Z + i32(1)),
            ("trigger 3/132/2 event 1 end question", 0x05000110, i32(1) + Z),
        ]
        for line, version, expect in cases:
            key, raw = trigger(line, version)
            kind, cls = map(int, line.split()[1].split("/")[:2])
            self.assertEqual(key, i16(kind, cls), line)
            self.assertEqual(raw, expect, line)
        # Old drop triggers have no flag or list.
        with self.assertRaises(DescError):
            trigger("trigger 3/16/1 any 0", 0x04050001)

    def test_input_event_action_generator_and_a_lone_variables_list(self):
        def folder1(lines, version=0x05000110):
            box = build("container plain version 0x%08X\nfolder 1\n%s" % (version, lines)).parts[0]
            return [(e.key, data(e.folder)) for e in box.folder(1).folder.entries]

        oa = code(1, 3, 9) + i32(4) + code(0, 3, 1) + code(0, 4, 2) + i32(77)
        cases = [
            ("  action 3/2/1 target 1/3/9 action 4 view 0/3/1 page 0/4/2 parameter 77 area 5 6 700 500 point 40 50\n",
             [(i16(3, 2), oa + i32(5, 6, 700, 500, 40, 50))]),
            # A new object's page area and point; cut after the object-action fields.
            ("  action 3/2/1\n", [(i16(3, 2), Z + i32(0) + Z + Z + i32(0) + i32(0, 0, -1, -1, -1, -1))]),
            ("  action 3/2/1 target 1/3/9 action 4 view 0/3/1 page 0/4/2 parameter 77 end parameter\n",
             [(i16(3, 2), oa)]),
            # Other classes keep the object-action fields alone.
            ("  action 3/54/1 action 12\n", [(i16(3, 54), Z + i32(12) + Z + Z + i32(0))]),
            ("  generator\n    counter 2 0 0x80000002\n    counter 1 -1 5\n",
             [(b"ObjectCodeGenera", u32(2) + i16(2, 0) + u32(0x80000002) + i16(1, -1) + u32(5))]),
            ("  generator count 0\n    counter 2 0 1\n", [(b"ObjectCodeGenera", u32(0) + i16(2, 0) + u32(1))]),
            ("  generator\n", [(b"ObjectCodeGenera", u32(0))]),
            ('  variables\n    var "a" 1 retain 1\n    var "b" null\n',
             [(b"", u32(2) + s(b"a") + u8(3) + struct.pack("<d", 1.0) + u8(1, 0) + s(b"b") + u8(1) + u8(0, 0))]),
        ]
        for lines, expect in cases:
            self.assertEqual(folder1(lines), expect, lines)
        with self.assertRaises(DescError):
            folder1("  generator\n    counter 2 0\n")

    def test_action_parameter_gate(self):
        box = build("container plain version 0x04000000\nfolder 1\n  action 3/1/1 action 5\n  goto 3/3/1\n").parts[0]
        self.assertEqual(data(box.folder(1).folder.entries[0].folder), Z + i32(5) + Z + Z)
        self.assertEqual(data(box.folder(1).folder.entries[1].folder), Z + i32(0) + Z + Z + Z + Z)

    def test_question_options_by_version(self):
        old = "question 1/15/1 type 2\n        answer 3 1\n"
        new = 'question 1/15/1 type 2\n        answer 0.5 1 "yes" "y"\n'
        for version, q, expect in [
            (0x5000100, old, u8(0) + i32(2) + u32(1) + i32(3) + u8(1)),
            (0x5000103, new.replace(' "y"', ''), u8(0) + i32(2) + u32(1) + struct.pack("<d", 0.5) + u8(1) + s(b"yes") +
             u8(0, 0, 0) + i32(1) + i32(0)),
            (0x5000107, new, u32(2) + u8(0) + i32(2) + u32(1) + struct.pack("<d", 0.5) + u8(1) + s(b"yes") +
             s(b"y") + u8(0) + u8(1) + u8(0, 0, 0) + i32(1) + i32(0)),
        ]:
            chap, _ = page_parts("publication\n  chapter 0/2/1\n    page 0/4/1 content 10\n      " + q, version)
            raw = data(chap.entries[1].folder)
            self.assertTrue(raw.endswith(u32(1) + code(1, 15, 1) + expect), hex(version))

    def test_content_folder_in_a_part_file(self):
        pub = build("container plain version 0x05000110\npart 2\n  folder 1\npublication\n  chapter 0/2/1\n"
                    "    page 0/4/1 content 10 part 2\n")
        self.assertIsNone(pub.parts[0].folder(10))
        self.assertIsNotNone(pub.parts[2].folder(10))

    def test_recorded_input_and_object_index(self):
        chap, _ = page_parts('publication\n  chapter 0/2/1\n    page 0/4/1 content 10\n      input 1 2 3 4 5\n'
                             '      index\n        object 1/2/3 "b"\n')
        entry = chap.entries[1]
        self.assertTrue(data(entry.folder).endswith(u32(1, 1, 2, 3, 4, 5, 0)))
        self.assertEqual(data(entry.folder.entries[1].folder), u32(1) + code(1, 2, 3) + s(b"b"))


class Translations(unittest.TestCase):
    def test_table(self):
        box = build('translations\n  text 555 "Wrong password."\n  text 555 "Again"\n  text -1 ""\n').parts[0]
        self.assertEqual(data(box.folder(5).folder),
                         u32(3) + i32(555) + s(b"Wrong password.") + i32(555) + s(b"Again") + i32(-1) + s(b""))

    def test_lying_count(self):
        box = build('translations count 9\n  text 1 "a"\n').parts[0]
        self.assertEqual(data(box.folder(5).folder), u32(9) + i32(1) + s(b"a"))


class BadRecords(unittest.TestCase):
    def test_errors(self):
        for text, message in [
            ("publication\n  properties\n    colour 0x100000000\n", "does not fit"),
            ("publication\n  properties\n    frobnicate 1\n", "unknown field 'frobnicate'"),
            ("publication\n  chapter 0/2/1\n    page 0/4/1\n", "content folder"),
            ("publication\n  chapter 0/2/1\n    page 0/4/1 content 3\n    page 0/4/2 content 3\n", "used twice"),
            ("publication\n  chapter 2\n", "kind/class/unique"),
            ("publication\n  properties title \"a\" title \"b\"\n", "given twice"),
            ("publication\n  chapter 0/2/1\n    page 0/4/1 content 3 part 4\n", "part 4"),
            ("translations\n  text 5\n", "missing"),
        ]:
            with self.subTest(text=text):
                with self.assertRaises(DescError) as cm:
                    build(text)
                self.assertIn(message, cm.exception.message)


if __name__ == "__main__":
    unittest.main()


class CutInTurn(unittest.TestCase):
    """Cutting a record after each of its fields in turn keeps a prefix of the whole record."""

    RECORDS = [("publication-properties", "publication\n  properties end %s\n",
                lambda b: properties_of(b.folder(0).folder.entries[0].folder)[1]),
               ("chapter-properties", "publication\n  chapter 0/2/1\n    properties end %s\n",
                lambda b: b.folder(0).folder.entries[0].folder.entries[1].folder.entries[0].folder.entries[0].folder),
               ("page-properties", "publication\n  chapter 0/2/1\n    page 0/4/1 content 9\n"
                                   "      properties end %s\n",
                lambda b: b.folder(9).folder.entries[0].folder.entries[0].folder)]

    def test_cuts(self):
        from plxwrite import records
        for record, text, find in self.RECORDS:
            for version in (0x05000030, 0x05000110):
                head = "container plain version 0x%08X\n" % version
                whole = find(build(head + text.replace(" end %s", "")).parts[0])
                names = records.field_names(record, version)
                self.assertGreater(len(names), 5)
                sizes = []
                for name in names:
                    with self.subTest(record=record, version=hex(version), field=name):
                        cut = find(build(head + text % name).parts[0])
                        self.assertTrue(bytes(whole.data).startswith(bytes(cut.data or b"")))
                        self.assertEqual([e.key for e in cut.entries], [e.key for e in whole.entries][:len(cut.entries)])
                        sizes.append((len(cut.data or b""), len(cut.entries)))
                self.assertEqual(sizes, sorted(sizes))
                self.assertEqual(sizes[-1], (len(whole.data), len(whole.entries)))
