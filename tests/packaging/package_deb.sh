#!/usr/bin/env bash
# The Debian package as scripts/package makes it, built by CPack from this
# build: it carries the program and its plugin with its copyright, changelog
# and manual page, asks for what the program needs at run time, and lintian finds
# neither an error nor a warning in it (when lintian is given).
#   package_deb.sh BUILD_DIR LICENSE [LINTIAN]
set -euo pipefail
build=$1 license=$2 lintian=${3:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >/dev/null
deb=$(ls "$work"/*.deb)

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for file in ./usr/bin/orvanta ./usr/lib/orvanta/plugins/orvanta_handover.so \
    ./usr/share/doc/orvanta/copyright \
    ./usr/share/doc/orvanta/changelog.gz ./usr/share/man/man1/orvanta.1.gz; do
    grep -qx "$file" <<<"$contents" || fail "the package holds no $file"
done

# The licence in the package is the repository's, word for word.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/orvanta/copyright >"$work/copyright"
grep -q '^License: Expat$' "$work/copyright" || fail "the copyright names no Expat (MIT) licence"
grep -qx 'Copyright: 2026 The Orvanta developers' "$work/copyright" ||
    fail "the copyright names another holder"
words() { tr -s ' \n.' '\n' | grep -v '^$'; }
diff <(sed -n '/^Permission/,$p' "$license" | words) \
    <(sed -n '/^License: Expat$/,$p' "$work/copyright" | sed -n '/Permission/,$p' | words) ||
    fail "the copyright's licence differs from $license"

# Fields as "a, b (>= 1), c" made one name a line.
names() { dpkg-deb -f "$deb" "$1" | tr ',' '\n' | sed 's/(.*)//; s/ //g'; }
names Depends | grep -qx fonts-liberation2 || fail "no dependency on fonts-liberation2"
names Depends | grep -qx libqt6sql6-sqlite || fail "no dependency on libqt6sql6-sqlite"
names Recommends | grep -qx xdg-utils || fail "xdg-utils is not recommended"

if [[ -n $lintian ]]; then
    "$lintian" --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"
fi
echo "ok: $(basename "$deb")"
