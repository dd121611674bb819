#!/usr/bin/env bash
# Generates the bundled vendor service's downloadable content into a folder:
# product pictures drawn with ImageMagick, installer packages of random bytes,
# zip archives holding packages, other-platform editions and small manuals.
#   make_content.sh <document-root>
# The folder is created (it must not exist yet). Nothing here is committed:
# service.sh runs this once per state folder and again when this file changes.
set -euo pipefail

root=$1
here=$(cd "$(dirname "$0")" && pwd)
IM=/usr/bin/convert
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

mkdir -p "$root/images" "$root/files" "$root/help"
cp "$here/site/index.html" "$root/index.html"
cp "$here/site/help/index.html" "$root/help/index.html"

# --- Pictures ---------------------------------------------------------------

# draw_picture <file> <width> <height> <colour-top> <colour-bottom> <accent> <motif 0-3> <name>
# Abstract artwork on a gradient with the product name lettered along the bottom.
draw_picture() {
    local out=$1 w=$2 h=$3 c1=$4 c2=$5 accent=$6 motif=$7 name=$8
    local shapes=() i x y r
    case $motif in
        0)  # concentric rings off centre
            for i in 5 4 3 2 1; do
                r=$(( h * i / 9 ))
                shapes+=(-fill none -stroke "$accent" -strokewidth $(( h / 60 + 1 )) -draw "circle $(( w * 2 / 3 )),$(( h * 2 / 5 )) $(( w * 2 / 3 + r )),$(( h * 2 / 5 ))")
            done ;;
        1)  # diagonal bands
            for i in 0 1 2 3; do
                x=$(( w * i / 4 ))
                shapes+=(-stroke none -fill "${accent}$(( 30 + i * 15 ))" -draw "polygon $x,0 $(( x + w / 8 )),0 $(( x + w / 8 - w / 3 )),$h $(( x - w / 3 )),$h")
            done ;;
        2)  # layered waves
            for i in 1 2 3; do
                y=$(( h * i / 5 ))
                shapes+=(-fill none -stroke "$accent" -strokewidth $(( h / 40 + 1 )) -draw "path 'M 0,$y C $(( w / 3 )),$(( y - h / 4 )) $(( w * 2 / 3 )),$(( y + h / 4 )) $w,$y'")
            done ;;
        3)  # level-meter bars
            for i in 0 1 2 3 4 5 6 7; do
                x=$(( w / 10 + i * w / 10 ))
                y=$(( h * 2 / 3 - (h / 2) * ((i * 37) % 10 + 1) / 11 ))
                shapes+=(-stroke none -fill "$accent" -draw "rectangle $x,$y $(( x + w / 16 )),$(( h * 2 / 3 ))")
            done ;;
    esac
    local args=(-size "${w}x${h}" "gradient:${c1}-${c2}" "${shapes[@]}"
        -stroke none -fill '#00000070' -draw "rectangle 0,$(( h * 3 / 4 )) $w,$h")
    [ -f "$FONT" ] && args+=(-font "$FONT")
    args+=(-fill white -pointsize $(( w / 17 )) -gravity south -annotate "+0+$(( h / 14 ))" "$name" -depth 8)
    "$IM" "${args[@]}" "$out"
}

pics=(
    # file                   w   h   top      bottom   accent   motif name
    "halcyon2.png            648 486 #1d3557 #457b9d #f1faee  0 Halcyon-II 2023 Edition"
    "embertones1.jpg         648 486 #6a040f #e85d04 #ffba08  2 Ember Tones Vol. I"
    "embertones2.gif         400 400 #370617 #d00000 #faa307  2 Ember Tones Vol. II"
    "rx404mk2.png            400 400 #212529 #495057 #ff6b35  3 RX-404 Mark II"
    "levelor.jpg             500 375 #0b525b #144552 #99e2b4  3 Levelor"
    "marrowfield.png         648 486 #3c1642 #086375 #affc41  1 Marrowfield Strings"
    "tidewater.jpg           800 600 #03045e #00b4d8 #caf0f8  2 Tidewater Pads"
    "copperline.gif          648 486 #582f0e #b08968 #ede0d4  1 Copperline Sound Pack"
    "brackenfold.png         200 150 #283618 #606c38 #fefae0  0 Brackenfold Echo"
)
for p in "${pics[@]}"; do
    read -r file w h c1 c2 accent motif name <<<"$p"
    draw_picture "$root/images/$file" "$w" "$h" "$c1" "$c2" "$accent" "$motif" "$name" &
done

