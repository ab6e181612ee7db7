#!/usr/bin/env bash
# Writes small seed videos for fuzz_video in containers and codecs other than the MP4 seeds:
# WebM (VP8 + Vorbis), Ogg (Theora), Matroska (VP9 + Opus), AVI (MJPEG + PCM), MPEG-TS
# (MPEG-1 video + MP2), an animated GIF, and a playlist naming a segment beside it.
#   tools/fuzz/make_video_seeds.sh fuzz/video/corpus
set -euo pipefail
out="${1:?usage: make_video_seeds.sh FOLDER}"
mkdir -p "$out"
src=(-f lavfi -i "testsrc=size=32x24:rate=6:duration=0.5" -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=0.5")
ff() { ffmpeg -hide_banner -loglevel error -y -bitexact "$@"; }
ff "${src[@]}" -c:v libvpx -b:v 20k -c:a libvorbis -ac 1 -fflags +bitexact "$out/vp8_vorbis.webm"
ff -f lavfi -i "testsrc=size=32x24:rate=6:duration=0.5" -c:v libtheora -q:v 2 -fflags +bitexact "$out/theora.ogv"
ff "${src[@]}" -c:v libvpx-vp9 -b:v 20k -c:a libopus -ac 1 -ar 48000 -fflags +bitexact "$out/vp9_opus.mkv"
ff "${src[@]}" -c:v mjpeg -q:v 10 -c:a pcm_s16le -ac 1 -fflags +bitexact "$out/mjpeg_pcm.avi"
ff -f lavfi -i "testsrc=size=32x24:rate=25:duration=0.2" -f lavfi -i "sine=frequency=440:sample_rate=32000:duration=0.2" -c:v mpeg1video -b:v 50k -c:a mp2 -ac 1 -ar 32000 -fflags +bitexact "$out/mpeg1_mp2.ts"
ff -f lavfi -i "testsrc=size=16x12:rate=4:duration=0.75" -fflags +bitexact "$out/animated.gif"
# A playlist is text that points at other files; only the fuzz scratch folder holds one.
printf '#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:0.5,\nsegment.ts\n#EXT-X-ENDLIST\n' >"$out/playlist.m3u8"
ls -l "$out"
