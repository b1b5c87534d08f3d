#!/usr/bin/env bash
# cmake --install of a build into a DESTDIR, and the tree it makes.
#   install_tree_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$1 source=$2
. "$source/tests/packaging/check_lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The default program-files folder: /opt.
env -u VELMOR_PROGRAM_FILES DESTDIR="$work/root" cmake --install "$build" >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; fail "cmake --install failed"; finish; }
check_installed_tree "$work/root" /opt/Kestrune/Velmor "$source"

# VELMOR_PROGRAM_FILES at install time moves the program folder, and the launcher and the link
# follow it; the desktop's files stay where the desktop looks for them.
VELMOR_PROGRAM_FILES=/srv/programs DESTDIR="$work/moved" cmake --install "$build" >"$work/log" 2>&1 ||
  { cat "$work/log" >&2; fail "cmake --install with VELMOR_PROGRAM_FILES failed"; }
expect "VELMOR_PROGRAM_FILES moves the program" test -x "$work/moved/srv/programs/Kestrune/Velmor/Velmor"
expect "nothing goes to /opt then" test ! -e "$work/moved/opt"
expect "the launcher follows the moved program" \
  grep -q -F "program='/srv/programs/Kestrune/Velmor/Velmor'" "$work/moved/usr/bin/velmor"
expect "the velmor-cli link follows the moved program" \
  test "$(readlink "$work/moved/usr/bin/velmor-cli")" = /srv/programs/Kestrune/Velmor/velmor-cli
expect "the Dolphin menu starts the moved launcher" \
  grep -q -F 'Exec="/srv/programs/Kestrune/Velmor/velmor-menu-command"' "$work/moved/usr/share/kio/servicemenus/velmor-extract.desktop"
expect "the menu entry stays under /usr" test -f "$work/moved/usr/share/applications/velmor.desktop"
finish
