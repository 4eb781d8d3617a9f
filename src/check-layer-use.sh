#!/usr/bin/env bash
# What the include roots cannot see: an include that climbs out of its folder with "..", which the
# compiler resolves beside the file or through a root's link, and a function of a higher layer
# declared by hand, which compiles and links because the program links every library.
# Usage: check-layer-use.sh NM SOURCE_DIR layer=library... (bottom first). Prints every finding and
# fails when there is one.
set -euo pipefail
nm=$1 source_dir=$2
shift 2
layers=() libraries=()
for pair in "$@"; do
  layers+=("${pair%%=*}")
  libraries+=("${pair#*=}")
done
failures=0

# An include may name ".." only to reach a file of its own folder, as seen from the including file.
for layer in "${layers[@]}"; do
  while IFS=: read -r file _ line; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*)[">].*/\1/' <<<"$line")
    resolved=$(realpath -m --no-symlinks "$(dirname "$file")/$target")
    if [ ! -f "$resolved" ] || [[ "$resolved" != "$source_dir/$layer/"* ]]; then
      echo "${file#"$source_dir"/} includes \"$target\", which leaves $layer/"
      failures=1
    fi
  done < <(grep -rHnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]*\.\.' \
             --include='*.cpp' --include='*.h' "$source_dir/$layer" || true)
done

# Every symbol a library takes from outside must be one that no library above it defines. Weak
# definitions (inline functions, template instances) belong to every library that uses them.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for i in "${!layers[@]}"; do
  "$nm" --format=posix --defined-only "${libraries[$i]}" 2>/dev/null \
    | awk '$2 ~ /^[TDBRG]$/ { print $1 }' | sort -u >"$work/defined.$i"
  "$nm" --format=posix --undefined-only "${libraries[$i]}" 2>/dev/null \
    | awk '{ print $1 }' | sort -u >"$work/undefined.$i"
done
for i in "${!layers[@]}"; do
  for ((j = i + 1; j < ${#layers[@]}; j++)); do
    while read -r symbol; do
      echo "${layers[$i]} uses $(c++filt "$symbol") of ${layers[$j]}, a layer above it"
      failures=1
    done < <(comm -12 "$work/undefined.$i" "$work/defined.$j")
  done
done
exit $failures
