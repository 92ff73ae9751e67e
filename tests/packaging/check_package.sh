#!/usr/bin/env bash
# Builds the Debian package from a finished build into a temporary folder and checks it: the
# file list, that the program finds its private library, the desktop entry, the AppStream
# metainfo and lintian (no errors).
#   check_package.sh BUILD_DIR APP_ID
# Exit 77 (skipped) when a packaging tool is missing.
set -euo pipefail
build="$1"
app_id="$2"

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work="$(mktemp -d /tmp/tavrine-package-test.XXXXXX)"
cleanup() { case "$work" in /tmp/tavrine-package-test.*) rm -rf -- "$work" ;; esac; }
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  echo "FAIL: cpack could not build the package"
  exit 1
}
shopt -s nullglob
debs=("$work"/out/*.deb)
if [ "${#debs[@]}" -ne 1 ]; then
  echo "FAIL: expected one package, found ${#debs[@]}"
  exit 1
fi
deb="${debs[0]}"
echo "package: $(basename "$deb")"

# The file list: every file the desktop needs, nothing outside /usr, nothing for developers.
dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$work/files"
expected=(
  /usr/bin/tavrine
  /usr/bin/tavrine-tool
  "/usr/share/applications/$app_id.desktop"
  "/usr/share/metainfo/$app_id.metainfo.xml"
  /usr/share/icons/hicolor/scalable/apps/tavrine.svg
  /usr/share/man/man1/tavrine.1.gz
  /usr/share/man/man1/tavrine-tool.1.gz
  /usr/share/doc/tavrine/copyright
  /usr/share/doc/tavrine/changelog.gz
)
for size in 16 24 32 48 64 128 256 512; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/tavrine.png")
done
for file in "${expected[@]}"; do
  grep -qxF "$file" "$work/files" || fail "$file is not in the package"
done
# App is private to the program: in /usr/lib/tavrine (or the multiarch lib folder's tavrine).
app_file="$(grep -E '^/usr/lib/([^/]+/)?tavrine/libApp\.so$' "$work/files" || true)"
[ -n "$app_file" ] || fail "libApp.so is not in a private folder of /usr/lib"
while read -r file; do
  case "$file" in
    /usr/ | /usr/*) ;;
    *) fail "$file lies outside /usr" ;;
  esac
  case "$file" in
    */include/* | *.a | *.cmake) fail "$file is a development file" ;;
  esac
done <"$work/files"

# The control fields.
[ "$(dpkg-deb -f "$deb" Package)" = tavrine ] || fail "package name is not tavrine"
[ "$(dpkg-deb -f "$deb" Section)" = sound ] || fail "section is not sound"
depends="$(dpkg-deb -f "$deb" Depends)"
for dependency in libqt6core6 libqt6quick6 librtmidi qml6-module-qtquick-controls; do
  case "$depends" in
    *"$dependency"*) ;;
    *) fail "Depends lacks $dependency: $depends" ;;
  esac
done

# The unpacked program finds App through its run path, not through the build folder.
dpkg-deb -x "$deb" "$work/root"
runpath="$(readelf -d "$work/root/usr/bin/tavrine" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
[ "$runpath" = "\$ORIGIN/..$(dirname "${app_file#/usr}")" ] || fail "run path of tavrine is '$runpath'"
app_lib="$(env -u LD_LIBRARY_PATH ldd "$work/root/usr/bin/tavrine" | sed -n 's/.*libApp\.so => \([^ ]*\).*/\1/p')"
[ "$(realpath -m "$app_lib")" = "$work/root$app_file" ] || fail "tavrine loads App from '$app_lib'"

# The two validators.
echo "desktop-file-validate:"
desktop-file-validate "$work/root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
echo "appstreamcli validate:"
appstreamcli validate --no-net --explain "$work/root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$work/root" || fail "appstreamcli validate-tree"

# lintian: errors fail, warnings are listed.
echo "lintian:"
lintian --allow-root --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
cat "$work/lintian"
if grep -q '^E:' "$work/lintian"; then
  fail "lintian reports errors"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package checks passed"
