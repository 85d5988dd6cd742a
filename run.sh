#!/usr/bin/env bash
# Installs what is missing, builds and starts the program from its program folder.
source "$(dirname "$0")/cmake/setup.sh"
orva_install_missing
orva_build -DORVA_BUILD_TESTS=OFF -DORVA_BUILD_BENCH=OFF
cd "$ORVA_BUILD_DIR/bin"
exec ./OrvaS "$@"
