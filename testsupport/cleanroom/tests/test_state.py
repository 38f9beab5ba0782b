"""Saved state both ways: the state and bookmark files the player writes,
read by the independent strict reader, and files the independent writer
makes, given to the player, whose scripts show what it restored."""

import os
import tempfile
import unittest

from cleanroom import events as E
from cleanroom import publication as P
from cleanroom import state as S
from cleanroom.container import FormatError
from cleanroom.run import run_player
from cleanroom.tests.test_events_play import on_start, two_pages

GREEN = (0, 255, 0)
BLUE = (0, 0, 255)


def script(text):
    return {"kind": "script", "text": text}


def on_key(key, *actions):
    return {"name": "key %d" % key, "triggers": [{"kind": "keyboard", "key": key}], "actions": list(actions)}


def bookmark(code):
    return {"kind": "bookmark", "target": (0, 0, 14), "action": code, "code": (0, 0, 0)}


PUBLICATION_VARIABLES = [("score", 0.0, 0, 0), ("name", "", 0, 0), ("flag", False, 0, 0),
                         ("obj", 0.0, 0, 0), ("extra", 0.0, 0, 0)]
# The first flag keeps "kept" through the page's variable reset. The page
# carries its list twice alike, in its index record (which defines the
# script variables) and in its properties record (which the snapshot reads).
PAGE_VARIABLES = [("kept", 3.0, 1, 0), ("lost", 4.0, 0, 0)]


def publication(first_events, second_events=()):
    pub = two_pages(first_events, variables=list(PAGE_VARIABLES), publication_variables=PUBLICATION_VARIABLES)
    pub.chapters[0].pages[0].variables = list(PAGE_VARIABLES)
    pub.chapters[0].pages[1].props["events"] = list(second_events)
    return pub


def values(variables):
    return {name: value for name, value, _ in variables}


def read_file(run, name):
    with open(os.path.join(run.workdir, name), "rb") as f:
        return f.read()


class StateWrittenByPlayer(unittest.TestCase):
    def test_saved_state_read_strictly(self):
        # Saved without a path: pub.state beside pub.plx. An object value is
        # left out; the page entry holds only the variable the reset spares,
        # with its value at the snapshot (not the stored initial 3).
        pub = publication([on_start(script(
            'score = 42; name = "bob"; flag = true; kept = 8; lost = 9; obj = GetPublication();'
            'Debug.trace("saved=" + obj.SavePublicationState() + ";")'))])
        run = run_player(E.write_publication_with_events(pub), ["500 quit"])
        self.assertEqual((run.status, run.trace), (0, "saved=true;"), run.stderr)
        state = S.read_state(read_file(run, "pub.state"))
        self.assertEqual(state["guid"], pub.guid)
        self.assertEqual(state["views"], [(0, 4, 1)])
        got = values(state["publication"])
        self.assertEqual({k: got.get(k) for k in ("score", "name", "flag")},
                         {"score": 42.0, "name": "bob", "flag": True})
        self.assertNotIn("obj", got)
        self.assertEqual([(code, values(v)) for code, v in state["pages"]],
                         [((0, 4, 1), {"kept": 8.0}), ((0, 4, 2), {})])

    def test_values_are_those_of_the_snapshot(self):
        # The first save takes the snapshot; a change on the same page does
        # not reach the second file. Entering page two takes a new one, before
        # its own actions run; the views are those shown when saving.
        save = lambda path: 'GetPublication().SavePublicationState("%s");' % path
        goto = {"kind": "goto", "target": (0, 0, 1), "action": 101, "second": (0, 0, 0), "dest": (0, 4, 2)}
        pub = publication([on_start(script('score = 42;' + save("a.state") + 'score = 43;' + save("b.state")), goto)],
                          [on_start(script('score = 44;' + save("c.state") + 'Debug.trace("two;")'))])
        run = run_player(E.write_publication_with_events(pub), ["800 quit"])
        self.assertEqual((run.status, run.trace), (0, "two;"), run.stderr)
        cases = [("a.state", 42.0, [(0, 4, 1)]), ("b.state", 42.0, [(0, 4, 1)]), ("c.state", 43.0, [(0, 4, 2)])]
        for name, score, views in cases:
            with self.subTest(name):
                state = S.read_state(read_file(run, name))
                self.assertEqual((values(state["publication"])["score"], state["views"]), (score, views))


