"""Actions that reach outside the player, written by the independent writer
and played headless: launching addresses and programs, e-mail, the file
dialogs, the publication update and the learning-management requests.
Their effects show as the programs the player starts (stand-ins for
xdg-open and xdg-email on the PATH record their arguments), the files
written, the variables the trace shows and the dialogs' frames."""

import os
import tempfile
import time
import unittest

from cleanroom import events as E
from cleanroom.run import run_player, player_path
from cleanroom.tests.test_events_play import two_pages, on_start, trace

STAND_INS = ("xdg-open", "xdg-email")
YES, ESCAPE, RETURN, TAB = 0x59, 0x1B, 0x0D, 0x09


def player_action(code, **fields):
    return dict({"kind": "launch", "target": (0, 0, 1), "action": code, "view": (0, 0, 0), "page": (0, 0, 0),
                 "folder": "", "params": "", "window": "_blank"}, **fields)


class World:
    """A folder for the publication, with stand-in programs in bin/."""

    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="cleanroom-actions-", dir=os.environ.get("TEST_TMPDIR"))
        self.bin = os.path.join(self.work, "bin")
        os.makedirs(self.bin)
        self.log = os.path.join(self.work, "called.txt")
        for prog in STAND_INS:
            path = os.path.join(self.bin, prog)
            with open(path, "w") as f:
                f.write('#!/bin/sh\nprintf "%%s" "%s" >> "%s"\nfor a in "$@"; do printf " [%%s]" "$a" >> "%s"; done\n'
                        'echo >> "%s"\n' % (prog, self.log, self.log, self.log))
            os.chmod(path, 0o755)

    def called(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return f.read().splitlines()

    def play(self, actions, inputs=("1000 quit",), variables=(), after='Debug.trace("after;")', env=None):
        events = [on_start(trace("before;"), *actions, {"kind": "script", "text": after})]
        pub = two_pages(events, publication_variables=[(n, "", 0, 0) for n in variables], version=0x05000110)
        raw = E.write_publication_with_events(pub, 0x05000110)
        saved = dict(os.environ)
        os.environ["PATH"] = self.bin + os.pathsep + os.environ.get("PATH", "")
        os.environ.update(env or {})
        try:
            return run_player(raw, list(inputs), workdir=self.work)
        finally:
            os.environ.clear()
            os.environ.update(saved)


@unittest.skipUnless(os.path.exists(player_path()), "the player program is not built")
class Launch(unittest.TestCase):
    def test_addresses_are_completed_and_opened(self):
        # completion at read time: a web-like name or "www." gets http://,
        # an address with "@" mailto:, "ftp" ftp://; a scheme stays; a
        # leading "/" is taken for a web address too (the literal reading)
        cases = [("http://example.invalid/page", "http://example.invalid/page"),
                 ("www.example.com", "http://www.example.com"), ("a.b.c", "http://a.b.c"),
                 ("someone@example.com", "mailto:someone@example.com"), ("ftp.example.com", "ftp://ftp.example.com"),
                 ("https://x.org/a", "https://x.org/a"), ("/docs/x.htm", "http:///docs/x.htm")]
        for address, want in cases:
            with self.subTest(address):
                world = World()
                run = world.play([player_action(107, address=address)])
                self.assertEqual((run.status, run.trace), (0, "before;after;"), run.stderr)
                self.assertEqual(world.called(), ["xdg-open [%s]" % want])

    def test_a_program_runs_with_its_parameters_once_the_reader_agrees(self):
        for keys, want in ((["500 key %d" % YES], ["xdg-email [hello] [world]"]),
                           (["500 key %d" % RETURN], []), (["500 key %d" % ESCAPE], [])):
            with self.subTest(keys):
                world = World()
                run = world.play([player_action(1000, address="xdg-email", folder="bin/", params="hello world")],
                                 keys + ["1000 quit"])
                self.assertEqual((run.status, run.trace), (0, "before;after;"), run.stderr)
                self.assertEqual(world.called(), want)
                self.assertIn("Start a program", [f[2] for f in run.frames])

    # The folder may begin with a variable reference that is replaced when
    # the program is resolved (as a resource name, like the link text).
    def test_a_variable_in_the_program_folder_is_replaced(self):
        world = World()
        set_path = {"kind": "script", "text": 'pathvar = "%s/";' % world.bin}
        run = world.play([set_path, player_action(1000, address="xdg-email", folder="<pathvar>", params="hi")],
                         ["500 key %d" % YES, "1000 quit"], variables=["pathvar"])
        self.assertEqual(run.status, 0, run.stderr)
        self.assertEqual(world.called(), ["xdg-email [hi]"])


@unittest.skipUnless(os.path.exists(player_path()), "the player program is not built")
class Email(unittest.TestCase):
    def test_recipients_subject_and_text(self):
        world = World()
        run = world.play([{"kind": "email", "subject": "Hello", "text": "Body text", "flags": 9, "attachments": [],
                           "recipients": ["a@example.com", "cc: b@example.com", "BCC:c@example.com",
                                          ":d@example.com"]}])
        self.assertEqual((run.status, run.trace), (0, "before;after;"), run.stderr)
        # a kind before ":" chooses copy or blind copy (any case, one space
        # trimmed); an empty kind does not split
        self.assertEqual(world.called(), ["xdg-email [--utf8] [--cc] [b@example.com] [--bcc] [c@example.com] "
                                          "[--subject] [Hello] [--body] [Body text] [a@example.com] [:d@example.com]"])

    def test_no_recipient_sends_nothing_and_the_script_answer_says_why(self):
        world = World()
        run = world.play([{"kind": "email", "subject": "S", "text": "T", "recipients": [], "attachments": []},
                          {"kind": "script", "text": 'Debug.trace("r=" + SendEmail("a@example.com", "", "", "Subj", "Txt") +'
                                                     ' ";q=" + SendEmail("", "", "", "S", "T") + ";");'}])
        self.assertEqual((run.status, run.trace), (0, "before;r=0;q=25;after;"), run.stderr)
        self.assertEqual(world.called(), ["xdg-email [--utf8] [--subject] [Subj] [--body] [Txt] [a@example.com]"])

    # A message with attachments asks first whether to attach them, in a box
    # over the publication's window (once only on standard error, taken as
    # No at once, the whole message dropped).
    def test_attachments_are_asked_for_over_the_publications_window(self):
        world = World()
        with open(os.path.join(world.work, "note.txt"), "w") as f:
            f.write("attached")
        run = world.play([{"kind": "email", "subject": "S", "text": "T", "recipients": ["a@example.com"],
                           "attachments": ["note.txt"], "flags": 1}], ["500 key %d" % YES, "1000 quit"])
        self.assertEqual(run.status, 0, run.stderr)
        self.assertGreater(len({f[2] for f in run.frames}), 1, "no question was shown: " + run.stderr)
        self.assertEqual(len(world.called()), 1)
        self.assertIn("note.txt", world.called()[0])


@unittest.skipUnless(os.path.exists(player_path()), "the player program is not built")
class FileDialogs(unittest.TestCase):
    def dialog(self, op, text, keys):
        world = World()
        run = world.play([{"kind": "filehandling", "op": op, "text": text, "variable": "v", "dest": "", "flag": 0}],
                         keys + ["1500 quit"], variables=["v"], after='Debug.trace("after;v=[" + v + "]")')
        self.assertEqual(run.status, 0, run.stderr)
        return world, run

    def test_answers_go_to_the_variable(self):
        world, run = self.dialog(1800, "Text files|*.txt|All|*.*|", ["500 char chosen.txt", "600 key %d" % RETURN])
        self.assertEqual(run.trace, "before;after;v=[%s]" % os.path.join(world.work, "chosen.txt"))
        self.assertIn("Open", [f[2] for f in run.frames])
        world, run = self.dialog(1800, "Text files|*.txt|", ["500 key %d" % ESCAPE])
        self.assertEqual(run.trace, "before;after;v=[null]")
        # a saved name without an extension takes the chosen pattern's
        world, run = self.dialog(1803, "Text|*.txt;*.text|", ["500 char report", "600 key %d" % RETURN])
        self.assertEqual(run.trace, "before;after;v=[%s]" % os.path.join(world.work, "report.txt"))
        # a chosen folder ends with a backslash, as the stored paths are written
        world, run = self.dialog(1804, "Pick", ["600 key %d" % RETURN])
        self.assertEqual(run.trace, "before;after;v=[%s\\]" % world.work)

    # Closing the main window while a file dialog is open cancels the dialog
    # and the player ends normally (it once ended with a segmentation fault).
    def test_quitting_while_the_dialog_is_open_ends_normally(self):
        world = World()
        run = world.play([{"kind": "filehandling", "op": 1800, "text": "Text files|*.txt|", "variable": "v",
                           "dest": "", "flag": 0}], ["1500 quit"], variables=["v"])
        self.assertEqual(run.status, 0, run.stderr)


@unittest.skipUnless(os.path.exists(player_path()), "the player program is not built")
class PublicationUpdate(unittest.TestCase):
    def world(self):
        world = World()
        self.source = tempfile.mkdtemp(prefix="cleanroom-update-", dir=os.environ.get("TEST_TMPDIR"))
        with open(os.path.join(self.source, "new.txt"), "w") as f:
            f.write("fresh")
        with open(os.path.join(self.source, "old.txt"), "w") as f:
            f.write("stale source")
        with open(os.path.join(world.work, "old.txt"), "w") as f:
            f.write("installed, newer")
        past = time.time() - 3600
        os.utime(os.path.join(self.source, "old.txt"), (past, past))
        return world

    def update(self, mode, keys):
        world = self.world()
        run = world.play([{"kind": "pubupdate", "mode": mode, "folder": self.source + "/"}], keys + ["1500 quit"],
                         env={"TMPDIR": tempfile.mkdtemp(dir=os.environ.get("TEST_TMPDIR"))})
        return world, run

    def files(self, world):
        out = {}
        for name in ("new.txt", "old.txt"):
            path = os.path.join(world.work, name)
            if os.path.exists(path):
                with open(path) as f:
                    out[name] = f.read()
        return out

    def test_newer_files_are_copied_once_the_reader_agrees(self):
        # Yes (Tab to it, or its letter): only the file without a newer
        # installed copy comes over; then the player starts again, and the
        # second run finds nothing newer
        for keys in (["500 key %d" % YES], ["500 key %d" % TAB, "600 key %d" % RETURN]):
            with self.subTest(keys):
                world, run = self.update(0, keys)
                self.assertEqual(run.status, 0, run.stderr)
                self.assertEqual(self.files(world), {"new.txt": "fresh", "old.txt": "installed, newer"})
                self.assertEqual(run.trace, "before;after;before;after;")
        world, run = self.update(0, ["500 key %d" % RETURN])  # No is the default
        self.assertEqual((run.status, run.trace), (0, "before;after;"), run.stderr)
        self.assertEqual(self.files(world), {"old.txt": "installed, newer"})

    def test_selection_mode_1_copies_nothing(self):
        world, run = self.update(1, [])
        self.assertEqual((run.status, run.trace), (0, "before;after;"), run.stderr)
        self.assertEqual(self.files(world), {"old.txt": "installed, newer"})

    # Escape on the update's question answers No; closing the main window
    # while it is open ends the player normally (both once ended with a
    # segmentation fault).
    def test_escape_answers_no(self):
        world, run = self.update(0, ["500 key %d" % ESCAPE])
        self.assertEqual((run.status, run.trace), (0, "before;after;"), run.stderr)

    def test_quitting_while_the_question_is_open_ends_normally(self):
        world, run = self.update(0, [])
        self.assertEqual(run.status, 0, run.stderr)


@unittest.skipUnless(os.path.exists(player_path()), "the player program is not built")
class LearningManagement(unittest.TestCase):
    def test_a_stand_alone_player_completes_every_request(self):
        # no hosting page: each request completes on the next tick and the
        # list goes on; a read leaves its variable as it was
        for command in (2901, 2903, 2904, 2905, 2902, 1234):
            with self.subTest(command=command):
                world = World()
                run = world.play([{"kind": "scorm", "command": command, "spare": 0, "element": "cmi.core.score",
                                   "variable": "v", "value": (3, 42.0), "source": 0}],
                                 variables=["v"], after='Debug.trace("after;v=[" + v + "]")')
                self.assertEqual((run.status, run.trace), (0, "before;after;v=[]"), run.stderr)
                self.assertEqual(world.called(), [])


if __name__ == "__main__":
    unittest.main()
