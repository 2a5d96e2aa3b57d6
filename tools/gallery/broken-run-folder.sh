#!/bin/sh
# broken-run-folder.sh GALLERY RUN_DIR FILE (fail|pass) MESSAGE
# Runs the gallery from a hard-linked copy of the run folder without FILE; checks its exit status
# and that MESSAGE is on its standard error.
set -u
gallery=$1 run=$2 missing=$3 expect=$4 message=$5
work=$(mktemp -d "${TMPDIR:-/tmp}/qm_gallery_run.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -al "$run" "$work/run"
rm -f "$work/run/$missing"
"$gallery" --run-dir "$work/run" --out "$work/out" 2>"$work/log"
status=$?
cat "$work/log" >&2
if [ "$expect" = fail ] && [ "$status" -eq 0 ]; then
    echo "expected a failure, got exit status 0" >&2
    exit 1
fi
if [ "$expect" = pass ] && [ "$status" -ne 0 ]; then
    echo "expected success, got exit status $status" >&2
    exit 1
fi
if ! grep -qF "$message" "$work/log"; then
    echo "missing from standard error: $message" >&2
    exit 1
fi
exit 0
