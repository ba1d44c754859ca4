#!/usr/bin/env bash
# Runs one Windows test program under Wine, for ctest (the cross build's
# CMAKE_CROSSCOMPILING_EMULATOR). Wine does not hand the Qt variables of this
# side to the program, so the ones the tests set are set inside, by cmd; the
# user folder is given as the Windows path of the same folder. QtTest's own
# output does not reach a redirected standard output here: it goes to a file
# that is shown afterwards. A program that printed nothing at all, not even
# QtTest's first line, never ran: Wine's own words on it are shown, and it is
# started once more.
#   wine_test.sh PROGRAM.exe [ARGUMENTS...]
set -uo pipefail
# shellcheck source=tests/support/windows_path.sh
. "$(dirname "$0")/windows_path.sh"
program=$1
shift
out=$(mktemp --suffix=.txt)
said=$(mktemp)
trap 'rm -f "$out" "$said"' EXIT
settings=""
for name in QT_QPA_PLATFORM QT_SCALE_FACTOR ORVANTA_USER_FOLDER; do
  value=${!name:-}
  [[ -z $value ]] && continue
  [[ $value == /* ]] && value=$(windows_path "$value")
  settings+="set $name=$value&& "
done
# The offscreen platform reads its fonts from a folder: the faces the Linux
# runs use, so that texts measure alike.
[[ ${QT_QPA_PLATFORM:-} == offscreen ]] &&
  settings+="set QT_QPA_FONTDIR=$(windows_path /usr/share/fonts/truetype/liberation2)&& "
command="$settings$(windows_path "$(realpath "$program")") -o $(windows_path "$out"),txt $*"
wine cmd /c "$command" </dev/null >"$said" 2>&1
status=$?
if [[ ! -s $out ]]; then
  echo "wine_test.sh: $(basename "$program") printed nothing (exit code $status); Wine said:"
  cat "$said"
  echo "wine_test.sh: started once more"
  wine cmd /c "$command" </dev/null >/dev/null 2>&1
  status=$?
fi
cat "$out"
exit $status
