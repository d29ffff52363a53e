#!/usr/bin/env bash
# Cross-builds every library the Windows program needs from Debian's source packages into
# PREFIX: scripts/windows/deps.sh PREFIX WORK_DIR SOURCE_DIR TOOLCHAIN_FILE
# PREFIX is complete when PREFIX/.complete exists; each library leaves PREFIX/.done-NAME so an
# interrupted run goes on where it stopped.
set -euo pipefail
prefix=$1 work=$2 sources=$3 toolchain=$4
jobs=${TABULON_JOBS:-8}
triplet=x86_64-w64-mingw32
export CC=$triplet-gcc-posix CXX=$triplet-g++-posix
mkdir -p "$prefix"/{bin,lib,include} "$work"

# Unpacks one source package (Debian's patches applied) into WORK_DIR/NAME and enters it.
unpack() {
  local name=$1 dsc
  dsc=$(ls "$sources"/"$name"_*.dsc)
  rm -rf "${work:?}/${name:?}"
  dpkg-source --no-check -x "$dsc" "$work/$name"
  cd "$work/$name"
}

cmake_build() {
  cmake -S "${src:-.}" -B _build -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTABULON_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON "$@"
  cmake --build _build --parallel "$jobs"
  cmake --install _build
}

step() {
  local name=$1
  [ -e "$prefix/.done-$name" ] && return 0
  echo "== windows deps: $name ($(date +%T))"
  if ! (set -e; "build_$name") >"$work/$name.log" 2>&1; then
    tail -n 40 "$work/$name.log" >&2
    echo "windows deps: building $name failed (whole log: $work/$name.log)" >&2
    exit 1
  fi
  touch "$prefix/.done-$name"
}

build_zlib() {
  unpack zlib
  # The source package drops the resource script its Windows build names.
  mkdir -p win32
  printf '1 VERSIONINFO\nFILEVERSION 1,2,13,0\nBEGIN\nEND\n' >win32/zlib1.rc
  cmake_build
  # zlib.pc says -lz: give the import library that name too.
  cp "$prefix/lib/libzlib.dll.a" "$prefix/lib/libz.dll.a"
}

build_expat() {
  unpack expat
  # A security patch tests XML_DTD == 1 where the template defines it empty.
  sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/;s/^#cmakedefine XML_NS$/#cmakedefine XML_NS 1/' \
    expat/expat_config.h.cmake
  src=expat cmake_build -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TOOLS=OFF \
    -DEXPAT_BUILD_DOCS=OFF
}

build_libzip() {
  unpack libzip
  cmake_build -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF
}

build_uchardet() {
  unpack uchardet
  cmake_build -DBUILD_BINARY=OFF -DBUILD_STATIC=OFF
}

build_googletest() {
  unpack googletest
  cmake_build -DBUILD_SHARED_LIBS=OFF -Dgtest_force_shared_crt=ON
}

build_libisal() {
  unpack libisal
  make -f Makefile.unx arch=mingw CC="$CC" -j "$jobs" lib
  mkdir -p "$prefix/include/isa-l"
  install -m 644 bin/isa-l.a "$prefix/lib/libisal.a"
  install -m 644 include/*.h "$prefix/include/isa-l/"
  # The upstream build that writes libisal.pc is autotools; the Windows make file writes none.
  mkdir -p "$prefix/lib/pkgconfig"
  cat >"$prefix/lib/pkgconfig/libisal.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: libisal
Description: Intel(R) Intelligent Storage Acceleration Library
Version: 2.30.0
Libs: -L\${libdir} -lisal
Cflags: -I\${includedir}
PC
}

# ICU's common library and its data, the only parts the program links (ICU::uc and ICU::data).
# Packaging the data runs ICU's own tools on this machine: Debian's icu-devtools of the same
# version serve instead of a native build of ICU, named to the cross build by the two files
# that a native build folder would hold (config/icucross.mk and config/icucross.inc).
build_icu() {
  unpack icu
  local version tools_version
  version=$(dpkg-parsechangelog -S Version)
  tools_version=$(dpkg-query -W -f='${Version}' icu-devtools)
  if [ "${version%%-*}" != "${tools_version%%-*}" ]; then
    echo "ICU ${version%%-*} needs the tools of icu-devtools ${version%%-*}, found ${tools_version%%-*}" >&2
    return 1
  fi
  mkdir -p host/bin host/config cross
  dpkg-query -L icu-devtools | grep '/s\?bin/.' | xargs ln -sf -t host/bin
  cat >host/config/icucross.mk <<MK
CROSS_ICU_VERSION=${version%%-*}
TOOLEXEEXT=
TOOLBINDIR=\$(cross_buildroot)/bin
TOOLLIBDIR=/usr/lib/$(gcc -print-multiarch)
INVOKE=
PKGDATA_INVOKE=
MK
  cat >host/config/icucross.inc <<'INC'
CURR_FULL_DIR?=$(shell pwd | sed 's/ /\\ /g')
INC
  local parts=(SUBDIRS="stubdata common data")
  (cd cross && ../source/configure --host=$triplet --with-cross-build="$PWD/../host" \
    --prefix="$prefix" --disable-tests --disable-samples --disable-extras --disable-tools &&
    make -j "$jobs" "${parts[@]}" && make "${parts[@]}" install)
  # Windows programs find their DLLs beside them or on PATH, not in lib/.
  mv "$prefix"/lib/icu*.dll "$prefix/bin/" 2>/dev/null || true
  # The install writes the pkg-config files of every library, the unbuilt ones included.
  rm -f "$prefix/lib/pkgconfig/icu-i18n.pc" "$prefix/lib/pkgconfig/icu-io.pc"
}

# Qt with the modules and features the program and its tests use: Core, Gui, Widgets and Test,
# the Windows, offscreen and minimal platforms, the Windows style and the ICO reader. The
# widgets, image formats, calendars and text formats below serve no window or test of ours
# (the input dialog stays: the Windows style includes its header unconditionally).
qt_unused_features=(
  sql network dbus opengl dynamicgl vulkan printsupport concurrent xml tabletevent icu direct2d1_1
  mdiarea dockwidget calendarwidget datetimeedit lcdnumber dial toolbox fontcombobox fontdialog
  colordialog wizard undoview keysequenceedit commandlinkbutton columnview datawidgetmapper
  graphicsview graphicseffect syntaxhighlighter splashscreen textbrowser errormessage
  progressdialog listwidget tablewidget treewidget
  movie pdf textodfwriter textmarkdownreader textmarkdownwriter systemtrayicon sessionmanager gif
  jpeg undocommand undostack undogroup
  jalalicalendar hijricalendar islamiccivilcalendar sharedmemory systemsemaphore
)

# Optimised for size (-Os, Qt's own optimize_size): a tenth less to compile, and DLLs a tenth
# smaller, for a window that draws a few widgets.
build_qt() {
  unpack qt6-base
  local features=()
  for feature in "${qt_unused_features[@]}"; do features+=("-DFEATURE_$feature=OFF"); done
  cmake_build -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF "${features[@]}" \
    -DFEATURE_optimize_size=ON -DFEATURE_testlib=ON -DFEATURE_freetype=ON \
    -DFEATURE_system_freetype=OFF -DFEATURE_harfbuzz=ON -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_png=ON -DFEATURE_system_png=OFF
}

for name in zlib expat libzip uchardet googletest libisal icu qt; do
  step "$name"
done
touch "$prefix/.complete"
