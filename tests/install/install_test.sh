#!/usr/bin/env bash
# The install set as a user meets it: cmake --install into a temporary
# prefix that is then moved, outside programs built against it through
# pkg-config and find_package(Kavrel) from folders of their own, the installed
# programs and Python module run against virtual boards, the man pages
# rendered, and the .deb built, checked by lintian and unpacked into a scratch
# root that works the same way.
#
#   install_test.sh BUILD_DIR
#
# A hardware-only build (no virtual board) is installed and linked the same
# way; its programs find no board, and the .deb is left to the full build.
set -euo pipefail

build=$(cd "$1" && pwd)
source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
here=$(cd "$(dirname "$0")" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
# The pieces this build has beside the board libraries (packaging/install.cmake).
has() { grep -qx "$1" "$build/packaging/install_pieces"; }
with_emu=0 with_kavrel=0 with_analysis=0 with_python=0
has kavrel_emu && with_emu=1
has kavrel && with_kavrel=1
has kavrel_analysis && with_analysis=1
has _kavrel && with_python=1

work=$(mktemp -d "${TMPDIR:-/tmp}/kavrel-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Nothing may come from the build tree or the caller's search paths.
unset LD_LIBRARY_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH PYTHONPATH

step() { echo "== $*"; }
fail() { echo "install_test: $*" >&2; exit 1; }

# The files of the install set under a prefix, relative to it (the Python
# extension's ABI tag replaced by *).
expected_files() {
  local libs=(brdctl_revd brdctl_early hostlink kavrel_usb kavrel_ftdi)
  local pcs=(kavrel-brdctl-revd kavrel-brdctl-early kavrel-hostlink)
  local headers=(brdctl.h export.h ftdi_d2xx.h hostlink.h)
  local programs=(capconsole) man=(man1/capconsole.1.gz)
  [ $with_emu = 1 ] && libs+=(kavrel_emu) && pcs+=(kavrel-emu) && headers+=(emu.h)
  [ $with_kavrel = 1 ] && programs+=(kavrel) && man+=(man1/kavrel.1.gz)
  if [ $with_analysis = 1 ]; then
    libs+=(kavrel_analysis) pcs+=(kavrel-analysis) headers+=(analysis.h) man+=(man3/kavrel-analysis.3.gz)
  fi
  local l
  for l in "${libs[@]}"; do printf 'lib/lib%s.so%s\n' "$l" "" "$l" ".${version%%.*}" "$l" ".$version"; done
  printf 'lib/pkgconfig/%s.pc\n' "${pcs[@]}"
  printf 'include/kavrel/%s\n' "${headers[@]}"
  printf 'bin/%s\n' "${programs[@]}"
  printf 'share/man/%s\n' "${man[@]}"
  printf 'lib/cmake/Kavrel/%s\n' KavrelConfig.cmake KavrelConfigVersion.cmake KavrelTargets.cmake \
    "KavrelTargets-$(tr '[:upper:]' '[:lower:]' <<<"$(build_type)").cmake"
  echo lib/udev/rules.d/70-kavrel.rules
  echo share/doc/kavrel/copyright
  echo share/doc/kavrel/changelog.gz
  if [ $with_python = 1 ]; then
    echo lib/python3/dist-packages/kavrel/__init__.py
    echo 'lib/python3/dist-packages/kavrel/_kavrel*.so'
  fi
}

build_type() { sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt"; }

# Files under $1 (regular files and links), one per line relative to it; the
# Python package's other modules are its own business.
installed_files() {
  (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' |
    sed -E 's|(dist-packages/kavrel/_kavrel)[^/]*\.so$|\1*.so|' |
    grep -Ev 'dist-packages/kavrel/.+\.py$' || true;
   if [ -f "$1/lib/python3/dist-packages/kavrel/__init__.py" ]; then echo lib/python3/dist-packages/kavrel/__init__.py; fi) |
    sort -u
}

check_set() {  # prefix, what it is
  if ! diff -u <(expected_files | sort -u) <(installed_files "$1") >"$work/set.diff"; then
    cat "$work/set.diff" >&2
    fail "$2 does not hold the install set (- missing, + unexpected)"
  fi
}

# Every installed ELF file finds our own libraries through its RUNPATH alone.
check_runpaths() {  # prefix
  local f want
  while IFS= read -r f; do
    case "$f" in
      */bin/*) want='$ORIGIN/../lib' ;;
      */dist-packages/*) want='$ORIGIN/../../..' ;;
      *) want='$ORIGIN' ;;
    esac
    local runpath
    runpath=$(readelf -d "$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
    [ "$runpath" = "$want" ] || fail "$f has RUNPATH '$runpath', not '$want'"
    if LD_LIBRARY_PATH= ldd "$f" | grep -q 'not found'; then
      ldd "$f" >&2
      fail "$f does not find its libraries"
    fi
  done < <(find "$1/bin" "$1/lib" -type f \( -name '*.so*' -o -perm -u+x \) -exec sh -c \
             'head -c 4 "$1" | grep -q ELF' _ {} \; -print)
}

# Outside programs: copied out of the tree so no path can lead back into it.
build_consumers() {  # prefix, folder for the copies
  local prefix=$1 dir=$2
  mkdir -p "$dir"
  cp -r "$here/consumer_c" "$here/consumer_cpp" "$dir/"
  local make_args=() cmake_args=()
  if [ $with_emu = 0 ]; then
    make_args=(MODULES=kavrel-brdctl-revd CPPFLAGS=-DKAVREL_CONSUMER_HARDWARE_ONLY)
    cmake_args=(-DKAVREL_CONSUMER_HARDWARE_ONLY=ON)
  elif [ $with_analysis = 1 ]; then
    cmake_args=(-DKAVREL_CONSUMER_ANALYSIS=ON)
  fi
  PKG_CONFIG_PATH="$prefix/lib/pkgconfig" make -s -C "$dir/consumer_c" "${make_args[@]}" >"$dir/c.log" 2>&1 ||
    { cat "$dir/c.log" >&2; fail "the pkg-config program does not build against $prefix"; }
  { cmake -S "$dir/consumer_cpp" -B "$dir/consumer_cpp/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
      "${cmake_args[@]}" && cmake --build "$dir/consumer_cpp/build"; } >"$dir/cpp.log" 2>&1 ||
    { cat "$dir/cpp.log" >&2; fail "the find_package(Kavrel) program does not build against $prefix"; }
  grep -rqF -e "$source" -e "$build" "$dir/consumer_cpp/build/CMakeCache.txt" "$dir/consumer_c" &&
    fail "an outside program was built with a path into the source or build tree"
  (cd "$dir" && ./consumer_c/consumer_c && ./consumer_cpp/build/consumer_cpp) ||
    fail "an outside program failed against $prefix"
}

run_programs() {  # prefix
  local prefix=$1 out=$work/run-$RANDOM
  mkdir -p "$out"
  if [ $with_emu = 0 ]; then
    "$prefix/bin/capconsole" --version >/dev/null || fail "installed capconsole does not start"
    if [ $with_kavrel = 1 ]; then
      "$prefix/bin/kavrel" --json list | grep -q '"boards"' || fail "installed kavrel cannot list boards"
    fi
    return
  fi
  "$prefix/bin/capconsole" --virtual --data-dir "$out" </dev/null >"$out/console.log" ||
    { cat "$out/console.log" >&2; fail "installed capconsole failed"; }
  [ "$(stat -c %s "$out/Capture0_Ch0.bin")" = 131072 ] || fail "installed capconsole wrote no capture"
  if [ $with_kavrel = 1 ]; then
    "$prefix/bin/kavrel" --virtual --json list | grep -q VRTL0001 || fail "installed kavrel lists no virtual board"
    (cd "$out" && "$prefix/bin/kavrel" --virtual -q capture -n 4096 --format npy -o tool) ||
      fail "installed kavrel capture failed"
    [ -s "$out/tool.npy" ] || fail "installed kavrel wrote no capture file"
  fi
  if [ $with_python = 1 ]; then
    (cd "$out" && PYTHONPATH="$prefix/lib/python3/dist-packages" /usr/bin/python3 -c '
import kavrel, sys
assert kavrel.__file__.startswith(sys.argv[1]), kavrel.__file__
b = kavrel.emu.plug("PYTHON01")
boards = [x["serial"] for x in kavrel.list_boards()]
assert "PYTHON01" in boards, boards
with kavrel.Board("PYTHON01") as board:
    x = board.capture(samples=4096)
assert x.shape == (1, 4096), x.shape
print("python: kavrel", kavrel.__version__, "from", kavrel.__file__)
' "$prefix/lib/python3/dist-packages/kavrel") || fail "the installed Python module failed"
  fi
}

check_man_pages() {  # prefix
  local page text
  for page in "$1"/share/man/man*/*.gz; do
    gzip -t "$page" || fail "$page is not gzip data"
    text=$(MANWIDTH=80 man --warnings -l "$page" 2>"$work/man.err") || fail "man cannot render $page"
    [ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "man warns on $page"; }
    grep -q '^NAME' <<<"$text" && grep -q '^SYNOPSIS' <<<"$text" || fail "$page has no NAME or SYNOPSIS"
  done
}

step "cmake --install into a temporary prefix, then moved"
cmake --install "$build" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/prefix"
prefix=$work/prefix
check_set "$prefix" "the install"
grep -rq "$work/first" "$prefix/lib/pkgconfig" "$prefix/lib/cmake" && fail "the install names its first prefix"
check_runpaths "$prefix"

# The udev rules give the seat's user the FX3 ids and the FT4232H, and
# nothing but that.
rules=$prefix/lib/udev/rules.d/70-kavrel.rules
for id in 04b4:00f3 04b4:00f1 04b4:00f0 0403:6011; do
  grep -Eq "ATTR\{idVendor\}==\"${id%:*}\", ATTR\{idProduct\}==\"${id#*:}\", TAG\+=\"uaccess\"$" "$rules" ||
    fail "70-kavrel.rules gives no access to $id"
done
[ "$(grep -cv -e '^#' -e '^$' "$rules")" = 4 ] || fail "70-kavrel.rules has rules beyond the board's four ids"

step "outside programs through pkg-config and find_package(Kavrel)"
[ "$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --modversion kavrel-brdctl-revd)" = "$version" ] ||
  fail "pkg-config reports another version than $version"
build_consumers "$prefix" "$work/outside"

step "the installed programs and Python module"
run_programs "$prefix"

step "man pages"
check_man_pages "$prefix"

if [ $with_emu = 0 ]; then
  echo "== hardware-only install set checks passed"
  exit 0
fi

step "cpack -G DEB"
(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/deb/kavrel_*.deb)
dpkg-deb --contents "$deb" | awk '{print $6}' | sed -n 's|^\./usr/||p' | grep -v -e '/$' -e '^$' |
  sed -E 's|(dist-packages/kavrel/_kavrel)[^/]*\.so$|\1*.so|' | grep -Ev 'dist-packages/kavrel/.+\.py$' |
  sort -u >"$work/deb.list"
[ $with_python = 1 ] && echo lib/python3/dist-packages/kavrel/__init__.py >>"$work/deb.list"
diff -u <(expected_files | sort -u) <(sort -u "$work/deb.list") || fail "the .deb does not hold the install set"
dpkg-deb --field "$deb" Depends | tr ',' '\n' | sed 's/^ *//' >"$work/depends"
for dependency in libc6 libusb-1.0-0 libftdi1-2; do
  grep -q "^$dependency\b" "$work/depends" || fail "the .deb does not depend on $dependency"
done
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian finds errors in the .deb"

step "the .deb unpacked into a scratch root"
dpkg -x "$deb" "$work/root"
check_runpaths "$work/root/usr"
run_programs "$work/root/usr"
build_consumers "$work/root/usr" "$work/outside-deb"

echo "== install set checks passed"
