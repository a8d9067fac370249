#!/bin/bash
# The installer in real windows: under its own Xvfb server, xdotool installs
# the demo from the distribution folder made by the build (second option),
# plays it (the engine must start in the install folder), and uninstalls it,
# clicking the ImGui dialogs' buttons where they are drawn. A screenshot of
# each dialog is kept in the output folder.
#   installer_windows.sh DIST_DIR OUT_DIR          (exit 77: tools missing, skipped)
set -u
dist=$1
out=$2
# Where every test tool is required (CI), a missing one fails the test.
missing_status=77
[ -n "${ORVN_REQUIRE_TEST_TOOLS:-}" ] && [ "$ORVN_REQUIRE_TEST_TOOLS" != 0 ] && missing_status=1
for tool in xvfb-run Xvfb xauth xdotool import pgrep; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit $missing_status; }
done
if [ "${INSIDE_XVFB:-}" != 1 ]; then
  INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" bash "$0" "$@"
fi

root=$(mktemp -d /tmp/orvn-installer-windows-XXXXXX)
export HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data XDG_RUNTIME_DIR=$root/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$out"
chmod 700 "$XDG_RUNTIME_DIR"
folder=$HOME/Games/orvn/orvndemo
registry=$XDG_CONFIG_HOME/orvn/registry.reg
installer=""
game=""
finish() {
  [ -n "$installer" ] && kill "$installer" 2>/dev/null
  [ -n "$game" ] && kill "$game" 2>/dev/null
  [ -n "${KEEP:-}" ] && cat "$root/installer.log"
  rm -rf "$root"
}
trap finish EXIT
fail() { echo "FAILED: $*"; exit 1; }

# Polls a condition for up to 15 s.
eventually() {
  for _ in $(seq 150); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}

window=""
# Waits for the installer's window to have the given width, and reads its place.
dialog() {
  want=$1
  eventually 'window=$(xdotool search --onlyvisible --name "^orvn" 2>/dev/null | head -1); [ -n "$window" ] &&
              eval "$(xdotool getwindowgeometry --shell "$window")" && [ "$WIDTH" = "$want" ]' ||
    fail "no dialog $1 pixels wide"
  sleep 0.5 # its first frames are drawn
}
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 0.4; }
shot() { import -window root "$out/$1.png"; }

"$dist/orvn-install" >"$root/installer.log" 2>&1 &
installer=$!
dialog 310
shot 1-main
click 52 310 # インストール
dialog 420
click 90 207 # the second option
shot 2-options
click 338 337 # インストール開始
shot 3-create-folder
click 112 232 # はい
eventually '[ -f "$registry" ] && grep -q "\"exepath\"=\"$folder/orvn\"" "$registry"' || fail "no record"
dialog 310
shot 4-installed
[ -f "$folder/extras/readme.txt" ] || fail "the second option's extras are missing"
grep -q "^Path=$folder/\$" "$XDG_DATA_HOME/applications/orvn/orvn デモ/orvndemo.desktop" || fail "no shortcut"

click 152 310 # ゲーム実行
eventually '! kill -0 "$installer" 2>/dev/null' || fail "the installer did not end after starting the game"
installer=""
eventually 'game=$(pgrep -f -x "$folder/orvn"); [ -n "$game" ]' || fail "the game did not start"
[ "$(readlink "/proc/$game/cwd")" = "$folder" ] || fail "the game runs in $(readlink "/proc/$game/cwd")"
sleep 1
shot 5-game
kill "$game"
eventually '! kill -0 "$game" 2>/dev/null' || fail "the game did not end"
game=""

"$dist/orvn-install" >>"$root/installer.log" 2>&1 &
installer=$!
dialog 310
click 252 310 # アンインストール
shot 6-uninstall-question
click 57 212 # はい
eventually '! grep -q exepath "$registry"' || fail "the record is still there"
shot 7-uninstalled
click 57 199 # OK
kill "$installer"
eventually '! kill -0 "$installer" 2>/dev/null' || fail "the installer did not end"
installer=""
[ ! -e "$folder/orvn" ] && [ ! -e "$folder/extras" ] || fail "installed files are left"
[ ! -e "$XDG_DATA_HOME/applications/orvn" ] || fail "the shortcut folders are left"
[ "$(cat "$registry")" = "REGEDIT4" ] || fail "registry: $(cat "$registry")"
echo "installed, played and uninstalled; screenshots in $out"
