#!/usr/bin/env bash
# The window on Windows: takes Qt for mingw-w64 from the prebuilt archive in the third-party
# folder when it fits this machine, else cross-builds it from Debian's qt6-base source and the
# Qt Charts and Qt SVG archives (once, into a cache folder outside the checkout), builds
# varnell.exe, varnell-cli.exe and varnell-drives.exe against it, runs the forms and plot tests
# under wine, drives the window through a logged pass whose log must match a Linux fill's, and
# packs the portable zip, which it then proves in a fresh wine prefix.
#   --qt-only           stop once Qt is in the cache (unpacked, reused or built)
#   --no-qt-build       never build Qt from source (CI): without a cached Qt or an archive that
#                       fits, say what is skipped and why, and stop with success
#   --pack-qt [DIR]     pack the finished cache folder into DIR (default: beside the cache
#                       folder) as qt-<version>-mingw-w64-<key>.tar.xz and print its sha256
#   VARNELL_QT_CACHE    parent of the Qt cache folders (default /var/cache/varnell)
#   VARNELL_WIN_BUILD   build folder of the programs (default build-windows-gui)
#   VARNELL_THIRD_PARTY folder with qtcharts- and qtsvg-everywhere-src-6.4.2.tar.xz and the
#                       prebuilt qt-*-mingw-w64-*.tar.xz with their sha256 in README.md
#                       (default ../shared/third-party beside the checkout)
# Relative paths in these variables are taken from the folder the script is started in.
set -euo pipefail
Caller=$PWD
cd "$(dirname "$0")/.."
Root=$PWD
QtOnly=0
NoQtBuild=0
PackQt=0
PackInto=""
while [ $# -gt 0 ]; do
  case $1 in
    --qt-only) QtOnly=1 ;;
    --no-qt-build) NoQtBuild=1 ;;
    --pack-qt)
      PackQt=1
      if [ $# -gt 1 ] && [ "${2#-}" = "$2" ]; then
        PackInto=$(cd "$Caller" && realpath -m -- "$2")
        shift
      fi
      ;;
    *)
      echo "windows-gui.sh: unknown argument \"$1\" (--qt-only, --no-qt-build, --pack-qt [DIR])" >&2
      exit 2
      ;;
  esac
  shift
done
absolute() { (cd "$Caller" && realpath -m -- "$1"); }
# Each stage's wall time, listed at the end.
Phases=()
PhaseStart=$SECONDS
phase_done() {
  Phases+=("$1 $((SECONDS - PhaseStart)) s")
  PhaseStart=$SECONDS
}

