#!/usr/bin/env bash
# Makes the seed corpus of every harness under <corpus root>: images with ImageMagick, zip
# archives with zip, the engine's own formats with make_seeds (built beside the harnesses).
#   fuzz/make-seeds.sh <corpus root> <make_seeds program>
set -euo pipefail
root=$1
maker=$2
here=$(cd "$(dirname "$0")" && pwd)
fixtures=$here/../tests/data/image
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$root"
mkdir -p "$root"

# An image seed: the harness's flag byte, then the file.
image() {  # <harness> <name> <file> [flag byte, octal]
  mkdir -p "$root/$1"
  { printf "\\${4:-000}"; cat "$3"; } > "$root/$1/$2"
}

convert -size 8x8 gradient:red-blue -alpha set -channel A -evaluate set 60% "$work/rgba.png"
convert -size 8x8 gradient:white-black -colorspace Gray "$work/grey.png"
convert -size 8x8 xc:red -fill blue -draw 'point 2,2' -type Palette "$work/palette.png"
image image_png rgba "$work/rgba.png"
image image_png grey "$work/grey.png" 001
image image_png palette "$work/palette.png" 006

convert -size 16x8 gradient:red-green "$work/rgb.jpg"
convert "$work/grey.png" "$work/grey.jpg"
convert -size 16x16 gradient:red-green -interlace JPEG "$work/progressive.jpg"
image image_jpg rgb "$work/rgb.jpg"
image image_jpg grey "$work/grey.jpg" 004
image image_jpg progressive "$work/progressive.jpg"

convert -size 4x4 gradient:red-blue "$work/rgb.tif"
convert "$work/rgba.png" -compress lzw "$work/rgba.tif"
convert "$work/grey.png" -depth 16 "$work/grey16.tif"
image image_tiff rgb "$work/rgb.tif"
image image_tiff rgba_lzw "$work/rgba.tif"
image image_tiff grey16 "$work/grey16.tif"

convert "$work/rgba.png" -quality 50 "$work/lossy.webp"
convert "$work/rgba.png" -define webp:lossless=true "$work/lossless.webp"
image image_webp lossy "$work/lossy.webp"
image image_webp lossless "$work/lossless.webp" 002

convert "$work/rgba.png" -type TrueColor BMP3:"$work/rgb.bmp"
convert "$work/rgba.png" -type TrueColorAlpha BMP:"$work/rgba.bmp"
image image_bmp rgb "$work/rgb.bmp"
image image_bmp rgba "$work/rgba.bmp"

convert "$work/rgba.png" "$work/rgba.tga"
convert "$work/rgba.png" -alpha off -compress RLE "$work/rle.tga"
image image_tga rgba "$work/rgba.tga"
image image_tga rle "$work/rle.tga" 004

