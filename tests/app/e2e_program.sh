#!/usr/bin/env bash
# Runs of the real program on an X display (Xvfb), from a temporary program
# folder holding a copy of the executable and its plugin, as a portable
# folder holds them.
#   e2e_program.sh PROGRAM PLUGIN DATAFILE WM_DELETE missing|fresh|second|alone|place|edit|unsaved
#   missing: no data file; the error box shows, a second copy started then
#            ends by itself without a box of its own, Return ends the program
#            with a failure, and the folder still holds only the executable
#            and its plugin.
#   fresh:   the shipped, empty data file; the main window shows and closes
#            cleanly, and nothing is written at exit.
#   second:  the shipped data file; a second copy on the folder ends by itself
#            with success while the first runs on, and adds nothing to the
#            folder; a copy on a copy of the folder elsewhere opens its own
#            window; while the first is stopped, a copy on the folder says in
#            the error box that it is running and ends with a failure; after
#            the first is killed, the next start opens as usual, and the
#            runtime folder keeps nothing of them at the end.
#   alone:   the executable copied alone beside the shipped data file, no
#            plugin: the main window shows with no box of its own; a second
#            copy on the folder opens no window, says in the error box that
#            the first is running and ends with a failure; the first closes
#            cleanly.
#   place:   the shipped data file; the main window, made larger and moved,
#            is closed; the next start opens it at that size and place,
#            which the user's settings folder keeps, not the program folder.
#   edit:    the shipped data file under a tree of two affiliates without
#            rows; from the keyboard the second is renamed in place (F2, a
#            name, Return) and moved above the first (Ctrl+Up), then deleted
#            and brought back (Ctrl+Z): the tree files follow each step. The
#            next start selects it again: F2 renames it.
#   unsaved: the shipped data file; an affiliate added from the tree's menu
#            with the keyboard alone (the dialog's box has the focus, Enter
#            presses Ok), an address typed into its pane and not saved; the
#            close box asks, and Enter (Save, the default) writes it to the
#            data file before the program ends.
set -euo pipefail
program=$1 plugin=$2 datafile=$3 wm_delete=$4 mode=$5

folder=$(mktemp -d)
elsewhere=
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$folder" ${elsewhere:+"$elsewhere"}
}
trap cleanup EXIT
cp "$program" "$folder/orvanta"
[[ $mode != alone ]] && cp "$plugin" "$folder"
[[ $mode != missing ]] && cp "$datafile" "$folder/affilates.dat"
if [[ $mode == edit ]]; then
    printf 'My Affilates\r\n\tShopA\r\n\tShopB\r\n' >"$folder/myitems.dat"
    printf -- '-1\r\n1\r\n2\r\n' >"$folder/settings.dat"
fi
expected_entries=$(ls -A "$folder")

fail() { echo "FAIL: $*" >&2; exit 1; }

# The one window whose title is exactly $1 (regular expressions anchor it),
# of the process $2 when given.
window_titled() {
    local id
    id=$(timeout 30 xdotool search --sync --all ${2:+--pid "$2"} --name "^$1\$" | head -n 1) ||
        fail "no window titled '$1'"
    [[ $(xdotool getwindowname "$id") == "$1" ]] || fail "title is '$(xdotool getwindowname "$id")'"
    echo "$id"
}

# How many windows are titled exactly $1.
windows_titled() {
    xdotool search --name "^$1\$" | wc -l
}

# Starts the program in the folder $1; pid is its process.
start_in() {
    (cd "$1" && exec ./orvanta) &
    pid=$!
    pids+=("$pid")
}

# Waits up to $2 tenths of a second (30 s unless given) for the process $1 to
# end and sets rc to its exit code (in this shell: only the shell that started
# it can wait for it).
await_exit() {
    for _ in $(seq "${2:-300}"); do
        if ! kill -0 "$1" 2>/dev/null; then
            rc=0
            wait "$1" || rc=$?
            return
        fi
        sleep 0.1
    done
    fail "the program did not end"
}

