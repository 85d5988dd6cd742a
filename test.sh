#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
source "$(dirname "$0")/cmake/setup.sh"
orva_install_missing
orva_build "$@"
cd "$ORVA_BUILD_DIR"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "${ORVA_JOBS:-$(nproc)}"
