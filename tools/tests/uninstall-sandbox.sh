#!/bin/sh
# tools/uninstall-sandbox makes a product the uninstaller removes: its
# files, its key and the copy of RKSetup all go, and the build's RKSetup stays.
#   uninstall-sandbox.sh ROOT BUILD WORKDIR
set -eu
root=$1
build=$2
work=$3
rm -rf "$work"
RK_BUILD_DIR="$build" "$root/tools/uninstall-sandbox" "$work" > "$work.out"
fail() { echo "FAIL: $*" >&2; cat "$work.out" >&2; exit 1; }
[ -f "$work/drive-c/Sandbox/readme.txt" ] || fail "no installed files"
[ -x "$work/RKSetup" ] || fail "no copy of RKSetup"
# The headless command the script printed, as printed.
sh -c "$(grep -A2 '^  printf' "$work.out" | sed 's/^  //; s/ \\$/ /' | tr -d '\n' | sed 's/RK_DISPLAY=/; RK_DISPLAY=/')" \
  > "$work.run" 2>&1 || fail "the uninstall failed: $(cat "$work.run")"
[ ! -e "$work/drive-c/Sandbox/readme.txt" ] || fail "the product's files stayed"
[ ! -e "$work/RKSetup" ] || fail "the copy of RKSetup stayed"
[ -x "$build/uninstaller/RKSetup" ] || fail "the built RKSetup went"
if sqlite3 "$work/registry.db" "select name from keys" | grep -q "Sandbox Product"; then fail "the key stayed"; fi
echo "the sandbox product was uninstalled by its own copy of RKSetup"