# The catalogues' locks and sockets in the user's runtime folder.
runtime_claims() {
    ls -A "$XDG_RUNTIME_DIR" | grep '^orvanta-' || true
}

claims_before=$(runtime_claims)
if [[ $mode == place || $mode == edit ]]; then
    # The user's settings of this run alone.
    elsewhere=$(mktemp -d)
    export XDG_CONFIG_HOME=$elsewhere
fi
start_in "$folder"
first=$pid

case $mode in
missing)
    box=$(window_titled Error)
    start_in "$folder"
    await_exit "$pid" 50
    [[ $rc -eq 0 ]] || fail "the second copy ended with code $rc"
    [[ $(windows_titled Error) -eq 1 ]] || fail "the second copy showed a box"
    xdotool windowfocus --sync "$box" key Return
    await_exit "$first"
    [[ $rc -ne 0 ]] || fail "the program ended with success after the missing data file"
    ;;
fresh)
    main=$(window_titled Orvanta)
    "$wm_delete" "$main"
    await_exit "$first"
    [[ $rc -eq 0 ]] || fail "the program ended with code $rc"
    ;;
second)
    window_titled Orvanta "$first" >/dev/null
    start_in "$folder"
    await_exit "$pid" 50
    [[ $rc -eq 0 ]] || fail "the second copy ended with code $rc"
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
    [[ $(windows_titled Orvanta) -eq 1 ]] || fail "the second copy opened a window"
    [[ $(windows_titled Error) -eq 0 ]] || fail "the second copy showed a box"
    [[ $(ls -A "$folder") == "$expected_entries" ]] ||
        fail "the folder holds: $(ls -A "$folder" | tr '\n' ' ')"

    elsewhere=$(mktemp -d)
    cp -a "$folder/." "$elsewhere"
    start_in "$elsewhere"
    other=$pid
    "$wm_delete" "$(window_titled Orvanta "$other")"
    await_exit "$other"
    [[ $rc -eq 0 ]] || fail "the copy elsewhere ended with code $rc"

    # Stopped, the first holds the folder and answers nothing: the next copy
    # says so in its own box and ends with a failure.
    kill -STOP "$first"
    start_in "$folder"
    xdotool windowfocus --sync "$(window_titled Error "$pid")" key Return
    await_exit "$pid"
    [[ $rc -ne 0 ]] || fail "the copy that found no answer ended with success"
    kill -CONT "$first"

    # Killed, the first leaves its lock and its socket behind.
    kill -KILL "$first"
    await_exit "$first"
    start_in "$folder"
    "$wm_delete" "$(window_titled Orvanta "$pid")"
    await_exit "$pid"
    [[ $rc -eq 0 ]] || fail "the start after the kill ended with code $rc"
    [[ $(runtime_claims) == "$claims_before" ]] ||
        fail "the runtime folder keeps: $(runtime_claims | tr '\n' ' ')"
    ;;
alone)
    main=$(window_titled Orvanta "$first")
    # The second copy waits for the first a few seconds before its box
    # shows: the first has long made its socket, or failed to, by then.
    start_in "$folder"
    xdotool windowfocus --sync "$(window_titled Error "$pid")" key Return
    await_exit "$pid"
    [[ $rc -ne 0 ]] || fail "the second copy ended with success"
    [[ $(windows_titled Orvanta) -eq 1 ]] || fail "the second copy opened a window"
    box=$(xdotool search --onlyvisible --pid "$first" --name '^(Orvanta|Error)$' | grep -vx "$main" |
        head -n 1 || true)
    [[ -z $box ]] || fail "the first copy showed a box: $(xdotool getwindowname "$box")"
    "$wm_delete" "$main"
    await_exit "$first"
    [[ $rc -eq 0 ]] || fail "the program ended with code $rc"
    ;;
