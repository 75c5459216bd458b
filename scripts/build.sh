#!/usr/bin/env bash
# Configures and builds Qarvelion into build/ (after installing what it needs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# QARVELION_WERROR=ON (as CI sets it) makes every compiler warning an error.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQARVELION_WERROR="${QARVELION_WERROR:-OFF}" >/dev/null
cmake --build build --parallel "$(nproc)"