Sudo=""
[ "$(id -u)" -eq 0 ] || Sudo="sudo"
install_missing() {
  local Missing=() Package
  for Package in "$@"; do
    dpkg-query -W -f='${Status}' "$Package" 2>/dev/null | grep -q "install ok installed" || Missing+=("$Package")
  done
  if [ ${#Missing[@]} -gt 0 ]; then
    echo "Installing: ${Missing[*]}"
    $Sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $Sudo apt-get install -y --no-install-recommends "${Missing[@]}"
  fi
}
# What the Linux builds need (the simulated drive, the reference fill, the host's headers).
scripts/install-deps.sh
# The cross compiler, Debian's Qt for the host tools (moc, rcc, uic, lrelease) and what builds
# and unpacks Qt's source.
install_missing g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools qt6-tools-dev \
  qt6-tools-dev-tools qt6-l10n-tools cmake ninja-build perl python3 dpkg-dev xz-utils

# --- Qt for Windows ----------------------------------------------------------------------
# The host's Qt version decides the target's: the tools run at build time must match exactly.
QtDebianVersion=$(dpkg-query -W -f='${Version}' qt6-base-dev)
QtVersion=${QtDebianVersion%%+*}
ThirdParty=$(absolute "${VARNELL_THIRD_PARTY:-$Root/../shared/third-party}")

# Only what the windows, the chart and the image export use. Qt's own copies of zlib, libpng,
# FreeType, HarfBuzz and PCRE2: the mingw sysroot has none of them, and the host's must stay
# out. Debian's repacked source lacks wintab.h, hence no tablet events; the Windows platform
# plugin of this Qt does not compile without OpenGL, so OpenGL stays.
QtOptions=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_testlib=ON -DFEATURE_opengl=ON
  -DFEATURE_tabletevent=OFF -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF
  -DFEATURE_zstd=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_sql_sqlite=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
)
# The toolchain Qt is built with: the compilers of the programs' own, without their static
# runtime (the Qt DLLs share the mingw runtime DLLs with the programs). Its settings, not its
# comments, go into the cache key; the copy in the cache is what Qt's installed toolchain file
# loads again when the modules and the programs are configured.
QtToolchain="$(grep -v '^#' cmake/mingw-w64.compilers.cmake)"$'\n'
QtKey=$(printf '%s\n' "$QtDebianVersion" "$(x86_64-w64-mingw32-g++-posix -dumpversion)" \
  "${QtOptions[@]}" "$QtToolchain" | sha256sum | cut -c1-12)
QtName=qt-$QtVersion-mingw-w64-$QtKey
QtCache=$(absolute "${VARNELL_QT_CACHE:-/var/cache/varnell}")/$QtName
QtPrefix=$QtCache/install
QtDone=$QtPrefix/.varnell-complete
QtLog=$QtCache/build.log
QtTimes=$QtCache/times.txt

# Runs one stage of the Qt build at the lowest priority, its output in the log, its time in
# times.txt.
qt_stage() {
  local Name=$1 Start End
  shift
  Start=$(date +%s)
  echo "--- $(date '+%F %T') $Name" >>"$QtLog"
  if ! nice -n 19 ionice -c3 "$@" >>"$QtLog" 2>&1; then
    echo "Qt build failed in '$Name'; the log is $QtLog" >&2
    tail -n 30 "$QtLog" >&2
    exit 1
  fi
  End=$(date +%s)
  echo "$Name: $((End - Start)) s" >>"$QtTimes"
  echo "    $Name: $((End - Start)) s"
}

# apt-get source needs a deb-src entry for the release that the deb entries name.
enable_deb_src() {
  apt-get source --print-uris "qt6-base=$QtDebianVersion" >/dev/null 2>&1 && return 0
  local Sources=/etc/apt/sources.list.d/debian.sources
  if [ ! -f "$Sources" ]; then
    echo "no deb-src entry for qt6-base and no $Sources to derive one from" >&2
    exit 1
  fi
  sed 's/^Types: deb$/Types: deb-src/' "$Sources" | $Sudo tee /etc/apt/sources.list.d/varnell-deb-src.sources >/dev/null
  $Sudo apt-get update
}

build_qt() {
  for Module in qtcharts qtsvg; do
    if [ ! -f "$ThirdParty/$Module-everywhere-src-$QtVersion.tar.xz" ]; then
      echo "$ThirdParty/$Module-everywhere-src-$QtVersion.tar.xz is missing (set VARNELL_THIRD_PARTY)" >&2
      exit 1
    fi
  done
  $Sudo mkdir -p "$QtCache"
  [ -w "$QtCache" ] || $Sudo chown "$(id -u):$(id -g)" "$QtCache"
  printf '%s' "$QtToolchain" >"$QtCache/mingw-w64.toolchain.cmake"
  printf '%s\n' "${QtOptions[@]}" >"$QtCache/options.txt"
  # A build that stopped half-way goes on where it was (ninja); its stages' times stay listed.
  echo "--- run of $(date '+%F %T')" >>"$QtTimes"
  local Started Source=$QtCache/source
  Started=$(date +%s)
  echo "Building Qt $QtVersion for Windows in $QtCache (log: $QtLog)"

  # Debian's source of the very package whose host tools are used.
  if [ ! -d "$Source/qtbase" ]; then
    enable_deb_src
    rm -rf "$Source"
    mkdir -p "$Source/download"
    (cd "$Source/download" && qt_stage "qt6-base source" apt-get source "qt6-base=$QtDebianVersion")
    mv "$Source"/download/qt6-base-*/ "$Source/qtbase"
    for Module in qtsvg qtcharts; do
      qt_stage "$Module source" tar -xJf "$ThirdParty/$Module-everywhere-src-$QtVersion.tar.xz" -C "$Source"
      mv "$Source/$Module-everywhere-src-$QtVersion" "$Source/$Module"
    done
    rm -rf "$Source/download"
  fi

  qt_stage "qtbase configure" cmake -S "$Source/qtbase" -B "$QtCache/build-qtbase" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$QtCache/mingw-w64.toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$QtPrefix" \
    "${QtOptions[@]}"
  qt_stage "qtbase build" ninja -C "$QtCache/build-qtbase" -j2
  qt_stage "qtbase install" ninja -C "$QtCache/build-qtbase" install
  for Module in qtsvg qtcharts; do
    qt_stage "$Module configure" cmake -S "$Source/$Module" -B "$QtCache/build-$Module" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$QtPrefix/lib/cmake/Qt6/qt.toolchain.cmake" \
      -DCMAKE_INSTALL_PREFIX="$QtPrefix" -DCMAKE_BUILD_TYPE=Release \
      -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF
    qt_stage "$Module build" ninja -C "$QtCache/build-$Module" -j2
    qt_stage "$Module install" ninja -C "$QtCache/build-$Module" install
  done
  echo "total: $(($(date +%s) - Started)) s" >>"$QtTimes"
  touch "$QtDone"
}

# --- The prebuilt archive, the cache and the licence texts ---------------------------------
# An archive of a finished cache folder, named by the key, made with --pack-qt; its sha256 is
# in the third-party README.md (or in a .sha256 file beside it).
QtArchive=$ThirdParty/$QtName.tar.xz
archive_sha256() {
  local Sum=""
  if [ -f "$ThirdParty/README.md" ]; then
    Sum=$(awk -v Name="$QtName.tar.xz" '$1 == Name && $2 == "sha256" { print $3; exit }' "$ThirdParty/README.md")
  fi
  if [ -z "$Sum" ] && [ -f "$QtArchive.sha256" ]; then
    Sum=$(awk 'NR == 1 { print $1 }' "$QtArchive.sha256")
  fi
  [[ $Sum =~ ^[0-9a-f]{64}$ ]] && echo "$Sum"
}

# Qt's CMake files, pkg-config files and .prl files name the cache folder that the archive was
# made in; they are made to name this one. The toolchain file that Qt installed tells which
# folder that was. (Two DLLs hold the old path too, as source file names in messages: never
# read as paths, left alone.)
mend_qt_paths() {
  local Tree=$1 Old Count Conf
  Old=$(sed -n 's|^set(__qt_initially_configured_toolchain_file "\(.*\)/mingw-w64\.toolchain\.cmake")$|\1|p' \
    "$Tree/install/lib/cmake/Qt6/qt.toolchain.cmake")
  if [ -z "$Old" ]; then
    echo "$QtArchive: its qt.toolchain.cmake names no toolchain file, so its old folder is unknown" >&2
    exit 1
  fi
  [ "$Old" != "$QtCache" ] || return 0
  Count=$(grep -rlIF -- "$Old" "$Tree" | wc -l)
  # shellcheck disable=SC2016 # perl reads both paths from its environment, quoted as text
  grep -rlIZF -- "$Old" "$Tree" | Old=$Old New=$QtCache xargs -0 -r perl -pi -e 's/\Q$ENV{Old}\E/$ENV{New}/g'
  # qmake's target_qt.conf names the host's /usr and the prefix relative to each other.
  Conf=$Tree/install/bin/target_qt.conf
  if [ -f "$Conf" ]; then
    sed -i -e "s|^HostPrefix=.*|HostPrefix=$(realpath -m --relative-to="$QtPrefix/bin" /usr)|" \
      -e "s|^HostData=.*|HostData=$(realpath -m --relative-to=/usr "$QtPrefix")|" "$Conf"
  fi
  echo "    $Count files named $Old; they now name $QtCache"
}

unpack_qt() {
  local Expected Actual Parent
  if ! Expected=$(archive_sha256); then
    echo "$QtArchive has no sha256 in $ThirdParty/README.md nor in $QtArchive.sha256; not using it" >&2
    exit 1
  fi
  Actual=$(sha256sum "$QtArchive" | cut -d' ' -f1)
  if [ "$Actual" != "$Expected" ]; then
    echo "$QtArchive: its sha256 is $Actual, not $Expected as written beside it; not using it" >&2
    exit 1
  fi
  Parent=$(dirname "$QtCache")
  $Sudo mkdir -p "$Parent"
  if [ ! -w "$Parent" ]; then
    echo "cannot write into $Parent (run as root or set VARNELL_QT_CACHE)" >&2
    exit 1
  fi
  # Unpacked beside the cache folder and moved into place whole: an interrupted unpack leaves
  # no folder that looks finished.
  QtUnpack=$(mktemp -d "$Parent/.$QtName.unpack.XXXXXX")
  trap 'rm -rf "$QtUnpack"' EXIT
  tar -xJf "$QtArchive" -C "$QtUnpack" --no-same-owner
  if [ ! -f "$QtUnpack/$QtName/install/.varnell-complete" ]; then
    echo "$QtArchive holds no $QtName/install/.varnell-complete: not an archive of a finished cache" >&2
    exit 1
  fi
  mend_qt_paths "$QtUnpack/$QtName"
  if [ -e "$QtCache" ]; then
    # A build from source that stopped half-way (a finished one would have been reused).
    rm -rf "$QtCache.unfinished"
    mv "$QtCache" "$QtCache.unfinished"
    echo "    the unfinished build in $QtCache is now $QtCache.unfinished (delete it at will)"
  fi
  mv "$QtUnpack/$QtName" "$QtCache"
  rm -rf "$QtUnpack"
  trap - EXIT
}

# The licence texts that the zip carries for Qt and the libraries built into it, taken from
# qtbase's source into the cache folder (and so into an archive packed from it). An archive
# packed without them gets them from the licence files of Debian's qt6-base source alone.
QtLicences=$QtCache/licenses
collect_qt_licences() {
  [ -f "$QtLicences/.complete" ] && return 0
  local QtBase=$QtCache/source/qtbase Fetched="" Orig Licence Library File
  if [ ! -d "$QtBase/LICENSES" ]; then
    echo "Qt's licence texts: from Debian's qt6-base $QtDebianVersion source"
    enable_deb_src
    Fetched=$(mktemp -d /tmp/varnell-qt-licences.XXXXXX)
    (cd "$Fetched" && apt-get source --download-only "qt6-base=$QtDebianVersion" >/dev/null 2>&1)
    Orig=$(find "$Fetched" -maxdepth 1 -name 'qt6-base_*.orig.tar.*' | head -n1)
    [ -n "$Orig" ] || { echo "apt-get source qt6-base=$QtDebianVersion brought no .orig archive" >&2; exit 1; }
    QtBase=$Fetched/qtbase
    mkdir "$QtBase"
    tar -xf "$Orig" -C "$QtBase" --strip-components=1 --wildcards '*/LICENSES/*' '*/src/3rdparty/*'
  fi
  rm -rf "$QtLicences.new"
  mkdir -p "$QtLicences.new"
  cp "$QtBase/LICENSES/LGPL-3.0-only.txt" "$QtLicences.new/Qt-LGPL-3.0.txt"
  cp "$QtBase/LICENSES/GPL-3.0-only.txt" "$QtLicences.new/GPL-3.0.txt"
  cp "$QtBase/LICENSES/Qt-GPL-exception-1.0.txt" "$QtLicences.new/Qt-GPL-exception-1.0.txt"
  for Licence in BSD-3-Clause MIT; do
    cp "$QtBase/LICENSES/$Licence.txt" "$QtLicences.new/Qt-third-party-$Licence.txt"
  done
  for Library in freetype harfbuzz-ng libpng pcre2 zlib double-conversion md4c; do
    find "$QtBase/src/3rdparty/$Library" -maxdepth 1 \( -iname '*licen[cs]e*' -o -iname 'COPYING*' \) |
      while read -r File; do cp "$File" "$QtLicences.new/$Library-$(basename "$File")"; done
  done
  cp "$QtBase/src/3rdparty/freetype/docs/FTL.TXT" "$QtLicences.new/freetype-FTL.TXT"
  touch "$QtLicences.new/.complete"
  rm -rf "$QtLicences"
  mv "$QtLicences.new" "$QtLicences"
  [ -z "$Fetched" ] || rm -rf "$Fetched"
}

# The archive form: the installed Qt, its licence texts, the options and toolchain it was
# built with and its build times; not the source, the build folders or the log.
pack_qt() {
  local Into=${PackInto:-$(dirname "$QtCache")} Archive Sum
  if [ ! -f "$QtDone" ]; then
    echo "no finished Qt in $QtCache to pack (run the script without --pack-qt first)" >&2
    exit 1
  fi
  collect_qt_licences
  Archive=$Into/$QtName.tar.xz
  if [ -e "$Archive" ]; then
    echo "$Archive exists; not overwriting it" >&2
    exit 1
  fi
  mkdir -p "$Into"
  echo "Packing $QtCache into $Archive"
  tar -C "$(dirname "$QtCache")" --sort=name --owner=0 --group=0 --numeric-owner -cJf "$Archive.part" \
    "$QtName/install" "$QtName/licenses" "$QtName/mingw-w64.toolchain.cmake" "$QtName/options.txt" \
    "$QtName/times.txt"
  mv "$Archive.part" "$Archive"
  Sum=$(sha256sum "$Archive" | cut -d' ' -f1)
  printf '%s  %s\n' "$Sum" "$QtName.tar.xz" >"$Archive.sha256"
  echo "$Archive: $(du -h "$Archive" | cut -f1); its line for the third-party README.md:"
  echo "    $QtName.tar.xz  sha256 $Sum"
}

if [ "$PackQt" -eq 1 ]; then
  pack_qt
  exit 0
fi
if [ -f "$QtDone" ]; then
  echo "Qt $QtVersion for Windows: reused cache $QtCache"
  QtHow="Qt reused"
elif [ -f "$QtArchive" ]; then
  unpack_qt
  echo "Qt $QtVersion for Windows: unpacked archive $QtArchive (sha256 checked) into $QtCache"
  QtHow="Qt unpacked"
else
  if [ -d "$ThirdParty" ]; then
    Others=$(find "$ThirdParty" -maxdepth 1 -name 'qt-*-mingw-w64-*.tar.xz' -printf '%f ' || true)
    Others=${Others% }
    Reason="no $QtName.tar.xz in $ThirdParty (it holds: ${Others:-no prebuilt Qt}; another key means that Debian's Qt, mingw or the options changed)"
  else
    Reason="no folder $ThirdParty for $QtName.tar.xz (set VARNELL_THIRD_PARTY)"
  fi
  if [ "$NoQtBuild" -eq 1 ]; then
    echo "WARNING: skipped the Windows window (varnell.exe, varnell-cli.exe and varnell-drives.exe" \
      "against Qt, the forms and plot tests under wine, the window's runs, the zip): no Qt for" \
      "mingw-w64 with key $QtKey: $Reason; building it takes 40-100 minutes (README, Windows)"
    exit 0
  fi
  echo "Qt $QtVersion for Windows: no prebuilt archive for key $QtKey: $Reason"
  echo "Qt $QtVersion for Windows: building from source"
  build_qt
  QtHow="Qt built"
fi
collect_qt_licences
phase_done "$QtHow"
[ "$QtOnly" -eq 1 ] && exit 0

# --- The programs --------------------------------------------------------------------------
install_missing ccache wine wine64 librsvg2-bin icoutils qt6-translations-l10n xvfb xdotool imagemagick \
  fonts-nanum zip unzip fuse3 libfuse3-dev
Build=${VARNELL_WIN_BUILD:-build-windows-gui}
Version=$(sed -n 's/^project(Varnell VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# ccache keeps the objects between runs (CI's included): a cold build of the programs and tests
# takes over half an hour on a loaded machine.
Launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Paths under the checkout are hashed relative to it, so that a clone in another folder (CI's)
# finds the objects of this one.
export CCACHE_BASEDIR="$Root"
# A build folder configured against another Qt (another key or cache folder) would keep it:
# CMake reads the toolchain file only on the first configure.
if [ -f "$Build/CMakeCache.txt" ] && ! grep -qxF "Qt6_DIR:PATH=$QtPrefix/lib/cmake/Qt6" "$Build/CMakeCache.txt"; then
  echo "$Build was configured against another Qt: configuring it afresh"
  rm -rf "$Build/CMakeCache.txt" "$Build/CMakeFiles"
fi
# Qt's toolchain file loads the project's own, without its static runtime: the programs and the
# Qt DLLs share one C++ runtime (the mingw runtime DLLs ship beside them).
cmake -S . -B "$Build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$QtPrefix/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$Root/cmake/mingw-w64.cmake" -DCMAKE_EXE_LINKER_FLAGS="" \
  -DCMAKE_BUILD_TYPE=Release -DVARNELL_GUI=ON "${Launcher[@]}"
cmake --build "$Build" -j2 --target varnell varnell-cli varnell-drives forms_tests plot_tests
phase_done "programs built"

# Where the DLLs that the programs load are found: Qt's, then the mingw runtime's.
MingwDirs=("$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")"
  "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")")
DllDirs=("$QtPrefix/bin" "${MingwDirs[@]}")
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
Scratch=""
Mounts=()
cleanup() {
  local Mount
  if [ -n "${XvfbPid:-}" ]; then kill "$XvfbPid" 2>/dev/null || true; fi
  WINEPREFIX=$Root/$Build/wine wineserver -k 2>/dev/null || true
  if [ -n "${ProofPrefix:-}" ]; then WINEPREFIX=$ProofPrefix wineserver -k 2>/dev/null || true; fi
  if [ -n "${SimPid:-}" ]; then
    kill "$SimPid" 2>/dev/null || true
    wait "$SimPid" 2>/dev/null || true
  fi
  for Mount in "${Mounts[@]}"; do
    if mountpoint -q "$Mount"; then umount "$Mount" || umount -l "$Mount" || true; fi
  done
  [ -n "$Scratch" ] && rm -rf "$Scratch"
  return 0
}
trap cleanup EXIT
# Interrupted or stopped, it still unmounts its drives and ends its wine and X servers.
trap 'exit 130' INT
trap 'exit 143' TERM
Scratch=$(mktemp -d /tmp/varnell-wine-gui.XXXXXX)

# A prefix of its own with one server for all its programs (see scripts/windows.sh), and a
# Korean font in its Fonts folder: wine has none.
start_prefix() {
  export WINEPREFIX=$1
  mkdir -p "$WINEPREFIX"
  wineserver -k 2>/dev/null || true
  wineserver -p >/dev/null 2>&1 </dev/null
  timeout 180 wineboot -i >/dev/null 2>&1 </dev/null
  cp /usr/share/fonts/truetype/nanum/NanumGothic.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
}
start_prefix "$Root/$Build/wine"
close_program() {
  wineserver -k 2>/dev/null || true
  wineserver -p >/dev/null 2>&1 </dev/null
}
WinePath=""
for Dir in "${DllDirs[@]}"; do WinePath+="$(windows_path "$Dir");"; done
QT_PLUGIN_PATH=$(windows_path "$QtPrefix/plugins")
export WINEPATH=$WinePath QT_PLUGIN_PATH

echo "--- forms and plot tests under wine (offscreen)"
# A second try for a program that failed, as scripts/windows.sh gives its tests: on a loaded
# machine wine's threads can miss a turn that a test of the event loop counts on.
run_wine_tests() {
  QT_QPA_PLATFORM=offscreen timeout 900 wine "$Build/tests/$1.exe" --gtest_brief=1 </dev/null
}
for Tests in forms_tests plot_tests; do
  if ! run_wine_tests "$Tests"; then
    echo "--- $Tests failed under wine; once more"
    run_wine_tests "$Tests"
  fi
done
phase_done "forms and plot tests"

# --- The window under Xvfb -----------------------------------------------------------------
# Drives for the window: a 512 MiB tmpfs as T: and, for pause and cancel, the simulated flash
# drive as S: (256 MiB, 64 MiB of fast cache, then 12 MiB/s: slow enough to catch a pass).
# The tmpfs fills at about 2 GiB/s under wine: smaller, its pass would be over and its files
# gone between two looks at it.
mkdir -p "$Scratch/tmpfs" "$Scratch/sim" "$Build/screenshots"
mount -t tmpfs -o size=512m tmpfs "$Scratch/tmpfs"
Mounts+=("$Scratch/tmpfs")
LinuxBuild=$Build-linux
cmake -S . -B "$LinuxBuild" -G Ninja -DVARNELL_GUI=OFF -DVARNELL_TESTS=ON "${Launcher[@]}" >/dev/null
cmake --build "$LinuxBuild" -j2 --target varnell-simdrive varnell-cli
start_simdrive() {
  "$LinuxBuild/tests/simdrive/varnell-simdrive" "$Scratch/sim" --capacity 256M --cache 64M \
    --cache-speed 200 --speed 12 2>/dev/null &
  SimPid=$!
  local Tries=0
  until mountpoint -q "$Scratch/sim"; do
    sleep 0.2
    Tries=$((Tries + 1))
    [ "$Tries" -lt 100 ] || { echo "the simulated drive did not mount" >&2; exit 1; }
  done
}
stop_simdrive() {
  kill "$SimPid"
  wait "$SimPid" 2>/dev/null || true
  SimPid=""
}
ln -sfn "$Scratch/tmpfs" "$WINEPREFIX/dosdevices/t:"
ln -sfn "$Scratch/sim" "$WINEPREFIX/dosdevices/s:"
# Wine's mount manager reads the drive letters when it starts: without a restart the window
# lists only C: and Z:, and typing "t" leaves C: chosen.
close_program

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$Scratch/display" 2>/dev/null &
XvfbPid=$!
for _ in $(seq 50); do [ -s "$Scratch/display" ] && break; sleep 0.2; done
DISPLAY=":$(cat "$Scratch/display")"
export DISPLAY

shot() { import -window root "$Build/screenshots/$1.png"; }
fail() {
  shot "failed"
  echo "$1 (screen: $Build/screenshots/failed.png)" >&2
  exit 1
}
# The id of the first window whose name matches $1, waiting up to 60 s.
wait_window() {
  local Id
  for _ in $(seq 120); do
    Id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) && [ -n "$Id" ] && {
      echo "$Id"
      return 0
    }
    sleep 0.5
  done
  return 1
}
# Clicks a point of a window given in the coordinates of its client area (Width x Height):
# wine may draw the frame inside the X window, so the frame's size is taken off.
click() {
  local Window=$1 Width=$2 Height=$3 X=$4 Y=$5 Geometry OuterW OuterH Border
  Geometry=$(xdotool getwindowgeometry --shell "$Window")
  OuterW=$(sed -n 's/^WIDTH=//p' <<<"$Geometry")
  OuterH=$(sed -n 's/^HEIGHT=//p' <<<"$Geometry")
  Border=$(((OuterW - Width) / 2))
  [ "$Border" -ge 0 ] || Border=0
  xdotool mousemove --window "$Window" $((X + Border)) $((Y + OuterH - Height - Border)) click 1
}
bytes_on() { du -sb "$1" | cut -f1; }
# Waits up to $2 seconds until the test has written at least $3 bytes to folder $1.
wait_written() {
  local Deadline=$((SECONDS + $2))
  until [ "$(bytes_on "$1")" -ge "$3" ]; do
    [ "$SECONDS" -lt "$Deadline" ] || return 1
    sleep 0.05
  done
}
wait_empty() {
  local Deadline=$((SECONDS + $2))
  until [ -z "$(ls -A "$1")" ]; do
    [ "$SECONDS" -lt "$Deadline" ] || return 1
    sleep 0.5
  done
}