class StateReadByPlayer(unittest.TestCase):
    SHOW = ('var r = GetPublication().RestorePublicationState();'
            'Debug.trace("r=" + r + " " + score + " " + name + " " + flag + " " + kept + " " + lost'
            ' + " " + extra + ";")')

    def play(self, state_bytes):
        pub = publication([on_start(script(self.SHOW))], [on_start(script('Debug.trace("two " + score + ";")'))])
        data = state_bytes(pub.guid) if callable(state_bytes) else state_bytes
        run = run_player(E.write_publication_with_events(pub), ["600 quit"], files={"pub.state": data})
        self.assertEqual(run.status, 0, run.stderr)
        return run

    @staticmethod
    def state(guid):
        # "extra" is not a variable of page one: it lands in the publication;
        # page 7 does not exist and is skipped.
        return S.write_state(guid, [(0, 4, 2)], [("score", 99.0), ("name", "zed"), ("flag", True)],
                             [((0, 4, 1), [("kept", 5.0), ("lost", 6.0), ("extra", 11.0)]),
                              ((0, 4, 7), [("score", 1.0)])])

    def test_restored_values_and_view(self):
        run = self.play(self.state)
        self.assertEqual(run.trace, "r=true 99 zed true 5 6 11;two 99;")
        self.assertEqual(run.pixel(len(run.frames) - 1, 5, 5), BLUE)

    def test_state_of_another_publication_changes_nothing(self):
        run = self.play(lambda guid: self.state(bytes(16)))
        self.assertEqual(run.trace, "r=true 0  false 3 4 0;")

    def test_not_a_state_file(self):
        # a container with another signature fails to open: the method answers false
        bad = self.state(bytes(16)).replace(b"STAT", b"plxc", 1)
        run = self.play(bad)
        self.assertEqual(run.trace, "r=false 0  false 3 4 0;")


    def test_partial_and_odd_files(self):
        # A missing entry ends the reading where it stands, keeping what was
        # applied; codes beyond the views are not read; a kind without a
        # payload leaves the variable undefined and the block goes on.
        def state(**kw):
            fields = dict(views=[(0, 4, 2)], publication_variables=[("score", 99.0), ("name", "zed"), ("flag", True)],
                          pages=[((0, 4, 1), [("kept", 5.0)])])
            fields.update(kw)
            return lambda guid: S.write_state(guid, **fields)
        cases = [
            ("more codes than views", state(views=[(0, 4, 2), (0, 4, 1)]), "r=true 99 zed true 5 4 0;two 99;"),
            ("no views", state(omit=("Views",)), "r=true 0  false 3 4 0;"),
            ("no publication", state(omit=("Publication",)), "r=true 0  false 3 4 0;two 0;"),
            ("no pages", state(omit=("Pages",)), "r=true 99 zed true 3 4 0;two 99;"),
            ("kinds 1 and 9", state(publication_variables=[("name", S.Raw(1)), ("flag", S.Raw(9)), ("score", 98.0)]),
             "r=true 98 undefined undefined 5 4 0;two 98;"),
            ("a byte above 0x7F", state(publication_variables=[("name", "caf\xe9")]), "r=true 0 caf\xe9 false 5 4 0;two 0;"),
        ]
        for what, data, expected in cases:
            with self.subTest(what):
                self.assertEqual(self.play(data).trace, expected)

    def test_no_state_file(self):
        pub = publication([on_start(script(self.SHOW))])
        run = run_player(E.write_publication_with_events(pub), ["600 quit"])
        self.assertEqual((run.status, run.trace), (0, "r=false 0  false 3 4 0;"), run.stderr)

    def test_publication_time_continues_from_the_restored_value(self):
        pub = two_pages([on_start(script(
            'Debug.trace("a=" + PUBLICATION_TIME + ";"); GetPublication().RestorePublicationState();'
            'Debug.trace("b=" + PUBLICATION_TIME + ";")'))], publication_variables=[("PUBLICATION_TIME", 0.0, 0, 0)])
        pub.chapters[0].pages[1].props["events"] = [on_start({"kind": "delay", "delay": 2000},
                                                             script('Debug.trace("two=" + PUBLICATION_TIME + ";")'))]
        state = S.write_state(pub.guid, [(0, 4, 2)], [("PUBLICATION_TIME", 120.0)])
        run = run_player(E.write_publication_with_events(pub), ["3000 quit"], files={"pub.state": state})
        self.assertEqual((run.status, run.trace), (0, "a=0;b=120;two=122;"), run.stderr)


