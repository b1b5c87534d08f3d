#!/usr/bin/env bash
# The Debian package made by CPack from a build, inspected with dpkg-deb.
#   package_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$1 source=$2
. "$source/tests/packaging/check_lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A packager's own VELMOR_PROGRAM_FILES does not move the package's program folder.
(cd "$work" && VELMOR_PROGRAM_FILES=/srv/elsewhere cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/log" 2>&1) ||
  { cat "$work/log" >&2; fail "cpack failed"; finish; }
version=$(sed -n 's/^project(Velmor VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
arch=$(dpkg --print-architecture)
deb=$work/out/velmor_${version}_${arch}.deb
expect "the package is named velmor_${version}_${arch}.deb" test -f "$deb"
[ -f "$deb" ] || finish

field() { dpkg-deb -f "$deb" "$1"; }
expect "Package is velmor" test "$(field Package)" = velmor
expect "Version is the build's ($version)" test "$(field Version)" = "$version"
expect "Architecture is $arch" test "$(field Architecture)" = "$arch"
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for needed in p7zip-full qt6-qpa-plugins qt6-translations-l10n libqt6widgets6 libqt6gui6 libqt6core6 libqt6dbus6 \
              libicu72 zlib1g libbz2-1.0 liblzma5 libnettle8 libstdc++6 libc6; do
  expect "Depends names $needed" grep -q -x -F "$needed" <<<"$depends"
done
expect "the package keeps /opt when it is removed (postrm)" \
  sh -c "dpkg-deb -I '$deb' postrm | grep -q 'install -d -m 0755 /opt'"
expect "dpkg-deb -I shows a description" sh -c "dpkg-deb -I '$deb' | grep -q 'Description: archive manager'"

# The files: the same tree as cmake --install, with the links kept as links.
contents=$(dpkg-deb -c "$deb")
expect "7z.so is packaged as a link to the system's" grep -q -F './opt/Kestrune/Velmor/7z.so -> /usr/lib/p7zip/7z.so' <<<"$contents"
expect "velmor-cli on PATH is packaged as a link" grep -q -F './usr/bin/velmor-cli -> /opt/Kestrune/Velmor/velmor-cli' <<<"$contents"
expect "every file is owned by root" test -z "$(awk '$2 != "root/root"' <<<"$contents")"
dpkg-deb -x "$deb" "$work/root"
check_installed_tree "$work/root" /opt/Kestrune/Velmor "$source"
expect "the packaged programs are stripped" \
  sh -c "file '$work/root/opt/Kestrune/Velmor/Velmor' '$work/root/opt/Kestrune/Velmor/UnEGG32.so' | grep -c ', stripped' | grep -q -x 2"
finish