# Gives window $1 the keyboard, waiting up to 10 s for wine to do so.
focus() {
  timeout 10 xdotool windowactivate --sync "$1" 2>/dev/null || timeout 10 xdotool windowfocus --sync "$1" || true
}
# Chooses the log file $2 (typed into Qt's save dialog) in settings window $1 through the
# "..." beside the log box, and says yes to creating it.
pick_log() {
  local Settings=$1 Path=$2 Title="로그 저장 위치" Dialog
  click "$Settings" 470 371 441 278
  Dialog=$(wait_window "^$Title\$") || fail "no \"$Title\" dialog"
  sleep 1
  focus "$Dialog"
  xdotool type --delay 20 "$Path"
  sleep 0.5
  xdotool key Return
  # "...이 파일이 없습니다. 새로 만드시겠습니까?", with the dialog's title: its default is 예.
  sleep 1
  Dialog=$(wait_window "^$Title\$") || fail "no question before creating the log"
  focus "$Dialog"
  sleep 2  # wine draws late on a loaded machine
  shot "log-1-create"
  xdotool key Return
  for _ in $(seq 20); do
    if ! xdotool search --onlyvisible --name "^$Title\$" >/dev/null 2>&1; then
      sleep 3  # wine repaints the settings window late on a loaded machine
      return 0
    fi
    sleep 0.5
  done
  fail "the \"$Title\" dialog stayed open"
}

