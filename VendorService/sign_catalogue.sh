#!/usr/bin/env bash
# The vendor's publishing step: signs a catalogue with an Ed25519 private key.
#   sign_catalogue.sh <catalogue> <private key (PEM)>
# Writes <catalogue>.sig beside it: the base64 (one line) of the Ed25519
# signature over the catalogue's exact bytes, made with the stock openssl
# command. Publish the .sig at the catalogue's address with ".sig" added, and
# publish the catalogue byte for byte as signed: any change after signing
# (re-encoding, a rewritten line end) makes every client refuse it.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 <catalogue> <private key>" >&2; exit 2; }
catalogue=$1 key=$2
[ -f "$catalogue" ] || { echo "sign_catalogue.sh: no catalogue at $catalogue" >&2; exit 1; }
[ -f "$key" ] || { echo "sign_catalogue.sh: no key at $key" >&2; exit 1; }

# Written under a temporary name and renamed, so that a reader never sees a
# half-written signature.
openssl pkeyutl -sign -rawin -inkey "$key" -in "$catalogue" | base64 -w0 > "$catalogue.sig.new"
mv "$catalogue.sig.new" "$catalogue.sig"