for f in "$fixtures"/*.pvr; do image image_pvr "$(basename "$f")" "$f" 005; done
image image_etc etc1 "$fixtures/etc1_7x3.pkm" 005
for f in "$fixtures"/etc2_*.pkm "$fixtures"/eac_*.pkm; do image image_etc2 "$(basename "$f")" "$f"; done
for f in "$fixtures"/etc*.ktx "$fixtures"/eac*.ktx; do image image_ktx "$(basename "$f")" "$f"; done
image image_atitc atc_ktx "$fixtures/atc_rgb_4x4.ktx"

# DDS: 128-byte header (height at 12, width at 16, levels at 28, four-character code at 84).
python3 - "$work" <<'PY'
import struct, sys
for code, block in ((b"DXT1", 8), (b"DXT5", 16)):
    header = bytearray(128)
    header[0:4] = b"DDS "
    struct.pack_into("<IIIII", header, 4, 124, 0x1007, 8, 8, 0)
    struct.pack_into("<I", header, 28, 2)
    header[84:88] = code
    levels = bytes(range(256))[: block * 4] + bytes(range(block))
    open(f"{sys.argv[1]}/{code.decode().lower()}.dds", "wb").write(bytes(header) + levels)
PY
image image_s3tc dxt1 "$work/dxt1.dds"
image image_s3tc dxt5 "$work/dxt5.dds" 002

mkdir -p "$root/image_detect"
for h in image_png image_jpg image_tiff image_webp image_bmp image_tga image_pvr image_etc image_s3tc image_ktx; do
  f=$(ls "$root/$h" | head -1)
  cp "$root/$h/$f" "$root/image_detect/${h#image_}"
done

convert -size 8x8 -delay 10 xc:red xc:blue -loop 0 "$work/anim.gif"
convert "$work/palette.png" "$work/still.gif"
mkdir -p "$root/gif"
cp "$work/anim.gif" "$root/gif/anim"
cp "$work/still.gif" "$root/gif/still"

mkdir -p "$work/zip/dir" "$root/zip"
echo "first" > "$work/zip/a.txt"
printf 'second\n%.0s' $(seq 40) > "$work/zip/dir/b.txt"
(cd "$work/zip" && zip -q -0 "$root/zip/stored.zip" a.txt && zip -q -r "$root/zip/deflated.zip" a.txt dir)

# Map files: a description, a grid, a jump file and a layer.
mkdir -p "$root/map_description" "$root/map_grid" "$root/map_jump" "$root/map_layer"
printf 'front.lyr block.blk jump.jmp unused shelter.blk ignored back.lyr' > "$root/map_description/seven"
printf ' a b c' > "$root/map_description/leading"
printf '\003\000\002\000\000\001\310\177\200\005' > "$root/map_grid/three_by_two"
printf '\000\000\000\002\000\001\000\001\001' > "$root/map_grid/scrambled"
printf '\003\000\002\000\001\001' > "$root/map_grid/short_of_cells"
printf '3\r\n1 2 2\n9 2 2x\n7 -1 +4' > "$root/map_jump/triplets"
printf '512 512\n128 384 0 ab000000.png\n384 384 0 ab000001.png\n128 128 1 ab000100.jpg\n384 128 1 ab00zz01.png\n' \
  > "$root/map_layer/two_by_two"
printf '512 256 128 128 0 ab000000.png 9\r384 x 0 ab000001.png\n128 128 ab000100.png\n12a 1e2 +1 ab000101.png\n' \
  > "$root/map_layer/lines_short_and_long"

# Spine skeletons: the reader byte (0 3.2.01, 1 3.4.02, 2 3.6), then the fixture.
spine=$here/../tests/data/spine
mkdir -p "$root/spine_json" "$root/spine_skel" "$root/spine_atlas"
for pair in 0:3.2.01 1:3.4.02 2:3.6.53; do
  byte=${pair%%:*}
  version=${pair#*:}
  { printf "\\00$byte"; cat "$spine/fixture-$version.json"; } > "$root/spine_json/$version"
  { printf "\\00$byte"; cat "$spine/fixture-$version.skel"; } > "$root/spine_skel/$version"
done
cp "$spine/fixture.atlas" "$root/spine_atlas/fixture"

# Sprite sheets (plistlib) for both plist harnesses, an animation-set header for its reader.
mkdir -p "$root/plist_info" "$root/plist_values" "$root/anim_set_text" "$root/advance_sprite_xml" "$root/anim_action_lines" \
  "$root/anim_set_blocks"
python3 - "$root" <<'PY'
import plistlib, sys
frames = {"poly": {"textureRect": "{{0,0},{16,16}}", "textureRotated": True, "spriteOffset": "{1,-1}",
                   "spriteSourceSize": "{18,18}", "spriteSize": "{16,16}", "vertices": "0 0 0 16 16 16",
                   "verticesUV": "0 0 0 16 16 16", "triangles": "0 1 2", "anchor": "{0.5,0.5}",
                   "aliases": ["p"]},
          "old": {"x": 1.0, "y": 2.0, "width": 3.0, "height": 4.0, "offsetX": 0.0, "offsetY": 0.0,
                  "originalWidth": 3, "originalHeight": 4}}
for fmt in (0, 2, 3):
    sheet = {"frames": frames, "metadata": {"format": fmt, "size": "{16,16}", "textureFileName": "t.png",
                                            "premultiplyAlpha": False, "pixelFormat": "RGBA4444"}}
    data = plistlib.dumps(sheet)
    for harness in ("plist_info", "plist_values"):
        open(f"{sys.argv[1]}/{harness}/format{fmt}", "wb").write(data)
open(f"{sys.argv[1]}/anim_set_text/header", "w").write(
    "Version 0.3\r\nName hero\n0 0 10 10 5 5\n2 3\n1 200 100\nidle  run\nRootPos 1 2 3\n\nAnimType 1\n")
open(f"{sys.argv[1]}/anim_action_lines/tree", "w").write(
    "\tSequence\n\t\tRepeat 2\n\t\t\tSpawn\n\t\t\t\tMoveBy 1 10 0\n\t\t\t\tTintBy 1 -10 0 5\n"
    "\t\t\tVisible 00\n\t\tPlace 1 2 3\n\tRepeatForever\n\t\tBezierBy 1 1 2 3 4 5 6\n")
# Once ran a quarter of a billion rounds of an instant action in one step.
open(f"{sys.argv[1]}/anim_action_lines/instant_repeat", "w").write(
    "\tSequence\n\t\tRepeat 255555555 0 5\n\t\t\t\tPlace \tRep3\n\t\x01 6\n")
head = "AnimType {}\nState {}\nSheets\nArgs x\nBlend 1\nVisible 1\nPos 1 2\nScale 1 1\nRot 0\nOpacity 255\nSize 4 4\nAnchor 0 0\nZ 1\n"
nested = (
    "\x01" + head.format(9, "body") + "AnimExColor 1 2 3\nAnimPyExtend 1 2\n"
    "AnimAction\n\tState run\n\t\tSequence\n\t\t\tHSLTo 1 2 3 4\n"
    "\t\t\tKeyFrame hit\n\t\t\tActionEnd\nEnd\n" + "".join("\t" + l + "\n" for l in
    (head.format(4, "arm") + "AnimAction\n\tMoveBy 1 2 3\nEnd").split("\n")) + "Attach bone\n"
    + "".join("\t" + l + "\n" for l in (head.format(5, "glow") + "AnimAction\nEnd").split("\n")) + "End\n\n")
open(f"{sys.argv[1]}/anim_set_blocks/nested", "w").write(nested)
open(f"{sys.argv[1]}/anim_set_blocks/nested_crlf", "w", newline="").write(nested.replace("\n", "\r\n"))
open(f"{sys.argv[1]}/advance_sprite_xml/hero", "wb").write(
    b'<Animations><Plist path="hero.plist"/><Anim name="walk" framesPerSecond="12" flipX="1">'
    b'<frame id="w1" offset="(10,5)" circlecount="3" iskeyframe="1" framedescription="\xc4\xe3"/>'
    b'<frame id="w2" isvisible="0"/></Anim></Animations>')
PY

# Particle files (plistlib): gravity with key frames and an inline image, radius with a named
# configuration.
mkdir -p "$root/particle_file"
python3 - "$root/particle_file" <<'PY'
import base64, plistlib, sys, zlib
frame = lambda t, c, s: {"lifeTimeIndex": t, "lifeTimeVarianceIndex": 0.1,
                         "color": {"colorRed": c, "colorGreen": 0.5, "colorBlue": 0.2, "colorAlpha": 1.0},
                         "synchronousColorsFlag": "{1,0,1}", "size": {"particleSize": s, "sizeFactor": 1.5}}
gravity = {"maxParticles": 20, "emitterType": 0, "particleLifespan": 1.5, "particleLifespanVariance": 0.5,
           "emissionRate": 30.0, "duration": -1.0, "startParticleSize": 8.0, "finishParticleSize": -1.0,
           "startColorRed": 1.0, "startColorAlpha": 1.0, "finishColorGreen": 1.0, "finishColorAlpha": 0.0,
           "gravityx": 0.0, "gravityy": -40.0, "speed": 60.0, "speedVariance": 10.0, "radialAcceleration": 5.0,
           "tangentialAcceleration": 3.0, "rotationStart": 10.0, "rotationEnd": 90.0, "rotationIsDir": True,
           "textureUNum": 2, "textureVNum": 2, "UVLoopNum": 2, "useFrameLifeInPercent": True,
           "startSynchronousColorsFlag": "{1,1,1}",
           "frames": {"a": frame(0.3, 0.2, 12.0), "b": frame(0.7, 0.9, -1.0), "c": {"lifeTimeIndex": 0.5}},
           "textureImageData": base64.b64encode(zlib.compress(b"\x89PNG not really" * 8)).decode()}
radius = {"maxParticles": 5, "emitterType": 1, "configName": "fx", "particleLifespan": 2.0, "maxRadius": 40.7,
          "minRadius": -1, "rotatePerSecond": 90.0, "rotationSpeed": 30.0, "blendFuncSource": 770.9,
          "blendFuncDestination": 1, "textureFileName": "fx/spark.png"}
for name, system in (("gravity", gravity), ("radius", radius)):
    open(f"{sys.argv[1]}/{name}", "wb").write(plistlib.dumps(system))
PY

# Particle and material scripts: nested objects, quoted words and both comment forms.
mkdir -p "$root/particle_scripts"
printf 'system fire\n{\n  technique\n  {\n    material Flare // the texture\n    renderer Billboard\n    {\n      billboard_type oriented_self\n      texture_coords_rows 2\n    }\n    emitter Point e1 { emission_rate 10 }\n    affector Jet {}\n  }\n}\n' \
  > "$root/particle_scripts/system"
printf 'material Flare\n{\n  technique { pass\n  {\n    /* blend */ scene_blend src_alpha one\n    depth_write off\n    texture_unit { texture "flare 1.png" }\n  } }\n}\n' \
  > "$root/particle_scripts/material"