# A picture address that answers with something no image decoder understands.
printf 'This is not a picture: the server put a text where the JPEG should be.\n' > "$root/images/saltmarsh.jpg"
# images/quillstone.png is left out on purpose: its address answers 404.

# --- Installers and other files -----------------------------------------------

# random_file <file> <size in KiB>
random_file() { head -c $(( $2 * 1024 )) /dev/urandom > "$1"; }

# package_zip <archive> <path of the package inside> <size in KiB>
# A zip archive (stored, the bytes do not compress anyway) holding one package.
package_zip() {
    local archive=$1 inner=$2 kib=$3 work
    work=$(mktemp -d "$root/.zip.XXXXXX")
    mkdir -p "$work/$(dirname "$inner")"
    random_file "$work/$inner" "$kib"
    printf 'Double-click the package to install.\n' > "$work/ReadMe.txt"
    (cd "$work" && zip -q -0 -r "$archive" .)
    rm -rf "$work"
}

# tarball <archive> <folder name inside> <size in KiB of its program>
tarball() {
    local archive=$1 folder=$2 kib=$3 work
    work=$(mktemp -d "$root/.tar.XXXXXX")
    mkdir -p "$work/$folder"
    random_file "$work/$folder/$folder.bin" "$kib"
    printf 'Unpack anywhere and run %s.bin.\n' "$folder" > "$work/$folder/README"
    tar -czf "$archive" -C "$work" "$folder"
    rm -rf "$work"
}

# A one-page PDF whose page says the given text.
manual_pdf() {
    local out=$1 text=$2 body offsets=() obj i
    local objects=(
        "<< /Type /Catalog /Pages 2 0 R >>"
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>"
        ""
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
    )
    local stream="BT /F1 24 Tf 72 760 Td ($text) Tj ET"
    objects[3]="<< /Length ${#stream} >>
stream
$stream
endstream"
    body="%PDF-1.4
"
    for i in "${!objects[@]}"; do
        offsets+=("${#body}")
        body+="$(( i + 1 )) 0 obj
${objects[$i]}
endobj
"
    done
    local xref=${#body}
    body+="xref
0 $(( ${#objects[@]} + 1 ))
0000000000 65535 f 
"
    for obj in "${offsets[@]}"; do body+=$(printf '%010d 00000 n \n' "$obj")$'\n'; done
    body+="trailer
<< /Size $(( ${#objects[@]} + 1 )) /Root 1 0 R >>
startxref
$xref
%%EOF
"
    printf '%s' "$body" > "$out"
}

f=$root/files
random_file "$f/Halcyon-II_2023_Edition.pkg" $(( 44 * 1024 ))
package_zip "$f/EmberTonesVol1.zip" "EmberTonesVol1.pkg" $(( 32 * 1024 ))
random_file "$f/EmberTonesVol2.pkg" $(( 28 * 1024 ))
random_file "$f/RX-404_Mk2.pkg" $(( 36 * 1024 ))
random_file "$f/Levelor.pkg" $(( 6 * 1024 ))
package_zip "$f/MarrowfieldStrings.zip" "MarrowfieldStrings/Installer/MarrowfieldStrings.pkg" $(( 24 * 1024 ))
random_file "$f/TidewaterPads.pkg" $(( 30 * 1024 ))
random_file "$f/QuillstoneReverb.pkg" $(( 4 * 1024 ))
random_file "$f/SaltmarshDrums.pkg" $(( 26 * 1024 ))
package_zip "$f/CopperlineSoundPack.zip" "CopperlineSoundPack.pkg" $(( 3 * 1024 ))
random_file "$f/BrackenfoldEcho.pkg" 1536
package_zip "$f/Halcyon-II_Legacy.zip" "Halcyon-II.pkg" $(( 8 * 1024 ))
package_zip "$f/RX-404_Mk2_Editor.zip" "RX-404 Mk2 Editor.pkg" $(( 5 * 1024 ))
random_file "$f/Halcyon-II_2023_Edition_Setup.exe" $(( 3 * 1024 ))
random_file "$f/EmberTonesVol1_Setup.exe" 2560
tarball "$f/Levelor-1.10-linux-x86_64.tar.gz" "levelor-1.10" 2048
tarball "$f/levelor-cli-linux.tar.gz" "levelor-cli" 512
manual_pdf "$f/Halcyon-II_2023_Edition_Manual.pdf" "Halcyon-II 2023 Edition - User Manual"
manual_pdf "$f/EmberTones_User_Guide.pdf" "Ember Tones User Guide"

wait

# The SHA-256 of every file, for the catalogue's SHA256 attributes.
(cd "$root" && find files -type f -print0 | sort -z | xargs -0 sha256sum) > "$root/files.sha256"
