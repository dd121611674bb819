#!/usr/bin/env bash
# Makes the bundled service's keys with the stock openssl command:
#   make_keys.sh <keys-folder>
# signing.key / signing.pub   the Ed25519 pair that signs the catalogue
# ca.key / ca.pem             a local certificate authority
# server.key / server.pem     the https certificate for 127.0.0.1 and localhost, issued by that CA
# The folder is created (it must not exist yet). Private keys are readable by
# their owner only; the public key and the certificates by everyone.
set -euo pipefail

keys=$1
umask 077
mkdir "$keys"
cd "$keys"

openssl genpkey -algorithm ed25519 -out signing.key 2>/dev/null
openssl pkey -in signing.key -pubout -out signing.pub

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout ca.key -out ca.pem -days 3650 -subj "/CN=Tarnwick vendor service local CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout server.key -out server.csr -subj "/CN=127.0.0.1" 2>/dev/null
printf '%s\n' "subjectAltName=IP:127.0.0.1,DNS:localhost" "basicConstraints=CA:FALSE" \
    "keyUsage=critical,digitalSignature" "extendedKeyUsage=serverAuth" > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -set_serial "0x$(openssl rand -hex 8)" \
    -days 825 -extfile server.ext -out server.pem 2>/dev/null
rm -f server.csr server.ext

chmod 755 .
chmod 644 signing.pub ca.pem server.pem