# A text-form advance-sprite configuration: two image files, frame entries with circle counts.
mkdir -p "$root/spr_advance_config"
printf '[images]\nFileName1=hero.igs\nFileName2=hero2.igs\n[frames]\n0 1 2\n1 2 1\n0 7 0\n' \
  > "$root/spr_advance_config/two-files"

# IGS palette images: an indexed file with shared lines, a 24-bit direct one, a redirect record.
mkdir -p "$root/igs"
python3 - "$root/igs" <<'PY'
import struct, sys
def igs(tag, frames, lines, palette):
    two = (tag[1] - 48) & 1
    out = bytes(tag) + struct.pack("<HHHHhh", 1, len(frames), 0, 0, 2, -3)
    for x, y, w, h in frames:
        out += struct.pack("<hhHH", x, y, w, h)
    out += struct.pack("<I", len(lines))
    out += b"".join(struct.pack("<H" if two else "<B", len(l)) for l in lines)
    return out + palette + b"".join(lines)
lines = [bytes([0x43, 1, 2, 3]), bytes([0x02, 3, 9, 0x21, 5]), bytes([0xC1, 0x81, 6, 0])]
open(sys.argv[1] + "/indexed", "wb").write(igs(b"I3", [(0, 0, 3, 2), (1, 1, 4, 1)], lines, bytes(range(256)) * 2))
direct = [bytes([0x82, 1, 2, 3, 0x21, 4, 5, 6, 0x41, 7, 8, 9])]
open(sys.argv[1] + "/direct", "wb").write(igs(b"T4", [(0, 0, 4, 1)], direct, b""))
open(sys.argv[1] + "/redirect", "wb").write(b"IG pkg a.igs X1A b101\n")
PY