# Opens the window in language $1, picks drive $2 (its letter typed into the drive list) and,
# when $4 names one, the log file, screenshots the settings and the drive list, starts, and
# sets Main to the main window.
open_and_start() {
  local Language=$1 Letter=$2 Name=$3 Log=${4:-} Title Settings
  Title="설정"
  [ "$Language" = en ] && Title="Settings"
  wine "${Program:-$Build/app/varnell.exe}" --lang "$Language" </dev/null >"$Scratch/$Name.log" 2>&1 &
  disown  # ended by wineserver -k, which is no news
  Settings=$(wait_window "^$Title\$") || fail "$Name: no settings window"
  Main=$(wait_window "^Varnell ") || fail "$Name: no main window"
  sleep 2
  xdotool windowactivate --sync "$Settings" 2>/dev/null || xdotool windowfocus --sync "$Settings"
  click "$Settings" 470 371 275 24
  sleep 1
  shot "$Name-1-drives"
  xdotool key Escape
  sleep 0.5
  xdotool type "$Letter"
  sleep 1
  [ -z "$Log" ] || pick_log "$Settings" "$Log"
  shot "$Name-2-settings"
  click "$Settings" 470 371 237 348
}

# The log's header and summary, whose texts must be the Linux program's byte for byte: the
# lines up to the third rule, and those from the end time to the second rule after it.
# Times, speeds and sizes differ by nature (digits masked), and so does the drive's name.
log_header_and_summary() {
  awk '{ print } /^\*+\r$/ && ++Rules == 3 { exit }' "$1"
  awk '/^종료 시간 : / { On = 1 } On { print } On && /^\*+\r$/ && ++Rules == 2 { exit }' "$1"
}
masked_log() {
  log_header_and_summary "$1" | sed -E 's/[0-9]+/#/g; s/^(드라이브 : ).*/\1(drive)\r/'
}
check_log() {
  local Linux=$1 Windows=$2 File Lines CrLf
  for File in "$Linux" "$Windows"; do
    Lines=$(wc -l <"$File")
    CrLf=$(grep -c $'\r$' "$File" || true)
    if [ "$Lines" -eq 0 ] || [ "$Lines" -ne "$CrLf" ] || ! iconv -f UTF-8 -t UTF-8 "$File" >/dev/null; then
      fail "$File: $Lines lines, $CrLf ending in CR LF, or not UTF-8"
    fi
  done
  grep -q '^종료 시간 : ' "$Windows" || fail "the window's log has no summary: $Windows"
  if ! diff <(masked_log "$Linux") <(masked_log "$Windows"); then
    fail "the window's log differs from the Linux fill's in its header or summary (above)"
  fi
  echo "    the window's log: $(masked_log "$Windows" | wc -l) lines of header and summary" \
    "match the Linux fill's byte for byte (digits masked)"
}

