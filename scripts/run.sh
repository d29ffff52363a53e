#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program from its staged installation folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run build
scripts/build.sh build
exec build/Tabulon/Tabulon
