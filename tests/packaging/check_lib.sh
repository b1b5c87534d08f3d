# Shared by the packaging tests: failure counting and the checks of an installed tree.
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
expect() {  # expect DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
finish() {
  if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed" >&2; exit 1; fi
  echo "all checks passed"
}

# The tree's entries below ROOT in the expected list's form (folders end with "/"), without
# the shared folders opt/, usr/, usr/bin/ ... that other packages own too.
tree_listing() {
  (cd "$1" && find . -mindepth 1 \( -type d -printf '%P/\n' -o -printf '%P\n' \)) |
    grep -v -x -E 'opt/|usr/|usr/bin/|usr/lib/|usr/lib/x86_64-linux-gnu/|usr/lib/x86_64-linux-gnu/nautilus/|usr/lib/x86_64-linux-gnu/nautilus/extensions-4/|usr/share/kio/|usr/share/kio/servicemenus/|usr/share/|usr/share/(applications|icons|man|mime)/|usr/share/icons/hicolor/|usr/share/icons/hicolor/[^/]+/|usr/share/icons/hicolor/[^/]+/apps/|usr/share/man/man1/|usr/share/mime/packages/' |
    LC_ALL=C sort
}

expected_listing() {
  grep -v '^#' "$1" | LC_ALL=C sort
}

# The checks of an installed tree below ROOT whose program folder is PROGRAM_DIR (as the
# launcher and links name it, without ROOT). SOURCE is the source folder.
check_installed_tree() {
  local root=$1 program_dir=$2 source=$3
  local dir="$root$program_dir"

  # Exactly the expected entries: nothing missing, nothing stray (tests, benchmarks, build files).
  local diff
  diff=$(diff <(expected_listing "$source/tests/packaging/expected_files.txt") <(tree_listing "$root")) ||
    fail "installed entries differ from tests/packaging/expected_files.txt (< missing, > stray):
$diff"

  expect "Velmor and velmor-cli are executables" test -x "$dir/Velmor" -a -x "$dir/velmor-cli"
  expect "7z.so is a link to the system's format library" \
    test "$(readlink "$dir/7z.so")" = /usr/lib/p7zip/7z.so
  for decoder in UnEGG32.so UNACEV2.so Unlzx.wcx; do
    expect "$decoder is a shared library" sh -c "file -L '$dir/$decoder' | grep -q 'ELF.*shared object'"
  done
  expect "the English catalogue is a compiled catalogue" \
    sh -c "file '$dir/locale/en_US/LC_MESSAGES/velmor.mo' | grep -q 'GNU message catalog'"

  # The installed velmor-cli runs from its folder: 7z.so found beside it, version of the build.
  local version
  version=$(sed -n 's/^project(Velmor VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
  expect "velmor-cli --version names the version in CMakeLists.txt ($version)" \
    test "$("$dir/velmor-cli" --version)" = "velmor-cli $version"
  local work
  work=$(mktemp -d)
  echo hello > "$work/a.txt"
  (cd "$work" && 7z a -bd -y t.zip a.txt >/dev/null)
  expect "the installed velmor-cli lists a zip" sh -c "'$dir/velmor-cli' l '$work/t.zip' | grep -q 'a.txt'"
  rm -rf "$work"

  # The file-manager menus: the library's exports, the GNOME Files module's entry points, and
  # the Dolphin service menus starting the launcher of this program folder.
  expect "velmorshell.so exports the class-object entry point" \
    sh -c "nm -D --defined-only '$dir/velmorshell.so' | grep -q ' DllGetClassObject$'"
  expect "the GNOME Files module has its entry points" \
    sh -c "nm -D --defined-only '$root/usr/lib/x86_64-linux-gnu/nautilus/extensions-4/libvelmor-nautilus.so' | grep -q ' nautilus_module_initialize$'"
  expect "velmor-menu-command is an executable" test -x "$dir/velmor-menu-command"
  for menu in velmor-extract velmor-compress; do
    expect "the $menu service menu starts the launcher of the program folder" \
      grep -q -F "Exec=\"$program_dir/velmor-menu-command\"" "$root/usr/share/kio/servicemenus/$menu.desktop"
  done

  # The launcher and the link on PATH.
  expect "velmor-cli on PATH links to the program folder" \
    test "$(readlink "$root/usr/bin/velmor-cli")" = "$program_dir/velmor-cli"
  expect "the launcher is an executable shell script" sh -n "$root/usr/bin/velmor"
  expect "the launcher starts the program of the folder" \
    grep -q -F "program='$program_dir/Velmor'" "$root/usr/bin/velmor"
  # Run against a stand-in program that prints its arguments.
  work=$(mktemp -d)
  printf '#!/bin/sh\nfor a in "$@"; do echo "[$a]"; done\n' > "$work/Velmor"
  chmod +x "$work/Velmor"
  sed "s|^program=.*|program='$work/Velmor'|" "$root/usr/bin/velmor" > "$work/velmor"
  expect "velmor --setup runs SETUPINIT" test "$(sh "$work/velmor" --setup | tr -d '\n')" = "[SETUPINIT]"
  expect "velmor --uninstall runs UNINSTALL_RUN" \
    test "$(sh "$work/velmor" --uninstall | tr -d '\n')" = "[UNINSTALL_RUN]"
  expect "velmor FILE passes the file on unchanged" \
    test "$(sh "$work/velmor" 'my file.zip' --setup | tr -d '\n')" = "[my file.zip][--setup]"
  expect "velmor alone passes nothing" test -z "$(sh "$work/velmor")"
  rm -rf "$work"

  # The menu entry.
  local desktop=$root/usr/share/applications/velmor.desktop
  expect "velmor.desktop passes desktop-file-validate" desktop-file-validate "$desktop"
  expect "velmor.desktop starts the launcher with the file" grep -q -x 'Exec=velmor %f' "$desktop"
  expect "velmor.desktop names the installed icon" grep -q -x 'Icon=velmor' "$desktop"

  # The MIME types: the system's database with ours added knows EGG and LZX by name and by
  # content, and the menu entry lists a type for every archive extension of the fixed list
  # that the database names.
  local data mime
  data=$(mktemp -d)
  mime=$data/mime
  mkdir -p "$mime/packages"
  cp /usr/share/mime/packages/*.xml "$root/usr/share/mime/packages/velmor.xml" "$mime/packages/"
  local warnings
  warnings=$(XDG_DATA_HOME="$data" XDG_DATA_DIRS="$data" update-mime-database "$mime" 2>&1) || fail "update-mime-database failed: $warnings"
  expect "update-mime-database reads velmor.xml without a warning" test -z "$warnings"
  expect "*.egg is application/x-egg" grep -q ':application/x-egg:\*\.egg$' "$mime/globs2"
  expect "*.lzx is application/x-lzx" grep -q ':application/x-lzx:\*\.lzx$' "$mime/globs2"
  expect "EGG archives are known by their first bytes" grep -a -q 'application/x-egg' "$mime/magic"
  expect "LZX archives are known by their first bytes" grep -a -q 'application/x-lzx' "$mime/magic"
  local listed ext types missing=""
  listed=$(grep '^MimeType=' "$desktop" | cut -d= -f2 | tr ';' '\n')
  for ext in 001 7z zip rar cab iso xz lzma tar cpio bz2 bzip2 tbz2 tbz gz gzip tgz tpz z taz lzh lha rpm deb arj \
             vhd wim fat ntfs dmg hfs xar squashfs ace lzx alz egg; do
    types=$(grep -i ":\*\.$ext\$" "$mime/globs2" | cut -d: -f2 | sort -u)
    [ -z "$types" ] && continue
    # One of the extension's types suffices (*.iso is also every console's image type).
    if ! grep -q -x -F -f <(echo "$types") <(echo "$listed"); then missing="$missing .$ext($(echo $types))"; fi
  done
  expect "velmor.desktop lists a MIME type for every known archive extension${missing:+, missing:$missing}" \
    test -z "$missing"
  rm -rf "$data"

  # Icons: the scalable picture and PNGs of the sizes their folders name.
  expect "the scalable icon is SVG" sh -c "file '$root/usr/share/icons/hicolor/scalable/apps/velmor.svg' | grep -q SVG"
  for size in 16 22 24 32 48 64 128 256; do
    expect "the ${size}px icon is a ${size} x ${size} PNG" \
      sh -c "file '$root/usr/share/icons/hicolor/${size}x${size}/apps/velmor.png' | grep -q 'PNG image data, $size x $size'"
  done

  # The manual page renders without a warning and carries the version.
  local man_page=$root/usr/share/man/man1/velmor-cli.1.gz
  expect "the manual page renders without a warning" \
    test -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$man_page" 2>&1 >/dev/null)"
  expect "the manual page describes the commands and carries the version" \
    sh -c "LC_ALL=C.UTF-8 MANWIDTH=80 man -l '$man_page' 2>/dev/null | grep -q -e '--password-stdin' &&
           zcat '$man_page' | grep -q 'Velmor $version'"

  # The help pages: Korean and English, each covering the five subjects.
  for page in Velmor.html Velmor.en-US.html; do
    expect "$page is well-formed HTML" test -z "$(xmllint --html --noout "$dir/$page" 2>&1)"
    for section in open extract create cli settings; do
      expect "$page has the section '$section'" grep -q "id=\"$section\"" "$dir/$page"
    done
  done
  expect "Velmor.html is Korean" grep -q '<html lang="ko">' "$dir/Velmor.html"
  expect "Velmor.en-US.html is English" grep -q '<html lang="en">' "$dir/Velmor.en-US.html"

  # The deployment's service addresses: the installed file names none, so nothing is sent.
  expect "deployment.conf names no service address" \
    test -z "$(grep -v '^#' "$dir/deployment.conf" | grep -E '=[[:space:]]*[^[:space:]]')"
  expect "deployment.conf has every known name" \
    sh -c "for n in UpdateURL AnalyticsURL TrackingID MainHost CounterHost; do grep -q \"^\$n=\" '$dir/deployment.conf' || exit 1; done"
}
