# Sourced by run.sh and test.sh: installs the Debian packages that are missing, then configures
# and builds into build/ (or $ORVA_BUILD_DIR).
set -euo pipefail
ORVA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ORVA_BUILD_DIR=${ORVA_BUILD_DIR:-$ORVA_ROOT/build}

orva_packages=(build-essential cmake qt6-base-dev libgl-dev libgtest-dev libgmock-dev
               libbenchmark-dev libswe2.0 libswe-dev swe-basic-data fonts-dejavu-core
               qt6-translations-l10n)

orva_install_missing() {
  local missing=()
  for p in "${orva_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local cmd="apt-get install -y ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $cmd
  elif command -v sudo >/dev/null 2>&1; then
    sudo apt-get update -qq
    sudo DEBIAN_FRONTEND=noninteractive $cmd
  else
    echo "Installing the missing packages needs root or sudo. As root, run:" >&2
    echo "  apt-get update && $cmd" >&2
    exit 1
  fi
}

orva_build() {
  cmake -S "$ORVA_ROOT" -B "$ORVA_BUILD_DIR" -DCMAKE_BUILD_TYPE=${ORVA_BUILD_TYPE:-RelWithDebInfo} "$@"
  cmake --build "$ORVA_BUILD_DIR" -j "${ORVA_JOBS:-$(nproc)}"
}