class Bookmarks(unittest.TestCase):
    def test_file_written_at_close(self):
        temp = tempfile.mkdtemp(prefix="cleanroom-bookmarks-", dir=os.environ.get("TEST_TMPDIR"))
        pub = two_pages([on_key(65, bookmark(950), script('Debug.trace("added;")'))])
        run = run_player(E.write_publication_with_events(pub), ["100 key 65", "300 quit"], env={"TEMP": temp})
        self.assertEqual((run.status, run.trace), (0, "added;"), run.stderr)
        with open(os.path.join(temp, "pub.bmk"), "rb") as f:
            self.assertEqual(S.read_bookmarks(f.read()), [(0, 4, 1)])

    def test_file_read_on_first_bookmark_action(self):
        # Page 10's code holds a byte 0x0A, stored as 0x0D 0x0A: read back as
        # one byte, the code names page ten, where "go to current" leads.
        temp = tempfile.mkdtemp(prefix="cleanroom-bookmarks-", dir=os.environ.get("TEST_TMPDIR"))
        stored = S.write_bookmarks([(0, 4, 10), (0, 4, 2)])
        self.assertIn(b"\r\n", stored)
        with open(os.path.join(temp, "pub.bmk"), "wb") as f:
            f.write(stored)
        pub = two_pages([on_key(65, bookmark(954))])
        pub.chapters[0].pages.append(P.Page(10, "Ten", {
            "background": 0x00FF00, "rect": (0, 0, 320, 200), "events": [on_start(script(
                'var p = GetPublication(); Debug.trace("first=" + p.GetFirstBookmark().GetPageNumber()'
                ' + " second=" + p.GetBookmarkPage(2).GetPageNumber() + ";")'))]}))
        run = run_player(E.write_publication_with_events(pub), ["100 key 65", "300 quit"], env={"TEMP": temp})
        self.assertEqual((run.status, run.trace), (0, "first=3 second=2;"), run.stderr)
        self.assertEqual([(f[0], run.pixel(i, 5, 5)) for i, f in enumerate(run.frames) if f[0] >= 100][:1],
                         [(100, GREEN)])
        with open(os.path.join(temp, "pub.bmk"), "rb") as f:
            self.assertEqual(f.read(), stored)


def report(**fields):
    return dict({"kind": "report", "substitute": 1, "option": 1}, **fields)


SHOW_BOOKMARKS = script(
    'var p = GetPublication(); var t = "";'
    'for (var i = 1; i <= 3; i++) { var g = p.GetBookmarkPage(i); t += (g ? g.GetPageNumber() : "-") + ","; }'
    'Debug.trace(t + ";")')