echo "--- the window under Xvfb + wine (screenshots in $Build/screenshots)"
# The same pass through the Linux varnell-cli first, on the very tmpfs, as the log's reference:
# the window's defaults (nothing left free, speeds every 0.1 %, no file cache, files deleted).
mkdir "$Scratch/logs"
"$LinuxBuild/app/varnell-cli" -q -s 0.1 --log "$Scratch/logs/linux.log" "$Scratch/tmpfs" >/dev/null
[ -z "$(ls -A "$Scratch/tmpfs")" ] || fail "the Linux fill left files on the tmpfs"
# A whole pass in Korean on the tmpfs with its log: the chart, the summary and the analysis,
# files deleted.
open_and_start ko t ko-tmpfs "Z:$Scratch/logs/window.log"
wait_written "$Scratch/tmpfs" 60 $((32 << 20)) || fail "ko-tmpfs: the fill did not start"
wait_empty "$Scratch/tmpfs" 120 || fail "ko-tmpfs: the files were not deleted after the pass"
sleep 3
shot "ko-tmpfs-3-pass-end"
close_program
check_log "$Scratch/logs/linux.log" "$Scratch/logs/window.log"

# Pause and resume in English on the simulated drive, then the whole pass.
start_simdrive
open_and_start en s en-pause
wait_written "$Scratch/sim" 60 $((96 << 20)) || fail "en-pause: the fill did not start"
click "$Main" 1043 730 933 21
sleep 2
Before=$(bytes_on "$Scratch/sim")
sleep 3
[ "$(bytes_on "$Scratch/sim")" -eq "$Before" ] || fail "en-pause: writing went on while paused"
shot "en-pause-3-paused"
click "$Main" 1043 730 933 21
wait_written "$Scratch/sim" 30 $((Before + (16 << 20))) || fail "en-pause: no writes after resuming"
wait_empty "$Scratch/sim" 120 || fail "en-pause: the files were not deleted after the pass"
sleep 3
shot "en-pause-4-pass-end"
close_program
stop_simdrive

