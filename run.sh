#!/usr/bin/env bash
# Builds the program, makes its database when there is none, and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
build/bin/estatefee-setup
exec build/bin/estatefee "$@"
