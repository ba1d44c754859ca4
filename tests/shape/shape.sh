#!/usr/bin/env bash
# The code's shape, read from the sources: each folder includes only the
# folders below it, no program file grows past what one reader takes in, the
# design's form-designer names stay at the window's edge, and the README stays
# a page a user reads.
#   shape.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 2
failed=0
fail() {
  echo "$*"
  failed=1
}

# What each folder may include besides itself: the folders below it. Read
# top down, every folder names only folders further down, so no two folders
# can include each other.
declare -A below=(
  [store]=""
  [tree]=""
  [exchange]=""
  [widgets]=""
  [data/icon]=""
  [desktop]="widgets store"
  [catalogue]="store tree exchange"
  [dialogs]="catalogue store tree exchange widgets data/icon"
  [window]="dialogs catalogue store tree exchange widgets desktop data/icon"
  [app]="window dialogs catalogue store tree exchange widgets desktop data/icon"
)
product=(store tree exchange widgets data/icon desktop catalogue dialogs window app)

for folder in "${product[@]}"; do
  while IFS=: read -r file line text; do
    target=${text#*\"}
    target=${target%/*}
    ok=0
    for allowed in "$folder" ${below[$folder]}; do
      [[ $target == "$allowed" || $target == "$allowed"/* ]] && ok=1
    done
    ((ok)) || fail "$file:$line: $folder/ includes $target/, which is not below it"
  done < <(grep -rn --include='*.cpp' --include='*.h' -E '^#include "[^"]+/' "$folder")
done

# A program file one reader takes in at a sitting.
while read -r lines file; do
  [[ $file == total ]] && continue
  ((lines > 500)) && fail "$file: $lines lines, more than 500"
done < <(find "${product[@]}" -name '*.cpp' -o -name '*.h' | xargs wc -l)

# The form designer's names are objectNames, text in quotes; in code the
# names say what a thing is. Neither the database-era names nor a second name
# for one thing come back.
designer='\b(T?Form|Unit|Panel|Label|DBEdit|DBMemo|Edit|Memo|Button|Bevel|TreeView|PopupMenu|ImageList|XPMenu|ADOTable|DataSource|Addaffilate|Addaffilateprogram|Removeselected|Rename|Moveto|Undodelete)[0-9]+\b'
retired='\b(EditLink|MemoLink|setDataSource|setDataField|recNo|saveAll|savesettings|writeTreeFiles|SettingsFile|RecordNumberFileName|undoDelete|removeNode)\b'
found=$(
  find "${product[@]}" bench tests -name '*.cpp' -o -name '*.h' | while IFS= read -r file; do
    # String literals blanked, so that objectNames and the program's texts pass.
    sed -E 's/"([^"\\]|\\.)*"/""/g' "$file" | grep -nP "$designer|$retired" | sed "s|^|$file:|"
  done
)
[[ -n $found ]] && fail "$found
  (a form designer's name or a retired one: name what the thing is)"

lines=$(wc -l <README.md)
((lines > 220)) && fail "README.md: $lines lines, more than 220"

exit $failed