# Cancel in English on a fresh simulated drive: the files are deleted.
start_simdrive
open_and_start en s en-cancel
wait_written "$Scratch/sim" 60 $((96 << 20)) || fail "en-cancel: the fill did not start"
click "$Main" 1043 730 933 58
wait_empty "$Scratch/sim" 60 || fail "en-cancel: the files were not deleted after cancelling"
sleep 2
shot "en-cancel-3-cancelled"
close_program
stop_simdrive
phase_done "the window's runs"

# --- The portable zip ---------------------------------------------------------------------
Package=varnell-$Version-windows-x64
Stage=$Build/zip/$Package
Zip=$Build/$Package.zip
rm -rf "$Build/zip" "$Zip"
mkdir -p "$Stage/plugins"/{platforms,styles,imageformats,iconengines} "$Stage/translations" \
  "$Stage/licenses"
cp "$Build"/app/{varnell,varnell-cli,varnell-drives}.exe "$Stage/"
# The plugins the windows load: the Windows platform, the native style, SVG and icon images
# (PNG is built into Qt's GUI library).
cp "$QtPrefix/plugins/platforms/qwindows.dll" "$Stage/plugins/platforms/"
cp "$QtPrefix/plugins/styles/qwindowsvistastyle.dll" "$Stage/plugins/styles/"
cp "$QtPrefix"/plugins/imageformats/{qsvg,qico}.dll "$Stage/plugins/imageformats/"
cp "$QtPrefix/plugins/iconengines/qsvgicon.dll" "$Stage/plugins/iconengines/"
# Every DLL that the programs and plugins import, found among Qt's and the mingw runtime's;
# the system's own (KERNEL32, USER32, ...) are left to Windows.
while :; do
  Added=0
  while read -r Dll; do
    [ -e "$Stage/$Dll" ] && continue
    for Dir in "${DllDirs[@]}"; do
      if [ -f "$Dir/$Dll" ]; then
        cp "$Dir/$Dll" "$Stage/"
        Added=1
        break
      fi
    done
  done < <(find "$Stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-objdump -p {} + |
    sed -n 's/^\s*DLL Name: //p' | sort -u)
  [ "$Added" -eq 1 ] || break