class BookmarkStorage(unittest.TestCase):
    """Where the list is kept by the publication's storage setting, and a
    stored list read back. A bookmark action is delivered after the rest of
    its action list, so the lists are shown from a later key."""

    def run_marks(self, pub, keys, stored=None):
        temp = tempfile.mkdtemp(prefix="cleanroom-bookmarks-", dir=os.environ.get("TEST_TMPDIR"))
        work = tempfile.mkdtemp(prefix="cleanroom-", dir=os.environ.get("TEST_TMPDIR"))
        if stored is not None:
            with open(os.path.join(temp, "pub.bmk"), "wb") as f:
                f.write(stored)
        run = run_player(E.write_publication_with_events(pub), ["%d key %d" % (100 * (i + 1), k) for i, k in
                                                                enumerate(keys)] + ["900 quit"],
                         env={"TEMP": temp, "RK_REGISTRY_USER": os.path.join(work, "registry.db")},
                         workdir=work)
        self.assertEqual(run.status, 0, run.stderr)
        found = {}
        for where, folder in (("temp", temp), ("beside", work)):
            path = os.path.join(folder, "pub.bmk")
            if os.path.exists(path):
                with open(path, "rb") as f:
                    found[where] = f.read()
        return run, found

    def test_storage_setting(self):
        cases = [(0, "temp"), (1, "beside"), (2, None), (3, None)]  # 2 is the registry
        for mode, where in cases:
            with self.subTest(mode=mode):
                pub = two_pages([on_key(65, bookmark(950)), on_key(67, SHOW_BOOKMARKS)])
                pub.props["bookmarks"] = mode
                run, found = self.run_marks(pub, [65, 67])
                self.assertEqual(run.trace, "1,-,-,;")
                self.assertEqual({k: S.read_bookmarks(v) for k, v in found.items()},
                                 {where: [(0, 4, 1)]} if where else {})

    def test_count_larger_than_its_records(self):
        # whole records only: the cut record is not added
        stored = S.write_bookmarks([(0, 4, 2), (0, 4, 1)]).replace(b"\x02", b"\x03", 1) + b"\x00\x00\x04"
        pub = two_pages([on_key(65, bookmark(954))])
        pub.chapters[0].pages[1].props["events"] = [on_key(67, SHOW_BOOKMARKS)]
        run, found = self.run_marks(pub, [65, 67], stored)
        self.assertEqual(run.trace, "2,1,-,;")
        self.assertEqual(S.read_bookmarks(found["temp"]), [(0, 4, 2), (0, 4, 1)])

    def test_several_bookmarks_option(self):
        # Behaviour flag 0x100 lets the list grow; without it a new bookmark
        # replaces the old, and "previous" goes to the current one.
        cases = [(0x30, "2,-,-,;", BLUE, [(0, 4, 2)]),
                 (0x130, "1,2,-,;", (255, 0, 0), [(0, 4, 1), (0, 4, 2)])]
        for flags, shown, colour, stored in cases:
            with self.subTest(flags=hex(flags)):
                goto = {"kind": "goto", "target": (0, 0, 1), "action": 101, "second": (0, 0, 0), "dest": (0, 4, 2)}
                pub = two_pages([on_key(65, bookmark(950)), on_key(66, goto)])
                pub.props["behaviour_flags"] = flags
                pub.chapters[0].pages[1].props["events"] = [on_key(65, bookmark(950)), on_key(67, SHOW_BOOKMARKS),
                                                             on_key(68, bookmark(953))]
                run, found = self.run_marks(pub, [65, 66, 65, 67, 68])
                self.assertEqual(run.trace, shown)
                self.assertEqual(run.pixel(len(run.frames) - 1, 5, 5), colour)
                self.assertEqual(S.read_bookmarks(found["temp"]), stored)

    def test_next_bookmark_wraps(self):
        stored = S.write_bookmarks([(0, 4, 1), (0, 4, 2), (0, 4, 10)])
        pub = two_pages([on_key(65, bookmark(954)), on_key(67, script(
            'var p = GetPublication(); var t = "";'
            'for (var i = 0; i < 4; i++) t += p.GetNextBookmark().GetPageNumber() + ",";'
            'Debug.trace(t + p.GetFirstBookmark().GetPageNumber())'))])
        pub.chapters[0].pages.append(P.Page(10, "Ten", {"background": 0x00FF00, "rect": (0, 0, 320, 200)}))
        run, _ = self.run_marks(pub, [65, 67], stored)
        self.assertEqual(run.trace, "2,3,1,2,1")

    def test_cleared_list_is_stored_empty(self):
        # Read literally, the writer of an empty list writes nothing and
        # leaves the file, so bookmarks the reader cleared come back at the
        # next run: a fault of that reading. The cleared list is stored as
        # an empty one, and the next run starts without bookmarks.
        stored = S.write_bookmarks([(0, 4, 2), (0, 4, 1)])
        pub = two_pages([on_key(65, bookmark(954))])
        pub.chapters[0].pages[1].props["events"] = [on_key(66, bookmark(955)), on_key(67, SHOW_BOOKMARKS)]
        run, found = self.run_marks(pub, [65, 66, 67], stored)
        self.assertEqual(run.trace, "-,-,-,;")
        self.assertEqual(S.read_bookmarks(found["temp"]), [], "the cleared list is stored empty")
        # The next run reads the list at its first bookmark action; the old
        # file would bring its two bookmarks back.
        later = two_pages([on_key(65, bookmark(954)), on_key(67, SHOW_BOOKMARKS)])
        later.chapters[0].pages[1].props["events"] = [on_key(67, SHOW_BOOKMARKS)]
        again, _ = self.run_marks(later, [65, 67], found["temp"])
        self.assertEqual(again.trace, "-,-,-,;", "no cleared bookmark comes back")
        old, _ = self.run_marks(later, [65, 67], stored)
        self.assertNotEqual(old.trace, "-,-,-,;")


