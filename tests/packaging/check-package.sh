#!/bin/sh
# Builds the Debian package of this build tree as a release is built (stripped, compressed) into a
# scratch folder, signed with a throwaway key made here, and checks it; installs nothing:
# - without a release key the package is refused;
# - its file list holds the expected paths, and its signature verifies with the key;
# - every library the client needs (NEEDED), the GStreamer elements its recorder builds, the
#   Secret Service and every font file the client names come from a package its Depends names;
# - lintian reports no error.
# Usage: check-package.sh BUILD_DIR SOURCE_DIR GST_ELEMENT_FILES "ELEMENT..." EXPECTED_PATH...
set -eu
build="$1"
source_dir="$2"
element_files="$3"
elements="$4"
shift 4
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0
fail() {
    echo "$*"
    status=1
}

# A package needs the release key.
if cpack --config "$build/CPackConfig.cmake" -B "$scratch/unkeyed" >"$scratch/unkeyed.log" 2>&1; then
    fail "a package was made without a release key"
elif ! grep -q "The package needs the release key" "$scratch/unkeyed.log"; then
    cat "$scratch/unkeyed.log"
    fail "the package without a release key failed without saying why"
fi

# The throwaway release key of this run, and the package signed with it.
openssl genpkey -algorithm ed25519 -out "$scratch/key.pem" 2>/dev/null
openssl pkey -in "$scratch/key.pem" -pubout -out "$scratch/key.pub.pem"
cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" \
    -D CPACK_VELMORA_RELEASE_KEY="$scratch/key.pub.pem" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; exit 1; }
package="$(ls "$scratch"/out/*.deb)"
sh "$source_dir/packaging/sign-package.sh" "$scratch/key.pem" "$package" >/dev/null
openssl pkeyutl -verify -pubin -inkey "$scratch/key.pub.pem" -rawin -in "$package" \
    -sigfile "$package.sig" >/dev/null || fail "the package's signature does not verify"

dpkg-deb -c "$package" | awk '{ print $6 }' >"$scratch/contents"
dpkg-deb -f "$package" Package Version Depends
for expected in "$@"; do
    grep -qx "$expected" "$scratch/contents" || fail "missing from the package: $expected"
done

# The packages Depends names (alternatives included), one a line.
dpkg-deb -f "$package" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/:.*//; s/[[:space:]]//g' |
    grep -v '^$' | sort -u >"$scratch/depends"
# Whether PACKAGE, or a name it provides, is named in Depends.
named_in_depends() {
    { echo "$1"; dpkg-query -W -f='${Provides}' "$1" 2>/dev/null | tr ',' '\n' |
        sed 's/(.*)//; s/:.*//; s/[[:space:]]//g'; } | grep -qxF -f - "$scratch/depends"
}
# Whether the package that holds FILE is named in Depends.
check_provider() {
    what="$1"
    file="$2"
    owner=""
    for candidate in "$file" "$(realpath "$file" 2>/dev/null || true)" "/usr$file" "${file#/usr}"; do
        [ -n "$candidate" ] || continue
        owner="$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1)" && [ -n "$owner" ] && break
    done
    if [ -z "$owner" ]; then
        fail "$what: no installed package holds $file"
    elif ! named_in_depends "$owner"; then
        fail "$what: $file comes from $owner, which Depends does not name"
    fi
}

dpkg-deb -x "$package" "$scratch/root"
program="$scratch/root/usr/bin/velmora"
needed="$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
[ -n "$needed" ] || fail "the client names no library it needs"
for library in $needed; do
    path="$(ldconfig -p | awk -v lib="$library" '$1 == lib && /x86-64/ { print $NF; exit }')"
    [ -n "$path" ] || path="$(ldconfig -p | awk -v lib="$library" '$1 == lib { print $NF; exit }')"
    if [ -z "$path" ]; then
        fail "library $library: not found on this machine"
    else
        check_provider "library $library" "$path"
    fi
done

ASAN_OPTIONS=detect_leaks=0 "$element_files" $elements >"$scratch/elements" ||
    fail "a GStreamer element the recorder builds is not installed"
while read -r element file; do
    check_provider "GStreamer element $element" "$file"
done <"$scratch/elements"

check_provider "the Secret Service" /usr/share/dbus-1/services/org.freedesktop.secrets.service

fonts="$(strings -n 8 "$program" | grep -E '^/usr/share/fonts/.+\.(ttf|otf|ttc)$' | sort -u)"
[ -n "$fonts" ] || fail "the client names no font file"
for font in $fonts; do
    check_provider "font" "$font"
done

lintian --tag-display-limit 0 "$package" >"$scratch/lintian" 2>&1 || true
if grep -q '^E:' "$scratch/lintian"; then
    grep '^E:' "$scratch/lintian"
    fail "lintian reports errors"
fi
grep '^W:' "$scratch/lintian" || true
exit "$status"