done
# Qt's own dialog texts in the two languages (Debian's .qm files serve any platform).
cp /usr/share/qt6/translations/qtbase_{ko,en}.qm "$Stage/translations/"
printf '[Paths]\r\nPrefix = .\r\nPlugins = plugins\r\nTranslations = translations\r\n' >"$Stage/qt.conf"
cp "$QtLicences"/* "$Stage/licenses/"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$Stage/licenses/mingw-gcc-runtime.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$Stage/licenses/mingw-w64-winpthreads.txt"
sed -e "s/@VERSION@/$Version/" -e "s/@QTVERSION@/$QtVersion/g" packaging/windows/README.txt | sed 's/$/\r/' >"$Stage/README.txt"
(cd "$Build/zip" && zip -qr -X "$Root/$Zip" "$Package")
echo "--- $Zip: $(du -h "$Zip" | cut -f1), $(unzip -Z1 "$Zip" | grep -vc '/$') files"

# --- The zip, unpacked into a fresh prefix without the build folder on the path ------------
unset WINEPATH QT_PLUGIN_PATH
wineserver -k 2>/dev/null || true
ProofPrefix=$Scratch/proof-prefix
start_prefix "$ProofPrefix"
unzip -q "$Zip" -d "$ProofPrefix/drive_c"
Programs="C:\\$Package"
mkdir "$Scratch/proof"
mount -t tmpfs -o size=48m tmpfs "$Scratch/proof"
Mounts+=("$Scratch/proof")
ln -sfn "$Scratch/proof" "$WINEPREFIX/dosdevices/t:"
ln -sfn "$Scratch/tmpfs" "$WINEPREFIX/dosdevices/u:"
close_program  # the mount manager learns of T: and U: at its start
echo "--- from the zip: varnell.exe --version"
Answer=$(timeout 60 wine "$Programs\\varnell.exe" --version </dev/null | tr -d '\r')
[ "$Answer" = "varnell $Version" ] || fail "varnell.exe --version answered \"$Answer\""
echo "$Answer"
echo "--- from the zip: varnell-drives.exe"
timeout 60 wine "$Programs\\varnell-drives.exe" </dev/null | tee "$Scratch/drives.txt"
grep -q '^T:' "$Scratch/drives.txt" || grep -q 'T:' "$Scratch/drives.txt" ||
  fail "varnell-drives.exe did not list T:"
echo "--- from the zip: varnell-cli.exe --plot on a 48 MiB tmpfs"
timeout 120 wine "$Programs\\varnell-cli.exe" -q -c -s 10 -l 4MiB --plot 'C:\x.png' 'T:\' </dev/null
Png=$ProofPrefix/drive_c/x.png
[ "$(head -c 8 "$Png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "varnell-cli.exe --plot wrote no PNG"
identify "$Png"
cp "$Png" "$Build/screenshots/zip-cli-plot.png"
[ -z "$(ls -A "$Scratch/proof")" ] || fail "varnell-cli.exe left files on T:"
echo "--- from the zip: the window fills U: (512 MiB) to the end of its pass"
Program="$Programs\\varnell.exe"
open_and_start ko u zip-ko
wait_written "$Scratch/tmpfs" 60 $((32 << 20)) || fail "zip-ko: the fill did not start"
wait_empty "$Scratch/tmpfs" 120 || fail "zip-ko: the files were not deleted after the pass"
sleep 3
shot "zip-ko-3-pass-end"
close_program
phase_done "the zip packed and proven"
Times=$(printf '%s, ' "${Phases[@]}")
echo "--- times: ${Times%, }; in all $SECONDS s"
echo "--- done: $Zip"
