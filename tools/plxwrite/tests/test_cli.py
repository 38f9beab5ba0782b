"""The command line: files written, parts, embedding, and bad input as
FILE:LINE: message with exit status 1 and nothing written."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

from plxwrite import container as ct

TOOLS = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def run(args, cwd):
    env = dict(os.environ, PYTHONPATH=TOOLS)
    return subprocess.run([sys.executable, "-m", "plxwrite"] + args, env=env, cwd=cwd, capture_output=True)


BAD = [
    ("folder 1\nfolder 1\n", 2, "folder 1 is used twice"),
    ("folder 0\n  data u8 256\n", 2, "256 does not fit u8"),
    ("folder 0\n  data i16 -32769\n", 2, "does not fit i16"),
    ("folder 0\n  data u32 0x100000000\n", 2, "does not fit u32"),
    ("folder 0\n  data str \"\u0100\"\n", 2, "outside code page 1252"),
    ("folder 0\n  data str \"open\n", 2, "closing quote"),
    ("folder 0\n  data u7 1\n", 2, "unknown value type"),
    ("folder 0\n  data u8 1 u8\n", 2, "missing"),
    ("# comment\n\nwidget 3\n", 3, "unknown record"),
    ("folder 0\n  frobnicate 1\n", 2, "unknown record or field"),
    ("folder 0\n  entry \"ABCD\"\n   data u8 1\n  data u8 1\n    data u8 2\n", 5, "takes no indented lines"),
    ("folder 0\n  entry \"AB\"\n    data u8 1\n   data u8 2\n", 4, "indentation"),
    ("folder 0\n\tdata u8 1\n", 2, "tabs"),
    ("folder 0\n  data u8 1@\n", 2, "malformed value"),
    ("folder 0\n  data bytes 0x123\n", 2, "even run"),
    ("container plain level 12\n", 1, "levels are 0 to 9"),
    ("folder 0\ncontainer plain\n", 2, "comes first"),
    ("repeat 2\n  folder ${j}\n", 2, "unknown counter j"),
    ("repeat 2\n  folder 7\n", 2, "folder 7 is used twice"),
    ("folder 0\n  data code 0/70000/1\n", 2, "does not fit i16"),
    ("part 1\n  folder 0\npart 1\n", 3, "part 1 is used twice"),
]


class Errors(unittest.TestCase):
    def test_bad_input(self):
        for text, line, message in BAD:
            with self.subTest(text=text), tempfile.TemporaryDirectory() as tmp:
                with open(os.path.join(tmp, "bad.plxd"), "w", encoding="utf-8") as f:
                    f.write(text)
                got = run(["bad.plxd", "-o", "out.plx"], tmp)
                self.assertEqual(got.returncode, 1)
                err = got.stderr.decode()
                self.assertTrue(err.startswith("bad.plxd:%d: " % line), err)
                self.assertIn(message, err)
                self.assertEqual(got.stdout, b"")
                self.assertEqual(os.listdir(tmp), ["bad.plxd"])

    def test_unreadable_file_reference(self):
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "d.plxd"), "w") as f:
                f.write('folder 0\n  data file "missing.bin"\n')
            got = run(["d.plxd", "-o", "out.plx"], tmp)
            self.assertEqual(got.returncode, 1)
            self.assertTrue(got.stderr.decode().startswith("d.plxd:2: cannot read"))


class Files(unittest.TestCase):
    def test_parts_are_written_beside_the_main_file(self):
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "d.plxd"), "w") as f:
                f.write("container plain version 7\nfolder 0\npart 26\n  folder 10\n    data u8 1\n")
            got = run(["d.plxd", "-o", "Guide.plx"], tmp)
            self.assertEqual(got.returncode, 0, got.stderr)
            self.assertEqual(sorted(os.listdir(tmp)), ["Guide.plx", "Guide_0000001a.plx", "d.plxd"])
            with open(os.path.join(tmp, "Guide_0000001a.plx"), "rb") as f:
                part = f.read()
            self.assertEqual(part[:16], ct.PLAIN_ID)
            self.assertEqual(struct.unpack_from("<II", part, 20), (7, 12))

    def test_embedding(self):
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "d.plxd"), "w") as f:
                f.write("folder 0\n")
            with open(os.path.join(tmp, "host.exe"), "wb") as f:
                f.write(b"MZ" + bytes(62))
            self.assertEqual(run(["d.plxd", "-o", "plain.plx"], tmp).returncode, 0)
            got = run(["d.plxd", "-o", "out.exe", "--embed", "host.exe"], tmp)
            self.assertEqual(got.returncode, 0, got.stderr)
            with open(os.path.join(tmp, "out.exe"), "rb") as f:
                out = f.read()
            with open(os.path.join(tmp, "plain.plx"), "rb") as f:
                plain = f.read()
            self.assertEqual(out, b"MZ" + bytes(62) + plain + struct.pack("<I", len(plain)) + ct.EMBED_MARKER)
            with open(os.path.join(tmp, "host.exe"), "rb") as f:
                self.assertEqual(f.read(), b"MZ" + bytes(62))

    def test_field_lists(self):
        with tempfile.TemporaryDirectory() as tmp:
            got = run(["--fields", "question-options", "--version", "0x5000100"], tmp)
            self.assertEqual(got.stdout.decode().split(), ["owner", "type", "count"])
            got = run(["--fields", "question-options", "--version", "0x5000107"], tmp)
            self.assertEqual(got.stdout.decode().split(), ["version", "owner", "type", "count", "topiccritical",
                                                           "testcritical", "limit", "attempts", "topic"])
            self.assertEqual(run(["--fields", "nothing"], tmp).returncode, 2)

    def test_expect_refuses_damaged_forms(self):
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "d.plxd"), "w") as f:
                f.write("folder 0\n  entry \"ABCD\" length 99\n")
            got = run(["d.plxd", "--expect"], tmp)
            self.assertEqual(got.returncode, 1)
            self.assertIn("damaged on purpose", got.stderr.decode())


if __name__ == "__main__":
    unittest.main()
