#!/usr/bin/env bash
# One run of the real program on an X display (Xvfb), from a temporary
# program folder holding a copy of the executable.
#   e2e_program.sh PROGRAM DATAFILE WM_DELETE missing|fresh
#   missing: no data file; the error box shows, Return ends the program with a
#            failure, and the folder still holds only the executable.
#   fresh:   the shipped, empty data file; the main window shows and closes
#            cleanly, and nothing is written at exit.
set -euo pipefail
program=$1 datafile=$2 wm_delete=$3 mode=$4

folder=$(mktemp -d)
pid=
cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
    rm -rf "$folder"
}
trap cleanup EXIT
cp "$program" "$folder/orvanta"
[[ $mode == fresh ]] && cp "$datafile" "$folder/affilates.dat"
expected_entries=$(ls -A "$folder")

fail() { echo "FAIL: $*" >&2; exit 1; }

# The one window whose title is exactly $1 (regular expressions anchor it).
window_titled() {
    local id
    id=$(timeout 30 xdotool search --sync --name "^$1\$" | head -n 1) || fail "no window titled '$1'"
    [[ $(xdotool getwindowname "$id") == "$1" ]] || fail "title is '$(xdotool getwindowname "$id")'"
    echo "$id"
}

# Waits up to 30 s for the program to end and sets rc to its exit code (in
# this shell: only the shell that started it can wait for it).
await_exit() {
    for _ in $(seq 300); do
        if ! kill -0 "$pid" 2>/dev/null; then
            rc=0
            wait "$pid" || rc=$?
            pid=
            return
        fi
        sleep 0.1
    done
    fail "the program did not end"
}

(cd "$folder" && exec ./orvanta) &
pid=$!

case $mode in
missing)
    box=$(window_titled Error)
    xdotool windowfocus --sync "$box" key Return
    await_exit
    [[ $rc -ne 0 ]] || fail "the program ended with success after the missing data file"
    ;;
fresh)
    main=$(window_titled Orvanta)
    "$wm_delete" "$main"
    await_exit
    [[ $rc -eq 0 ]] || fail "the program ended with code $rc"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac

[[ $(ls -A "$folder") == "$expected_entries" ]] ||
    fail "the folder holds: $(ls -A "$folder" | tr '\n' ' ')"
echo "ok: $mode (exit code $rc)"
