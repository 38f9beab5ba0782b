"""python3 -m plxwrite DESC -o OUT [--compressed LEVEL] [--embed HOST] [--expect [--key N]] [--expect-blocks]"""

import argparse
import os
import sys

from . import build as bd
from . import expect
from .desc import DescError


def main(argv=None):
    ap = argparse.ArgumentParser(prog="plxwrite", description="Writes a compiled publication from a description.")
    ap.add_argument("description", nargs="?")
    ap.add_argument("--fields", metavar="RECORD",
                    help="print the fields of a record, in stored order, for --version (then exit)")
    ap.add_argument("--version", type=lambda v: int(v, 0), default=0x05000110, help="with --fields")
    ap.add_argument("-o", "--output", help="the main file to write")
    ap.add_argument("--compressed", type=int, metavar="LEVEL", help="compress every folder at this level (0-9)")
    ap.add_argument("--embed", metavar="HOST", help="append the publication to a copy of this host file")
    ap.add_argument("--define", "-D", action="append", default=[], metavar="NAME=NUMBER",
                    help="a counter for ${NAME} in the description (repeat ${N} ...)")
    ap.add_argument("--expect", action="store_true", help="print the listing plxdump must print for OUT")
    ap.add_argument("--key", type=int, help="with --expect: the key length plxdump is run with")
    ap.add_argument("--part", type=int, default=0, help="with --expect: the part file to list")
    ap.add_argument("--expect-blocks", action="store_true",
                    help="print, one a line, each plxdump -x path and the hexadecimal bytes it extracts")
    args = ap.parse_args(argv)
    if args.fields:
        from . import records
        if args.fields not in records.FIELD_LISTS:
            ap.error("records with field lists: " + ", ".join(sorted(records.FIELD_LISTS)))
        print("\n".join(records.field_names(args.fields, args.version)))
        return 0
    if not args.description:
        ap.error("the description is missing")
    if args.compressed is not None and not 0 <= args.compressed <= 9:
        ap.error("levels are 0 to 9")
    if not args.output and not args.expect and not args.expect_blocks:
        ap.error("give -o OUT, --expect or --expect-blocks")
    name = args.description
    defines = {}
    for d in args.define:
        key, _, value = d.partition("=")
        try:
            defines[key] = int(value, 0)
        except ValueError:
            ap.error("--define takes NAME=NUMBER")
    try:
        with open(name, "rb") as f:
            raw = f.read()
    except OSError as e:
        print("%s: %s" % (name, e.strerror), file=sys.stderr)
        return 1
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        line = raw[:e.start].count(b"\n") + 1
        print("%s:%d: the description is not UTF-8" % (name, line), file=sys.stderr)
        return 1
    try:
        pub = bd.build(text, os.path.dirname(os.path.abspath(name)), args.compressed, defines)
    except DescError as e:
        print("%s:%d: %s" % (name, e.line, e.message), file=sys.stderr)
        return 1
    box = pub.parts.get(args.part)
    if (args.expect or args.expect_blocks) and box is None:
        print("%s: no part %d" % (name, args.part), file=sys.stderr)
        return 1
    if args.expect:
        try:
            sys.stdout.write(expect.listing(box, bd.output_names(args.output or "OUT")(args.part), args.key))
        except expect.NoListing as e:
            print("%s: no listing: %s" % (name, e), file=sys.stderr)
            return 1
    if args.expect_blocks:
        for path, data in expect.blocks(box):
            print("%s %s" % (path, data.hex().upper()))
    if args.output:
        host = None
        if args.embed:
            try:
                with open(args.embed, "rb") as f:
                    host = f.read()
            except OSError as e:
                print("%s: %s" % (args.embed, e.strerror), file=sys.stderr)
                return 1
        try:
            bd.write_files(pub, args.output, host)
        except OSError as e:
            print("%s: %s" % (args.output, e.strerror), file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
