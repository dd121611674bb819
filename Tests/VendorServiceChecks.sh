#!/usr/bin/env bash
# Checks of the bundled vendor service, run by CTest against a running service.
#   VendorServiceChecks.sh <check> <port> <state-dir>
# Checks: catalogue files pictures range counter help bench signed restart stop.
# Every request goes to 127.0.0.1 and is bounded by curl's --max-time.
set -euo pipefail

check=$1 port=$2 state=$3
here=$(cd "$(dirname "$0")" && pwd)
service="$here/../VendorService/service.sh"
base="http://127.0.0.1:$port/"
CURL=(curl -s --max-time 20)

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_eq() { [ "$1" = "$2" ] || fail "$3: expected '$2', got '$1'"; }

catalogue_file() {
    local out
    out=$(mktemp)
    "${CURL[@]}" -o "$out" "${base}xmldownloads.asp" || fail "catalogue not fetched"
    echo "$out"
}

# Absolute addresses of one attribute of every File element, completed with BaseURL.
addresses() {
    local xml=$1 attribute=$2 value
    xmllint --xpath "/Downloads/File/@$attribute" "$xml" 2>/dev/null |
    sed -n "s/^ *$attribute=\"\(.*\)\"\$/\1/p" |
    while read -r value; do
        [ -n "$value" ] || continue
        case ${value:0:4} in
            [Hh][Tt][Tt][Pp]) echo "$value" ;;
            *) echo "$base$value" ;;
        esac
    done
}

# First bytes of a body as hex.
magic() { head -c 4 "$1" | od -An -tx1 | tr -d ' \n'; }

case $check in
catalogue)
    headers=$("${CURL[@]}" -o /dev/null -D - -A OzmDownloader "${base}xmldownloads.asp") || fail "no answer from $base"
    grep -q '^HTTP/1.1 200' <<<"$headers" || fail "catalogue status: $headers"
    grep -qi '^Content-Type: text/xml' <<<"$headers" || fail "catalogue type: $headers"
    xml=$(catalogue_file)
    xmllint --noout "$xml" || fail "catalogue is not well-formed XML"
    expect_eq "$(xmllint --xpath 'name(/*)' "$xml")" Downloads "document element"
    expect_eq "$(xmllint --xpath 'string(/Downloads/@BaseURL)' "$xml")" "$base" "BaseURL"
    # Products: category 2 or less (empty and non-numeric count as 0) with Mac set.
    products=$(xmllint --xpath 'count(/Downloads/File[@Mac and not(number(@CAT) > 2)])' "$xml")
    [ "$products" -ge 9 ] || fail "only $products products"
    for title in "Halcyon-II 2023 Edition" "Ember Tones Vol. I" "Ember Tones Vol. II" "RX-404 Mark II" "Levelor"; do
        [ "$(xmllint --xpath "count(/Downloads/File[text()='$title' and @Installer and @Mac])" "$xml")" -ge 1 ] ||
            fail "no Mac installer titled $title"
    done
    # Each kind of entry is there at least once.
    for kind in "@CAT='1'" "@CAT='2'" "@CAT='3'" "@CAT=''" "@CAT and string(number(@CAT))='NaN' and @CAT!=''" \
                "@Installer and @Mac and not(@Windows) and not(@Linux)" \
                "@Installer and @Windows and not(@Mac) and not(@Linux)" \
                "@Installer and @Linux and not(@Mac) and not(@Windows)" \
                "@Installer and @Mac and @Windows" "@Installer and @Mac and @Linux" \
                "@Mac and not(@Installer)" "@Linux and not(@Installer)" \
                "not(@Installer) and not(@Mac) and not(@Windows) and not(@Linux)"; do
        [ "$(xmllint --xpath "count(/Downloads/File[$kind])" "$xml")" -ge 1 ] || fail "no entry with $kind"
    done
    rm -f "$xml"
    ;;
