#!/usr/bin/env bash
# Builds the Debian packages of a build folder and checks them with lintian:
#   zelvano_<version>_<arch>.deb                the application, its desktop entry, icons and
#                                               AppStream description
#   zelvano-local-service_<version>_<arch>.deb  the local service
# Usage: scripts/package.sh [build-dir [output-dir]]  (defaults: build, <build-dir>/packages)
# The build folder is configured and built first if it is not; the two programs are brought up to
# date if it is.
# Each package is what `cmake --install` puts in a staging folder for its component, stripped,
# with its dependencies worked out by dpkg-shlibdeps plus what the program loads at run time
# without linking it.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath -m "${1:-build}")
out_dir=$(realpath -m "${2:-$build_dir/packages}")

if [ -f "$build_dir/CMakeCache.txt" ]; then
  cmake --build "$build_dir" -j"$(nproc)" --target zelvano zelvano-local-service
else
  scripts/build.sh "$build_dir"
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
arch=$(dpkg --print-architecture)
maintainer="ZELVANO <packages@zelvano.example>"
metainfo=assets/org.zelvano.Zelvano.metainfo.xml
# The changelog's entry is dated by the release in the AppStream description, so that the same
# sources give the same packages.
release_date=$(sed -n "s/.*<release version=\"$version\" date=\"\([0-9-]*\)\".*/\1/p" "$metainfo")
if [ -z "$version" ] || [ -z "$release_date" ]; then
  echo "package: no version in $build_dir, or no release $version in $metainfo" >&2
  exit 1
fi

# Loaded at run time, not linked: libmpv (opened when the first film plays), the QML modules the
# interface imports, and Qt WebEngine's QML module (the payment and terms pages).
app_runtime="libmpv2, qml6-module-qtquick, qml6-module-qtquick-controls,
 qml6-module-qtquick-templates, qml6-module-qtquick-window, qml6-module-qtquick-layouts,
 qml6-module-qtquick-shapes, qml6-module-qtqml-workerscript, qml6-module-qtqml-models,
 qml6-module-qtwebengine"
# The SQLite driver of Qt SQL is a plugin; ffmpeg makes the demo films, writing their titles in
# DejaVu Sans.
service_runtime="libqt6sql6-sqlite, ffmpeg, fonts-dejavu-core"

rm -rf "$out_dir"
mkdir -p "$out_dir/work/debian"
work="$out_dir/work"
# dpkg-shlibdeps reads the source package's control file.
printf 'Source: zelvano\n\nPackage: zelvano\nArchitecture: any\n' >"$work/debian/control"

# make_package NAME COMPONENT SECTION RUNTIME-DEPENDS EXTRA-FIELDS SUMMARY DESCRIPTION
make_package() {
  local name=$1 component=$2 section=$3 runtime=$4 extra=$5 summary=$6 description=$7
  local stage="$work/$name"
  DESTDIR="$stage" cmake --install "$build_dir" --prefix /usr --component "$component" --strip \
    >/dev/null
  local doc="$stage/usr/share/doc/$name"
  mkdir -p "$doc" "$stage/DEBIAN"
  cat >"$doc/copyright" <<EOF
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ZELVANO

Files: *
Copyright: 2026 ZELVANO
License: proprietary
 All rights reserved.
EOF
  {
    printf '%s (%s) stable; urgency=medium\n\n  * Release %s.\n\n' "$name" "$version" "$version"
    printf ' -- %s  %s\n' "$maintainer" "$(LC_ALL=C date -u -R -d "$release_date")"
  } | gzip -9n >"$doc/changelog.gz"
  find "$stage" -type d -exec chmod 0755 {} +
  find "$stage/usr" -type f ! -path '*/bin/*' -exec chmod 0644 {} +

  local shlibs
  shlibs=$(cd "$work" && dpkg-shlibdeps -O "$stage"/usr/bin/* 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')
  if [ -z "$shlibs" ]; then
    echo "package: dpkg-shlibdeps found no library for $name" >&2
    exit 1
  fi
  cat >"$stage/DEBIAN/control" <<EOF
Package: $name
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $shlibs, $(echo $runtime)
${extra}Section: $section
Priority: optional
Description: $summary
$description
EOF
  (cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
  dpkg-deb --root-owner-group -Zxz --build "$stage" "$out_dir/${name}_${version}_${arch}.deb" \
    >/dev/null
}

make_package zelvano application video "$app_runtime" \
  "Suggests: zelvano-local-service
" \
  "Film and series streaming client for African and world cinema" \
  " ZELVANO is the desktop client of a streaming service devoted to African and
 world cinema: browse the catalogue of films and series, stream them (quality
 choice, picture-in-picture), rent a film and keep an offline copy for 72 hours,
 subscribe, follow cinema events and buy tickets. French interface, prices in
 FCFA."
make_package zelvano-local-service local_service video "$service_runtime" "" \
  "Local stand-in for the ZELVANO streaming service" \
  " A small HTTP server that answers as the ZELVANO service does: accounts,
 catalogue, rentals, subscriptions, events and tickets (SQLite), the media
 stores with demo films made by ffmpeg, and the payment and terms pages. It
 lets the ZELVANO application run without the real service."
rm -rf "$work"

# Errors fail the build of the packages; warnings are shown.
lintian --fail-on error \
  "$out_dir"/zelvano_"${version}"_"${arch}".deb \
  "$out_dir"/zelvano-local-service_"${version}"_"${arch}".deb
echo "package: $out_dir/zelvano_${version}_${arch}.deb"
echo "package: $out_dir/zelvano-local-service_${version}_${arch}.deb"
