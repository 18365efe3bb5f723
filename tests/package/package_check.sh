#!/usr/bin/env bash
# One check of the Debian package, run by CTest:
#
#   package_check.sh build BUILD_DIR WORK_DIR      makes the package with cpack
#   package_check.sh CHECK WORK_DIR SAMPLE         checks the package made there
#
# A check whose tool is missing exits 77, which CTest reports as skipped;
# scripts/install-deps.sh installs them all.
set -euo pipefail

check=$1
work=$2
skip() {
  echo "skipped: $1 is not installed (scripts/install-deps.sh installs it)"
  exit 77
}
need() { command -v "$1" >/dev/null 2>&1 || skip "$1"; }

package() {
  local found=("$work"/out/quillory_*.deb)
  [ -f "${found[0]}" ] || { echo "no package in $work/out: the package_build test makes it" >&2; exit 1; }
  echo "${found[0]}"
}

case "$check" in
  build)
    build=$3
    need cpack
    need dpkg-shlibdeps
    rm -rf "$work"
    mkdir -p "$work/out"
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
      { cat "$work/cpack.log" >&2; exit 1; }
    deb=$(package)
    dpkg-deb -f "$deb" Depends | grep -q 'libqt6gui6' ||
      { echo "the dependencies were not worked out from the binaries: $(dpkg-deb -f "$deb" Depends)" >&2; exit 1; }
    # Without these fonts the exported PNGs draw other scripts as boxes.
    for font in fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji; do
      dpkg-deb -f "$deb" Depends | grep -q "$font" ||
        { echo "the package does not depend on $font: $(dpkg-deb -f "$deb" Depends)" >&2; exit 1; }
    done
    rm -rf "$work/root"
    dpkg-deb -x "$deb" "$work/root"
    ;;
  lintian)
    need lintian
    lintian --fail-on error --no-tag-display-limit "$(package)"
    ;;
  desktop-entry)
    need desktop-file-validate
    desktop-file-validate "$work/root/usr/share/applications/com.quillory.desktop.desktop"
    ;;
  appstream)
    need appstreamcli
    appstreamcli validate --no-net "$work/root/usr/share/metainfo/com.quillory.desktop.metainfo.xml"
    ;;
  render)
    # The programs from the package, not from the build folder, in a
    # temporary root.
    sample=$3
    out="$work/render"
    rm -rf "$out"
    mkdir -p "$out"
    "$work/root/usr/bin/quillory-render" "$sample" "$out/sample.png"
    "$work/root/usr/bin/quillory-render" "$sample" "$out/sample.svg"
    "$work/root/usr/bin/quillory-render" -s 128 "$sample" "$out/thumbnail.png"
    for image in sample.png thumbnail.png; do
      head -c 8 "$out/$image" | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a' ||
        { echo "$image is not a PNG" >&2; exit 1; }
    done
    grep -q '<svg' "$out/sample.svg" || { echo "sample.svg is not an SVG" >&2; exit 1; }
    # The thumbnailer entry names the installed program.
    grep -qx 'Exec=quillory-render -s %s %i %o' "$work/root/usr/share/thumbnailers/quillory.thumbnailer"
    ;;
  mime-type)
    # A private data folder with only the package's type in it; GIO reads
    # the shared MIME database the way desktops do.
    sample=$3
    need xdg-mime
    need gio
    need update-mime-database
    data="$work/xdg-data"
    rm -rf "$data"
    mkdir -p "$data/mime/packages"
    cp "$work/root/usr/share/mime/packages/com.quillory.desktop.xml" "$data/mime/packages/"
    update-mime-database "$data/mime"
    cp "$sample" "$work/sample.quillory.json"
    answer=$(XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME="$data" XDG_DATA_DIRS="$data:/usr/share" \
      xdg-mime query filetype "$work/sample.quillory.json")
    [ "$answer" = "application/x-quillory+json" ] || { echo "xdg-mime answered $answer" >&2; exit 1; }
    ;;
  *)
    echo "unknown check $check" >&2
    exit 2
    ;;
esac