files)
    xml=$(catalogue_file)
    count=0
    while read -r url; do
        answer=$("${CURL[@]}" -o /dev/null -I -w '%{http_code} %header{content-length}' "$url")
        [[ $answer =~ ^200\ [1-9][0-9]*$ ]] || fail "$url answered '$answer'"
        count=$((count + 1))
    done < <(addresses "$xml" FileURL)
    [ "$count" -ge 9 ] || fail "only $count files"
    # Every file but one publishes its SHA-256, and the digest is the file's.
    total=$(xmllint --xpath 'count(/Downloads/File)' "$xml")
    with=$(xmllint --xpath 'count(/Downloads/File[@SHA256])' "$xml")
    expect_eq "$with" "$((total - 1))" "entries with a SHA256"
    for i in $(seq 1 "$total"); do
        digest=$(xmllint --xpath "string(/Downloads/File[$i]/@SHA256)" "$xml")
        [ -n "$digest" ] || continue
        path=$(xmllint --xpath "string(/Downloads/File[$i]/@FileURL)" "$xml")
        path=files/${path##*files/}
        expect_eq "$(sha256sum "$state/www/$path" | cut -d' ' -f1)" "$digest" "SHA256 of $path"
    done
    pkgs=$(find "$state/www/files" -name '*.pkg' -size +24M | wc -l)
    [ "$pkgs" -ge 4 ] || fail "only $pkgs packages of 24 MB or more"
    unzip -Z1 "$state/www/files/EmberTonesVol1.zip" | grep -qx 'EmberTonesVol1.pkg' || fail "zip without a top-level package"
    unzip -Z1 "$state/www/files/MarrowfieldStrings.zip" | grep -q '/.*\.pkg$' || fail "zip without a nested package"
    ! unzip -Z1 "$state/www/files/MarrowfieldStrings.zip" | grep -q '^[^/]*\.pkg$' || fail "nested-package zip has one at the top"
    rm -f "$xml"
    ;;
pictures)
    xml=$(catalogue_file)
    seen=" "
    tmp=$(mktemp)
    while read -r url; do
        code=$("${CURL[@]}" -o "$tmp" -w '%{http_code}' "$url")
        case "$code $(magic "$tmp")" in
            "200 89504e47") seen+="png " ;;
            "200 ffd8ff"*)  seen+="jpeg " ;;
            "200 47494638") seen+="gif " ;;
            "404 "*)        seen+="missing " ;;
            "200 "*)        [ "$(stat -c %s "$tmp")" -gt 4 ] && seen+="undecodable " ;;
            *)              fail "$url answered $code" ;;
        esac
    done < <(addresses "$xml" ImageURL)
    for kind in png jpeg gif missing undecodable; do
        [[ $seen == *" $kind "* ]] || fail "no $kind picture among:$seen"
    done
    # The sizes the tiles scale from: 648 x 486 and 400 x 400 among them.
    "${CURL[@]}" -o "$tmp" "${base}images/halcyon2.png"
    expect_eq "$(identify -format '%wx%h' "$tmp")" 648x486 "halcyon2.png size"
    "${CURL[@]}" -o "$tmp" "${base}images/embertones2.gif"
    expect_eq "$(identify -format '%wx%h' "$tmp[0]")" 400x400 "embertones2.gif size"
    rm -f "$tmp" "$xml"
    ;;
range)
    file="$state/www/files/Levelor.pkg"
    size=$(stat -c %s "$file")
    tmp=$(mktemp)
    headers=$("${CURL[@]}" -D - -o "$tmp" -H 'Range: bytes=4096-' "${base}files/Levelor.pkg")
    grep -q '^HTTP/1.1 206' <<<"$headers" || fail "range status: $headers"
    grep -qi "^Content-Range: bytes 4096-$((size - 1))/$size"$'\r'"\?$" <<<"$headers" || fail "Content-Range: $headers"
    tail -c +4097 "$file" | cmp -s - "$tmp" || fail "range body is not the file's tail"
    # Without a range the whole file, announced with its length.
    headers=$("${CURL[@]}" -D - -o "$tmp" "${base}files/Levelor.pkg")
    grep -q '^HTTP/1.1 200' <<<"$headers" || fail "plain status: $headers"
    cmp -s "$file" "$tmp" || fail "plain body differs"
    # A range past the end.
    expect_eq "$("${CURL[@]}" -o /dev/null -w '%{http_code}' -H "Range: bytes=$size-" "${base}files/Levelor.pkg")" 416 "range past the end"
    rm -f "$tmp"
    ;;
