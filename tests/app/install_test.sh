#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the menu entry's command from there: the
# installed app must find its content under <prefix>/share/kestrel.
set -euo pipefail
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
entry="$tmp/prefix/share/applications/kestrel.desktop"
test -f "$entry"
for size in 16 32 48 64 128 256; do test -s "$tmp/prefix/share/icons/hicolor/${size}x${size}/apps/kestrel.png"; done
command="$(sed -n 's/^Exec=//p' "$entry")"
test -n "$command"
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_STATE_HOME="$tmp/state" XDG_CACHE_HOME="$tmp/cache"
env -u DISPLAY -u WAYLAND_DISPLAY PATH="$tmp/prefix/bin:$PATH" $command --headless --frames 30 --render none \
  --dump-scene "$tmp/dump.json" >"$tmp/out" 2>"$tmp/err"
grep -q '"dino_splash"' "$tmp/dump.json"
if grep -q -i "scene index\|cannot be read" "$tmp/err"; then cat "$tmp/err"; exit 1; fi
echo "installed app ran from $command"
