#!/bin/sh
# scripts/play as a reader uses it, headless with a scripted quit: names
# relative to the folder it runs in (the file and RK_INPUT, RK_TRACE and
# RK_END), an absolute name, no name (the demo), a file that is not there,
# --help and -h, and the quick start once it has built.
#   play.sh ROOT BUILD WORKDIR
set -eu
root=$1
build=$2
work=$3
rm -rf "$work"
mkdir -p "$work/sub"
cp "$build/tools/demo/demo.plx" "$work/sub/demo.plx"
cd "$work"
# The demo's right arrow turns to its middle page; both pages print their names.
printf '500 key 0x27\n1500 quit\n' > input.txt
fail() { echo "FAIL: $*" >&2; for f in err.txt out.txt; do [ -f "$f" ] && sed "s/^/  $f: /" "$f" >&2; done; exit 1; }

play() { # expected status, arguments...
  want=$1
  shift
  rm -f trace.txt end.txt
  status=0
  env RK_BUILD_DIR="$build" RK_DISPLAY=headless RK_INPUT=input.txt RK_TRACE=trace.txt RK_END=end.txt \
      timeout 600 "$root/scripts/play" "$@" > out.txt 2> err.txt || status=$?
  [ "$status" -eq "$want" ] || fail "scripts/play $*: status $status, not $want"
}
played() { # the run showed the first two pages and ended at its quit
  [ "$(cat trace.txt)" = "$(printf 'Start\nMiddle')" ] || fail "trace: $(cat trace.txt 2>/dev/null)"
  end=$(cat end.txt)
  [ "$end" -ge 1500 ] && [ "$end" -le 2600 ] || fail "ended at $end ms"
}

play 0 sub/demo.plx /alpha
played
play 0 "$work/sub/demo.plx"
played
play 0
played

# A file that is not there is an error, whether the name is relative or
# absolute; nothing plays.
play 1 none.plx
grep -q "^play: none.plx: no such file" err.txt || fail "no reason for a missing relative name"
[ ! -e trace.txt ] || fail "a missing file played"
play 1 /no/such/publication.plx
grep -q "^play: /no/such/publication.plx: no such file" err.txt || fail "no reason for a missing absolute name"
[ ! -e trace.txt ] || fail "a missing absolute name played the demo"
play 2 --bogus
grep -q "unknown option --bogus" err.txt || fail "an unknown option passed"

for h in --help -h; do
  play 0 "$h"
  for word in "Usage: scripts/play" /OPTION RK_DISPLAY RK_FRAMES RK_INPUT RK_TRACE RK_AUDIO RK_END RK_PRINTER \
      RK_SOUNDFONT RK_ODBC_LIBRARY pictures.plx video.plx PLXSrch.so; do
    grep -q -- "$word" out.txt || fail "$h does not mention $word"
  done
done

# Built once, a run starts without checking packages or the build; a stamp
# older than the sources makes it check again.
play 0
played
if grep -q "ninja" err.txt; then fail "a run after a build checked the build again"; fi
touch -d 2000-01-01 "$build/.play-stamp"
play 0
played
grep -q "ninja" err.txt || fail "a run with an old stamp did not check the build"
echo "scripts/play: relative and absolute names, the demo, missing files, --help and the quick start"
