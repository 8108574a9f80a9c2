#!/usr/bin/env bash
# Builds the program, installs it into the program folder, makes the database there when there is none, and starts it.
#   ./run.sh [--prefix DIR] [program arguments...]
# The program folder is DIR, else $ESTATEFEE_HOME, else ~/estatefee. The install replaces the executables and the
# help and adds the other shipped files only where they are missing; the database, backup/ and the settings file are
# never touched.
set -euo pipefail
folder="${ESTATEFEE_HOME:-$HOME/estatefee}"
case "${1:-}" in
  --prefix)
    [[ $# -ge 2 && -n "$2" ]] || { echo "run.sh: --prefix needs a folder" >&2; exit 2; }
    folder=$2
    shift 2 ;;
  --prefix=*)
    folder=${1#--prefix=}
    shift ;;
esac
[[ -n "$folder" ]] || { echo "run.sh: the program folder is empty" >&2; exit 2; }
# relative to where run.sh was called, before the cd below
folder=$(realpath -m -- "$folder")
cd "$(dirname "$0")"
# a program folder inside the build folder would go with the next clean
case "$folder/" in
  "$(pwd -P)/build/"*) echo "run.sh: $folder is inside the build folder; choose a folder of its own" >&2; exit 2 ;;
esac
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
# build/bin/ was the program folder of earlier versions: its office's files are carried over once, never moved
if [[ -f build/bin/dat/vederuv.db && ! -e "$folder/dat/vederuv.db" ]]; then
  mkdir -p "$folder"
  for f in dat backup report estatefee.ini; do
    if [[ -e "build/bin/$f" ]]; then cp -a --no-clobber "build/bin/$f" "$folder/"; fi
  done
  echo "Copied the database, backups, settings and templates of build/bin to $folder"
fi
cmake --install build --prefix "$folder" >/dev/null
echo "Program folder: $folder"
"$folder/estatefee-setup"
exec "$folder/estatefee" "$@"
