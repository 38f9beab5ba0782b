#!/bin/sh
# Makes the committed RTF files of this folder again from sources/*.html with
# LibreOffice (`soffice --headless --convert-to rtf`), installing it first if
# this machine lacks it. The tests read the committed files and need no
# LibreOffice; run this only when a source changes.
#   tools/rtfcorpus/make.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/install-deps" "$here/packages.txt"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
for source in "$here"/sources/*.html; do
    # The HTML import of Writer, not of its web view, so the RTF is Writer's.
    soffice -env:UserInstallation="file://$profile" --headless --infilter="HTML (StarWriter)" \
        --convert-to rtf --outdir "$here" "$source" >/dev/null
done
ls "$here"/*.rtf