# Download names: reply headers with Content-Disposition names, hostile ones too; JSON texts.
mkdir -p "$root/download_names" "$root/json_text"
printf 'HTTP/1.1 200 OK\r\nContent-Disposition: attachment; filename="a.bin"\r\n\r\n' > "$root/download_names/quoted"
printf 'Content-Disposition: attachment; filename=../../x;\r\n' > "$root/download_names/hostile"
printf 'http://host:80/pack.zip?sig=1' > "$root/download_names/url"
printf '{"a":[1,2.5,"s",null,true,false,{"b":18446744073709551615}]}' > "$root/json_text/object"
printf '[[[[{"\\u4e2d":"\\n"}]]]]' > "$root/json_text/nested"

# Web-view bridge messages, as the library hands them over (UTF-16).
mkdir -p "$root/webview_bridge"
printf '["{\\"a\\":[1,\\"\\u4e2d\\"]}"]' | iconv -f UTF-8 -t UTF-16LE > "$root/webview_bridge/payload"
printf '[]' | iconv -f UTF-8 -t UTF-16LE > "$root/webview_bridge/short"

# Sound files made with sox: every WAVE kind the engine plays, and Ogg Vorbis.
mkdir -p "$root/wave_file" "$root/ogg_vorbis"
for kind in "pcm8:-b 8" "pcm16:-b 16" "ima:-e ima-adpcm" "ms:-e ms-adpcm"; do
  for channels in 1 2; do
    sox -n -r 8000 -c "$channels" ${kind#*:} "$root/wave_file/${kind%%:*}_$channels.wav" synth 0.05 sine 440
  done
done
sox -n -r 8000 -c 1 "$root/ogg_vorbis/mono.ogg" synth 0.1 sine 440
sox -n -r 8000 -c 2 "$root/ogg_vorbis/stereo.ogg" synth 0.1 sine 440
# Recognition replies: a result with escapes (a surrogate pair too), a token, dictation lines.
mkdir -p "$root/recognition_reply"
printf '{"err_no":0,"err_msg":"success.","result":["\\u4f60\\ud83d\\ude00"]}' > "$root/recognition_reply/result"
printf '{"access_token":"t","expires_in":1}' > "$root/recognition_reply/token"
printf 'a\nb\n' > "$root/recognition_reply/lines"
# Voice files: plain AMR-NB from sox, wrapped in the other forms with all-zero keys (a digest
# that does not match still walks the check).
mkdir -p "$root/voice_file"
sox -n -r 8000 -c 1 -t amr-nb "$root/voice_file/plain.amr" synth 0.3 sine 440
{ printf 'MZQA0001\004\000\000\000\000'; cat "$root/voice_file/plain.amr"; } > "$root/voice_file/container"
{ printf '\000\000\000\000'; cat "$root/voice_file/plain.amr"; } > "$root/voice_file/form_a"
{ printf '#!ZQA2\n\350\003123456abcdefghijklmnop'; tail -c +7 "$root/voice_file/plain.amr"; } > "$root/voice_file/digest"

"$maker" "$root"

# Bitmap fonts: a page, two glyphs and a kerning pair.
mkdir -p "$root/bitmap_font"
printf 'info face="f" size=10\ncommon lineHeight=10 base=8 pages=1\npage id=0 file="f.png"\nchar id=65 x=0 y=0 width=6 height=8 xoffset=1 yoffset=2 xadvance=8 page=0\nchar id=66 x=8 y=0 width=6 height=8 xoffset=1 yoffset=2 xadvance=8 page=0\nkerning first=65 second=66 amount=-1\n' \
  > "$root/bitmap_font/two_glyphs"

# Network seeds: classic frames (plain, escaped), IM frames, record files of both schemes.
mkdir -p "$root/net_frames" "$root/lzw" "$root/im_frames" "$root/replay_file"
printf '\000\377\003\001hi\377\005\001\001xxxxx' > "$root/net_frames/plain"
printf '\002\001\377\004\000\000\001abc' > "$root/net_frames/escaped3"
printf '\000\060\204\014' > "$root/lzw/literals"
printf '\000\377\000\010\002\001\000\000\000\001\000\006\000\007\000\002' > "$root/im_frames/two"
printf '\005\003\071\060\000\000\001\002\000\000\000\244\304' > "$root/replay_file/scheme0"
printf '50RW' > "$root/replay_file/scheme1_empty"
# ZNet: a stored 12-bit body and a ciphered literal body; a quick ack with token and key 0.
mkdir -p "$root/znet_bodies" "$root/rup_packets"
printf '\001\001\001abc' > "$root/znet_bodies/stored12"
printf '\006\001\000\000\060\204' > "$root/znet_bodies/ciphered"
printf '\000\000\000\000\000\000\000\000\014\000\002\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\014\000\002\000' > "$root/rup_packets/quick_ack"
