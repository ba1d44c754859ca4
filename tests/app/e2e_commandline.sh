#!/usr/bin/env bash
# Runs of the real program from the command line, from a temporary program
# folder holding a copy of the executable, its plugin and a catalogue of two
# affiliates (one with a password) and a program.
#   e2e_commandline.sh PROGRAM PLUGIN DATAFILE WM_DELETE WITHOUT_OVERRIDE windowless|beside
#   windowless: no display at all. --help prints the usage; an unknown
#               option, a missing value and two commands at once end with 1
#               and say why; --export writes the catalogue's CSV without the
#               passwords; --backup makes a new folder with the three files
#               and prints its path; an export into a folder that cannot be
#               written, and every command without a data file, end with 2
#               and say why. None of them changes the program folder. Files
#               that are no CSV to import end with 1 and change nothing;
#               --import adds a Windows-1252 file's rows, --names both keeps
#               a clash under a name of its own.
#   beside:     on an X display, the program's window open on the folder:
#               --export works beside it and leaves the data file and the
#               tree files as they were; --import ends with 2, says why and
#               changes nothing; the window then closes cleanly.
set -euo pipefail
program=$1 plugin=$2 datafile=$3 wm_delete=$4 without_override=$5 mode=$6

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
folder=$work/program
mkdir "$folder"
cp "$program" "$folder/orvanta"
cp "$plugin" "$folder"
cp "$datafile" "$folder/affilates.dat"
sqlite3 "$folder/affilates.dat" <<'SQL'
INSERT INTO affilates (name, mainurl, membersurl, username, password, notes)
  VALUES ('ShopA', 'https://shopa.example', 'https://shopa.example/login', 'ann', 'secret-a',
          'paid monthly, by transfer');
INSERT INTO affilates (name, mainurl) VALUES ('ShopB', 'https://shopb.example');
INSERT INTO program (name, codes) VALUES ('PlanA', '=HYPERLINK("x")');
SQL
printf 'My Affilates\r\n\tShopA\r\n\t\tPlanA\r\n\tShopB\r\n' >"$folder/myitems.dat"
printf -- '-1\r\n1\r\n1\r\n2\r\n' >"$folder/settings.dat"

# What a save that never committed leaves: a start that writes removes it,
# one that only reads must not.
leftover() {
    printf 'My Affilates\r\n' >"$folder/myitems.dat.Ab12Cd"
}

fail() { echo "FAIL: $*" >&2; exit 1; }

# Every entry of the program folder with its bytes' hash.
folder_state() {
    (cd "$folder" && ls -A && sha256sum -- *)
}

# Runs the program in the program folder with these arguments, from the
# folder $in (the work folder unless given); sets rc, out and err.
run() {
    rc=0
    (cd "${in:-$work}" && "$folder/orvanta" "$@" >"$work/out" 2>"$work/err") || rc=$?
    out=$(<"$work/out") err=$(<"$work/err")
}
expect() {
    local want=$1 what=$2
    [[ $rc -eq $want ]] || fail "$what ended with $rc, not $want; it said: $err"
}
said() {
    [[ $err == *"$1"* ]] || fail "standard error does not say '$1': $err"
}

# The CSV the catalogue above exports: the byte order mark, the header, a
# line per entry in tree order, the passwords' column empty, a cell a
# spreadsheet would take for a formula written as text.
expected_csv() {
    printf '\xef\xbb\xbfkind,affiliate,name,url,login_url,username,password,notes,codes\r\n'
    printf 'affiliate,,ShopA,https://shopa.example,https://shopa.example/login,ann,,"paid monthly, by transfer",\r\n'
    printf 'program,ShopA,PlanA,,,,,,"'"'"'=HYPERLINK(""x"")"\r\n'
    printf 'affiliate,,ShopB,https://shopb.example,,,,,\r\n'
}

