#!/usr/bin/env bash
# The AppStream metadata passes appstreamcli's validation without even a
# pedantic hint, but for a homepage the project does not have: AppStream 1.0
# warns of a desktop application without one and lets that be lowered, so
# then that alone is allowed, as a hint.
#   metainfo_valid.sh APPSTREAMCLI METAINFO [--without-homepage]
set -uo pipefail
appstreamcli=$1 metainfo=$2 without=${3:-}
options=(validate --no-net --pedantic)
[[ $without == --without-homepage ]] && options+=(--override=url-homepage-missing=pedantic)
report=$("$appstreamcli" "${options[@]}" "$metainfo")
status=$?
echo "$report"
[[ $status -eq 0 ]] || { echo "FAIL: appstreamcli finds the metadata invalid" >&2; exit 1; }
issues=$(grep -E '^[EWIP]: ' <<<"$report")
[[ $without == --without-homepage ]] && issues=$(grep -Ev '^P: [^ ]+ url-homepage-missing$' <<<"$issues")
[[ -z $issues ]] || { echo "FAIL: appstreamcli reports issues" >&2; exit 1; }