class Reports(unittest.TestCase):
    """Report files the player writes through the report action, read back
    strictly: a keyed report is scrambled line by line, a plain one is text."""

    def run_reports(self, append, files):
        work = tempfile.mkdtemp(prefix="cleanroom-report-", dir=os.environ.get("TEST_TMPDIR"))
        # the given extension gives way to ".log"; "C" scrambled by "a" is a quote
        pub = two_pages([on_start(
            script("score = 42;"),
            report(command=2600, text=os.path.join(work, "result.txt"), append=append, format="ab",
                   format_flag=1, number=1),
            report(command=2600, text=os.path.join(work, "plain"), append=append, format="ab",
                   format_flag=0, number=2),
            report(command=2601, text="score <score>", number=1),
            report(command=2601, text="C", number=1),
            report(command=2601, text="score <score>", number=2),
            report(command=2601, text="<two>\n", number=2, substitute=0),
            report(command=2602, number=-1),
            report(command=2601, text="after close", number=1),
            script('Debug.trace("done")'))], publication_variables=[("score", 0.0, 0, 0)])
        run = run_player(E.write_publication_with_events(pub), ["500 quit"], workdir=work, files=files)
        self.assertEqual((run.status, run.trace), (0, "done"), run.stderr)
        with open(os.path.join(work, "result.log"), "rb") as f:
            keyed = f.read()
        with open(os.path.join(work, "plain.log"), "rb") as f:
            plain = f.read()
        return keyed, plain

    def test_report_files(self):
        old = {"result.log": S.scramble("old line\n", "ab"), "plain.log": S.write_text_report("old\n")}
        cases = [("replaced", 0, ["score 42\n", "C\n"], "score 42\n<two>\n"),
                 ("appended", 1, ["old line\n", "score 42\n", "C\n"], "old\nscore 42\n<two>\n")]
        for what, append, keyed_lines, plain_text in cases:
            with self.subTest(what):
                keyed, plain = self.run_reports(append, old)
                self.assertEqual(S.read_scrambled(keyed, "ab"), keyed_lines)
                self.assertIn(b'""', keyed)
                self.assertEqual(S.read_text_report(plain), plain_text)