case $mode in
windowless)
    unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
    leftover
    before=$(folder_state)

    run --help
    expect 0 "--help"
    [[ $out == Usage:* && $out == *"--export <FILE>"* && $out == *"--backup <FOLDER>"* &&
        $out == *"--import <FILE>"* && $out == *"--names <skip|both|fill>"* ]] ||
        fail "the usage is: $out"
    [[ -z $err ]] || fail "--help said on standard error: $err"

    for bad in "--bogus|Unknown option 'bogus'" "--export|Missing value after '--export'" \
        "--export a.csv --backup b|One command at a time" "stray|Unexpected argument 'stray'" \
        "--export a.csv --names both|'--names' goes with '--import' only" \
        "--import in.csv --names keep|Unknown value 'keep' after '--names'"; do
        read -r -a arguments <<<"${bad%%|*}"
        run "${arguments[@]}"
        expect 1 "${bad%%|*}"
        said "${bad#*|}"
        said "orvanta --help"
        [[ -z $out ]] || fail "${bad%%|*} printed: $out"
    done
    [[ ! -e $work/a.csv && ! -e $work/b ]] || fail "a refused command wrote something"

    run --export out.csv
    expect 0 "--export"
    cmp <(expected_csv) "$work/out.csv" || fail "the file holds: $(cat -A "$work/out.csv")"
    said "Exported 2 affiliates and 1 program to \"$work/out.csv\"."
    said "Passwords left out: 1."

    mkdir "$work/backups"
    run --backup backups
    expect 0 "--backup"
    made=$out
    [[ $(dirname "$made") == "$work/backups" && $(basename "$made") == Orvanta-* ]] ||
        fail "--backup printed '$made'"
    [[ $(ls -A "$made" | tr '\n' ' ') == "affilates.dat myitems.dat settings.dat " ]] ||
        fail "the backup holds: $(ls -A "$made" | tr '\n' ' ')"
    cmp "$folder/myitems.dat" "$made/myitems.dat" || fail "the backup's tree file differs"
    cmp "$folder/settings.dat" "$made/settings.dat" || fail "the backup's record-number file differs"
    rows='SELECT * FROM affilates; SELECT * FROM program;'
    [[ $(sqlite3 "$made/affilates.dat" "$rows") == "$(sqlite3 "$folder/affilates.dat" "$rows")" ]] ||
        fail "the backup's rows differ"
    said "without the passwords' key"

    # A folder no one may write: the export says so and leaves nothing.
    mkdir "$work/locked"
    chmod 555 "$work/locked"
    rc=0
    (cd "$work" && "$without_override" "$folder/orvanta" --export locked/out.csv \
        >"$work/out" 2>"$work/err") || rc=$?
    err=$(<"$work/err")
    expect 2 "--export into a locked folder"
    said "Cannot create file \"$work/locked/out.csv\"."
    [[ -z $(ls -A "$work/locked") ]] || fail "the locked folder holds: $(ls -A "$work/locked")"

    [[ $(folder_state) == "$before" ]] || fail "the program folder changed: $(folder_state)"

    # Files that are no CSV to import: what was typed is wrong, said as the
    # window says it, and the catalogue is not opened.
    : >"$work/empty.csv"
    printf 'name;url\r\n' >"$work/header.csv"
    printf 'name;url\r\n"ShopC;https://shopc.example\r\n' >"$work/quote.csv"
    printf 'name\0\r\n' >"$work/binary.csv"
    for bad in "empty.csv|The file is empty: it holds no rows to import." \
        "header.csv|The file has a header row and no rows to import." \
        "quote.csv|The quote that opens on line 2 is never closed." \
        "binary.csv|The file is not a text file" \
        "missing.csv|The file \"$work/missing.csv\" cannot be read"; do
        run --import "${bad%%|*}"
        expect 1 "--import ${bad%%|*}"
        said "orvanta: ${bad#*|}"
    done
    [[ $(folder_state) == "$before" ]] || fail "a bad file changed the program folder: $(folder_state)"

    # A spreadsheet's file in Windows-1252 with semicolons: a new affiliate
    # with its password, a name the catalogue has, a row without a name.
    printf 'Name;Website;Username;Password;Notes\r\n' >"$work/in.csv"
    printf 'Caf\xe9 Shop;https://cafe.example;bob;pw-1;na\xefve\r\n' >>"$work/in.csv"
    printf 'ShopA;https://elsewhere.example;;;\r\n' >>"$work/in.csv"
    printf ';https://nameless.example;;;\r\n' >>"$work/in.csv"
    run --import in.csv
    expect 0 "--import"
    said "Imported. Added: 1 affiliate and 0 programs. Filled in: 0 affiliates and 0 programs. Skipped: 2 rows."
    said $'\nLine 3: an affiliate named "ShopA" is there already\nLine 4: it has no name'
    cmp <(printf 'My Affilates\r\n\tShopA\r\n\t\tPlanA\r\n\tShopB\r\n\tCaf\xc3\xa9 Shop\r\n') \
        "$folder/myitems.dat" || fail "the tree file holds: $(cat -A "$folder/myitems.dat")"
    cmp <(printf -- '-1\r\n1\r\n1\r\n2\r\n3\r\n') "$folder/settings.dat" ||
        fail "the record-number file holds: $(cat -A "$folder/settings.dat")"
    [[ $(sqlite3 "$folder/affilates.dat" "SELECT name, mainurl, username, notes FROM affilates
                                           WHERE rowid = 3") == "Café Shop|https://cafe.example|bob|naïve" ]] ||
        fail "the rows are: $(sqlite3 "$folder/affilates.dat" 'SELECT * FROM affilates')"
    # The password went in sealed, as the window's would, and the plain ones
    # the file held already were sealed by the start.
    [[ $(sqlite3 "$folder/affilates.dat" "SELECT count(*) FROM affilates
                                           WHERE password LIKE 'orv1:%'") == 2 ]] ||
        fail "the passwords are: $(sqlite3 "$folder/affilates.dat" 'SELECT password FROM affilates')"
    [[ ! -e $folder/myitems.dat.Ab12Cd ]] || fail "the import's start left the leftover"

    # Both kept: the clash comes in under a name of its own.
    run --import in.csv --names both
    expect 0 "--import --names both"
    said "Imported. Added: 2 affiliates and 0 programs. Filled in: 0 affiliates and 0 programs. Skipped: 1 row."
    cmp <(printf 'My Affilates\r\n\tShopA\r\n\t\tPlanA\r\n\tShopB\r\n\tCaf\xc3\xa9 Shop\r\n' &&
        printf '\tCaf\xc3\xa9 Shop (2)\r\n\tShopA (2)\r\n') "$folder/myitems.dat" ||
        fail "the tree file holds: $(cat -A "$folder/myitems.dat")"
    [[ $(sqlite3 "$folder/affilates.dat" "SELECT name, mainurl FROM affilates WHERE rowid > 3") == \
        $'Café Shop (2)|https://cafe.example\nShopA (2)|https://elsewhere.example' ]] ||
        fail "the rows are: $(sqlite3 "$folder/affilates.dat" 'SELECT * FROM affilates')"

    mv "$folder/affilates.dat" "$work/kept.dat"
    for command in "--export missing.csv" "--backup backups" "--import in.csv"; do
        read -r -a arguments <<<"$command"
        run "${arguments[@]}"
        expect 2 "$command without a data file"
        said "Can't find data file, please re-install"
    done
    [[ ! -e $work/missing.csv ]] || fail "an export without a data file wrote its file"
    [[ $(ls -A "$work/backups" | wc -l) -eq 1 ]] || fail "a backup without a data file made a folder"
    ;;
beside)
    # The one window whose title is exactly $1, of the process $2.
    window_of() {
        local id
        id=$(timeout 30 xdotool search --sync --all --pid "$2" --name "^$1\$" | head -n 1) ||
            fail "no window titled '$1'"
        echo "$id"
    }
    (cd "$folder" && exec ./orvanta) &
    first=$!
    pids+=("$first")
    main=$(window_of Orvanta "$first")
    # The window's copy seals the plain password once the key has come,
    # after its first paint: the folder is taken as it stands after that.
    sealed=
    for _ in $(seq 300); do
        sealed=$(sqlite3 -cmd '.timeout 5000' "$folder/affilates.dat" \
            "SELECT password FROM affilates WHERE name = 'ShopA'")
        [[ -n $sealed && $sealed != secret-a ]] && break
        sleep 0.1
    done
    [[ -n $sealed && $sealed != secret-a ]] || fail "the window's copy left the password as '$sealed'"
    leftover
    before=$(folder_state)

    run --export out.csv
    expect 0 "--export beside the window"
    cmp <(expected_csv) "$work/out.csv" || fail "the file holds: $(cat -A "$work/out.csv")"
    [[ $(folder_state) == "$before" ]] || fail "the program folder changed: $(folder_state)"
    kill -0 "$first" 2>/dev/null || fail "the window's copy ended"

    # An import writes: it leaves the catalogue to the window's copy.
    printf 'name;url\r\nShopC;https://shopc.example\r\n' >"$work/in.csv"
    run --import in.csv
    expect 2 "--import beside the window"
    said "orvanta: Another copy of Orvanta has this catalogue ($folder/) open. Close that copy first, or import from its window's \"Import...\"."
    [[ $(folder_state) == "$before" ]] || fail "the program folder changed: $(folder_state)"
    kill -0 "$first" 2>/dev/null || fail "the window's copy ended"

    "$wm_delete" "$main"
    for _ in $(seq 300); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
    rc=0
    wait "$first" || rc=$?
    [[ $rc -eq 0 ]] || fail "the window's copy ended with $rc"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "ok: $mode"
