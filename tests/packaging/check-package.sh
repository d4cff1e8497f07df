#!/bin/sh
# Builds the package of this build tree into a scratch folder (uncompressed, for speed) and
# checks its file list; installs nothing. Usage: check-package.sh BUILD_DIR EXPECTED_PATH...
set -eu
build="$1"
shift
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$scratch" -D CPACK_DEBIAN_COMPRESSION_TYPE=none \
    -D CPACK_STRIP_FILES=OFF >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; exit 1; }
package="$(ls "$scratch"/*.deb)"
dpkg-deb -c "$package" | awk '{ print $6 }' >"$scratch/contents"
dpkg-deb -f "$package" Package Version Depends
status=0
for expected in "$@"; do
    if ! grep -qx "$expected" "$scratch/contents"; then
        echo "missing from the package: $expected"
        status=1
    fi
done
[ "$status" -eq 0 ] || cat "$scratch/contents"
exit "$status"