TEST_VARIABLES = [("Q_COURSE_ADMINISTRATOR", "", 0, 0), ("Q_COURSE_ADMINISTRATOR_EMAIL", "", 0, 0),
                  ("Q_TOPIC_NAME", None, 0, 0), ("Q_TOPIC_PASS_VALUE", None, 0, 0),
                  ("Q_TOPIC_CRITICAL_PASS", None, 0, 0), ("Q_SCORE_COURSE_SUMMARY", "", 0, 0)]


class TestOptions(unittest.TestCase):
    """The publication's test options written independently ("CBT" in the
    publication properties, in the topic layout of the file's version): the
    player publishes the administrator and the topics and heads its result
    report with them (an array variable is stored with a null initial value)."""

    SHOW = ('var t = ""; for (var i = 0; i < 3; i++) t += "|" + Q_TOPIC_NAME[i] + "," + Q_TOPIC_PASS_VALUE[i]'
            ' + "," + Q_TOPIC_CRITICAL_PASS[i];'
            'Debug.trace(Q_COURSE_ADMINISTRATOR + "|" + Q_COURSE_ADMINISTRATOR_EMAIL + t + "|" + Q_SCORE_COURSE_SUMMARY)')

    def test_options_take_effect(self):
        two = [("Capitals", 60.0, True, False), ("Rivers", 5.5, False, True)]
        header = r"\|Course: Geo\nTrainer: Ann\nTrainerEmail: a@b\nDate taken: \d\d [A-Z][a-z]+ \d{4}\n$"
        cases = [  # version, topics, report flags, expected trace
            (0x05000050, two, (True, True, False), r"^Ann\|a@b\|Capitals,60,false\|Rivers,5\.5,true\|undefined,undefined,undefined" + header),
            (0x05000108, two, (True, False, True), r"^Ann\|a@b\|Capitals,60,false\|Rivers,5\.5,true\|undefined,undefined,undefined" + header),
            (0x05000108, [], (False, True, True), r"^Ann\|a@b\|Topic 1,100,false\|undefined,undefined,undefined\|undefined,undefined,undefined\|$"),
        ]
        for version, topics, flags, expected in cases:
            with self.subTest(version=hex(version), topics=len(topics), flags=flags):
                pub = two_pages([on_start(script(self.SHOW))], version=version, publication_variables=TEST_VARIABLES)
                pub.props["tests"] = {"course": "Geo", "admin": "Ann", "email": "a@b", "topics": topics, "report": flags}
                run = run_player(E.write_publication_with_events(pub, version), ["500 quit"])
                self.assertEqual(run.status, 0, run.stderr)
                self.assertRegex(run.trace, expected)


    def test_question_scoring_fields(self):
        # Question entries of the page index record: their types, answer
        # values and topics make the possible values and the report's lines
        # (a multiple choice sums its positive values, a single choice takes
        # its best). Files before topic indexes put every question in topic 0.
        names = ("Q_SCORE_TOTAL_POSSIBLE", "Q_SCORE_TOTAL_QUESTIONS", "Q_SCORE_COURSE_SUMMARY",
                 "Q_TOPIC_TOTAL_POSSIBLE", "Q_TOPIC_TOTAL_QUESTIONS")
        variables = [(n, 0.0, 0, 0) for n in names[:2]] + [(names[2], "", 0, 0)] + [(n, None, 0, 0) for n in names[3:]]
        show = ('Debug.trace(Q_SCORE_TOTAL_POSSIBLE + "|" + Q_SCORE_TOTAL_QUESTIONS + "|" + Q_TOPIC_TOTAL_POSSIBLE[0]'
                ' + "," + Q_TOPIC_TOTAL_POSSIBLE[1] + "|" + Q_TOPIC_TOTAL_QUESTIONS[0] + "," + Q_TOPIC_TOTAL_QUESTIONS[1]'
                ' + "|" + Q_SCORE_COURSE_SUMMARY)')
        answers = [{"value": 5.0, "correct": 1, "text": "a"}, {"value": -2.0, "correct": 0, "text": "b"},
                   {"value": 3.0, "correct": 1, "text": "c"}]
        lines = "1:,Multi Select,0,0.00\n2:,Single Select,0,0.00\n"
        cases = [(0x05000108, "13|2|8,5|1,1|T0, 0.00, FAIL\nT1, 0.00, FAIL\n" + lines),
                 (0x05000100, "13|2|13,undefined|2,undefined|T0, 0.00, FAIL\n" + lines)]
        for version, expected in cases:
            with self.subTest(version=hex(version)):
                pub = two_pages([on_start(script(show))], version=version, publication_variables=variables)
                pub.chapters[0].pages[0].questions = [((1, 15, 7), {"type": 2, "answers": answers, "topic": 0}),
                                                      ((1, 15, 8), {"type": 0, "answers": answers, "topic": 1})]
                pub.props["tests"] = {"course": "Geo", "admin": "Ann", "email": "a@b", "report": (False, True, True),
                                      "topics": [("T0", 50.0, True, False), ("T1", 5.0, False, False)]}
                run = run_player(E.write_publication_with_events(pub, version), ["500 quit"])
                self.assertEqual(run.status, 0, run.stderr)
                self.assertEqual(run.trace, expected)


