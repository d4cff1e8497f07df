#!/bin/sh
# Signs a built package with the release key: writes PACKAGE.sig, the detached Ed25519
# signature the client checks before it opens a downloaded update. Upload both files side by
# side. The key never enters the repository; pass its path.
#
#   packaging/sign-package.sh /secure/release-key.pem build/release/velmora_1.0.0_amd64.deb
set -eu
if [ "$#" -ne 2 ]; then
    echo "usage: $0 PRIVATE_KEY.pem PACKAGE.deb" >&2
    exit 2
fi
openssl pkeyutl -sign -rawin -inkey "$1" -in "$2" -out "$2.sig"
echo "wrote $2.sig"
