#!/bin/sh
# Makes the small demo video of the resource folder: four seconds of a sky over a meadow with a
# title, and a tone that rises and falls. H.264 and AAC in MP4, single-threaded and bit-exact so
# that the same FFmpeg gives the same file.
#   tools/video/make_demo_video.sh [output]   (default content/Resources/!TesselKit/Video/demo.mp4)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../../content/Resources/!TesselKit/Video/demo.mp4"}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
mkdir -p "$(dirname "$out")"
tmp="$out.tmp.mp4"
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "gradients=s=320x180:r=15:d=4:c0=0x4a90d9:c1=0xbfe3ff:x0=0:y0=0:x1=0:y1=180:speed=0.0001:seed=1" \
  -f lavfi -i "aevalsrc=0.3*sin(2*PI*(220+110*sin(2*PI*t/4))*t):s=48000:d=4" \
  -filter_complex "[0:v]drawbox=x=0:y=130:w=320:h=50:color=0x3f7f3a:t=fill,\
drawtext=fontfile=$font:text='Kestrel':fontcolor=white:fontsize=28:x=(w-tw)/2:y=88:shadowx=2:shadowy=2,format=yuv420p[v]" \
  -map "[v]" -map 1:a -c:v libx264 -preset veryslow -crf 30 -threads 1 -g 15 -bf 0 \
  -c:a aac -b:a 48k -ac 1 -fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1 \
  -movflags +faststart "$tmp"
mv "$tmp" "$out"
echo "wrote $out ($(wc -c < "$out") bytes)"