counter)
    id="check$$$RANDOM"
    body=$("${CURL[@]}" -A OzmDownloader -w ' %{http_code}' "${base}?a=dl&b=$id")
    [[ $body == *" 200" ]] || fail "counter answered '$body'"
    [ "${#body}" -le 40 ] || fail "counter body is not tiny: '$body'"
    grep -q "\"GET /?a=dl&b=$id HTTP/1.1\" 200 .*\"OzmDownloader\"" "$state/logs/access.log" || fail "not in access.log"
    grep -q " $id \"OzmDownloader\"$" "$state/logs/counter.log" || fail "not in counter.log"
    # Other requests are not counted.
    "${CURL[@]}" -o /dev/null "${base}help/?b=$id"
    expect_eq "$(grep -c " $id " "$state/logs/counter.log")" 1 "counter lines for $id"
    ;;
help)
    expect_eq "$("${CURL[@]}" -o /dev/null -w '%{http_code} %{content_type}' "${base}help/")" "200 text/html" "help page"
    expect_eq "$("${CURL[@]}" -o /dev/null -w '%{http_code} %{content_type}' "${base}")" "200 text/html" "start page"
    ;;
bench)
    name="check-$$.bin"
    head -c 3000000 /dev/urandom > "$state/bench/$name"
    trap 'rm -f "$state/bench/$name" "$tmp"' EXIT
    tmp=$(mktemp)
    expect_eq "$("${CURL[@]}" -o "$tmp" -w '%{http_code}' "${base}bench/$name")" 200 "bench file"
    cmp -s "$state/bench/$name" "$tmp" || fail "bench body differs"
    ;;
signed)
    # The catalogue of each address is signed with the service's key (the
    # stock openssl command verifies it), is stamped, and https answers with
    # the local CA's certificate only.
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    https="https://127.0.0.1:$(cat "$state/https_port")/"
    for address in "$base" "$https"; do
        "${CURL[@]}" --cacert "$state/keys/ca.pem" -o "$work/c.xml" "${address}xmldownloads.asp" || fail "no catalogue at $address"
        "${CURL[@]}" --cacert "$state/keys/ca.pem" "${address}xmldownloads.asp.sig" | base64 -d > "$work/c.sig" || fail "no signature at $address"
        openssl pkeyutl -verify -rawin -pubin -inkey "$state/keys/signing.pub" -in "$work/c.xml" -sigfile "$work/c.sig" >/dev/null ||
            fail "the catalogue at $address does not verify"
        expect_eq "$(xmllint --xpath 'string(/Downloads/@BaseURL)' "$work/c.xml")" "$address" "BaseURL at $address"
        [[ $(xmllint --xpath 'string(/Downloads/@Serial)' "$work/c.xml") =~ ^[0-9]+$ ]] || fail "no Serial at $address"
        [[ $(xmllint --xpath 'string(/Downloads/@Expires)' "$work/c.xml") =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$ ]] ||
            fail "no Expires at $address"
    done
    code=$(curl -s --max-time 5 -o /dev/null -w '%{http_code}' "${https}xmldownloads.asp" || true)
    expect_eq "$code" 000 "https without the local CA"
    for key in signing.key ca.key server.key; do
        expect_eq "$(stat -c %a "$state/keys/$key")" 600 "mode of $key"
    done
    ;;
restart)
    before=$(cat "$state/nginx.pid")
    "$service" start "$port" "$state" || fail "second start failed"
    expect_eq "$(cat "$state/nginx.pid")" "$before" "master after a second start"
    expect_eq "$("${CURL[@]}" -o /dev/null -w '%{http_code}' "${base}xmldownloads.asp")" 200 "catalogue after a second start"
    ;;
stop)
    master=$(cat "$state/nginx.pid" 2>/dev/null || true)
    workers=$( [ -n "$master" ] && ps -o pid= --ppid "$master" || true)
    "$service" stop "$port" "$state" || fail "stop failed"
    for pid in $master $workers; do
        state_letter=$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null || echo gone)
        [ "$state_letter" = gone ] || [ "$state_letter" = Z ] || fail "process $pid left behind"
    done
    left=$(pgrep -f -- "-c $state/nginx.conf" || true)
    [ -z "$left" ] || fail "left behind: $left"
    code=$(curl -s --max-time 2 -o /dev/null -w '%{http_code}' "${base}xmldownloads.asp" || true)
    expect_eq "$code" 000 "port after stop"
    # Stopping again is harmless.
    "$service" stop "$port" "$state" || fail "second stop failed"
    ;;
*)
    fail "unknown check $check"
    ;;
esac
echo "$check: ok"