class StrictReader(unittest.TestCase):
    """The strict readers refuse what the writers never make."""

    def test_state_faults(self):
        good = S.write_state(bytes(range(16)), [(0, 4, 1)], [("a", 1.0), ("b", "x"), ("c", False), ("o", None)],
                             [((0, 4, 1), [("k", 2.0)])])
        self.assertEqual(S.read_state(good)["publication"], [("a", 1.0, 0), ("b", "x", 0), ("c", False, 0)])
        from cleanroom.container import Container
        plain = Container(b"STAT", S.VERSION)
        plain.add(1).data = bytes(16)
        cases = [("plain container", plain.to_bytes(), "plain"),
                 ("other signature", good.replace(b"STAT", b"plxc", 1), "signature")]
        for what, raw, words in cases:
            with self.subTest(what):
                with self.assertRaisesRegex(FormatError, words):
                    S.read_state(raw)

    def test_bookmark_file_cut_short(self):
        raw = S.write_bookmarks([(0, 4, 1), (0, 4, 2)]).replace(b"\x02\x00\x00\x00", b"\x03\x00\x00\x00", 1)
        raw += b"\x00\x00\x04"
        self.assertEqual(S.read_bookmarks(raw, strict=False), [(0, 4, 1), (0, 4, 2)])
        with self.assertRaisesRegex(FormatError, "count 3"):
            S.read_bookmarks(raw)
        self.assertEqual(S.read_bookmarks(b"\x01\x00\x00\x00\x00\x00\x04\x00\x0d\x00\x00\x00"), [(0, 4, 13)])

    def test_report_faults(self):
        cases = [("no closing quote", b'"abc', "closing quote"),
                 ("no CR LF", b'"abc"\n', "CR LF"),
                 ("text before the quote", b'x"abc"\r\n', "opening quote")]
        for what, raw, words in cases:
            with self.subTest(what):
                with self.assertRaisesRegex(FormatError, words):
                    S.read_scrambled(raw, "ab")
        with self.assertRaisesRegex(FormatError, "without a carriage return"):
            S.read_text_report(b"a\r\nb\n")
        self.assertEqual(S.read_scrambled(S.scramble("x\"y\n", "k\x00"), "k\x00"), ["x\"y\n"])


if __name__ == "__main__":
    unittest.main()