place)
    main=$(window_titled Orvanta "$first")
    xdotool windowsize --sync "$main" 900 500 windowmove --sync "$main" 60 40
    placed=$(xdotool getwindowgeometry --shell "$main" | grep -E '^(X|Y|WIDTH|HEIGHT)=')
    "$wm_delete" "$main"
    await_exit "$first"
    [[ -f $XDG_CONFIG_HOME/Orvanta/Orvanta.ini ]] || fail "no settings file in $XDG_CONFIG_HOME"
    start_in "$folder"
    main=$(window_titled Orvanta "$pid")
    reopened=$(xdotool getwindowgeometry --shell "$main" | grep -E '^(X|Y|WIDTH|HEIGHT)=')
    [[ $reopened == "$placed" ]] || fail "closed at $placed, opened at $reopened"
    [[ $placed == *WIDTH=900* ]] || fail "not made larger: $placed"
    "$wm_delete" "$main"
    await_exit "$pid"
    [[ $rc -eq 0 ]] || fail "the program ended with code $rc"
    ;;
edit)
    main=$(window_titled Orvanta "$first")
    # The tree has the focus at start; Down twice selects ShopB.
    keys() { xdotool windowfocus --sync "$main" key --delay 100 "$@"; sleep 0.5; }
    tree_is() {
        local want=$1 got
        for _ in $(seq 50); do
            got=$(tr -d '\r' <"$folder/myitems.dat" | tr '\t\n' '>|')
            [[ $got == "$want" ]] && return
            sleep 0.1
        done
        fail "the tree file holds '$got', not '$want'"
    }
    keys Down Down F2
    xdotool windowfocus --sync "$main" type --delay 50 ShopZ
    keys Return
    tree_is 'My Affilates|>ShopA|>ShopZ|'
    keys ctrl+Up
    tree_is 'My Affilates|>ShopZ|>ShopA|'
    [[ $(tr -d '\r' <"$folder/settings.dat" | tr '\n' ' ') == '-1 2 1 ' ]] ||
        fail "the record numbers did not follow their nodes"
    keys shift+F10 Down Down Down Return
    tree_is 'My Affilates|>ShopA|'
    keys ctrl+z
    tree_is 'My Affilates|>ShopZ|>ShopA|'
    "$wm_delete" "$main"
    await_exit "$first"
    [[ $rc -eq 0 ]] || fail "the program ended with code $rc"
    start_in "$folder"
    main=$(window_titled Orvanta "$pid")
    keys F2
    xdotool windowfocus --sync "$main" type --delay 50 ShopY
    keys Return
    tree_is 'My Affilates|>ShopY|>ShopA|'
    "$wm_delete" "$main"
    await_exit "$pid"
    [[ $rc -eq 0 ]] || fail "the next start ended with code $rc"
    ;;
unsaved)
    main=$(window_titled Orvanta "$first")
    xdotool windowfocus --sync "$main" mousemove --window "$main" 60 60 click 3
    sleep 0.5
    xdotool key Down Return
    dialog=$(window_titled "Add new affilate" "$first")
    xdotool windowfocus --sync "$dialog" type ShopA
    xdotool key Return
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name '^Add new affilate$' >/dev/null || break
        sleep 0.1
    done
    # The new affiliate's pane: its "Main URL" box, at its designed place.
    xdotool windowfocus --sync "$main" mousemove --window "$main" 400 71 click 1
    xdotool type 'http://typed.example'
    "$wm_delete" "$main"
    question=
    for _ in $(seq 100); do
        question=$(xdotool search --onlyvisible --pid "$first" --name '^Orvanta$' | grep -vx "$main" |
            head -n 1) && [[ -n $question ]] && break
        sleep 0.1
    done
    [[ -n $question ]] || fail "closing asked nothing"
    xdotool windowfocus --sync "$question" key Return
    await_exit "$first"
    [[ $rc -eq 0 ]] || fail "the program ended with code $rc"
    grep -aq 'http://typed.example' "$folder/affilates.dat" || fail "the typed address was not saved"
    grep -q 'ShopA' "$folder/myitems.dat" || fail "the affiliate was not added"
    # The add wrote the tree files.
    expected_entries=$(ls -A "$folder")
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac

[[ $(ls -A "$folder") == "$expected_entries" ]] ||
    fail "the folder holds: $(ls -A "$folder" | tr '\n' ' ')"
echo "ok: $mode (exit code $rc)"
