#!/usr/bin/env bash
# Completes a staged Windows program folder so it runs on a machine with nothing installed:
# scripts/windows/stage.sh STAGE_DIR PREFIX
# Copies the Qt plugins the program loads, then every DLL that a program, library or plugin of
# the folder imports and that is not part of Windows (searched in PREFIX and the mingw runtime).
set -euo pipefail
stage=$1 prefix=$2
triplet=x86_64-w64-mingw32
gcc_dir=$(dirname "$($triplet-g++-posix -print-libgcc-file-name)")
search=("$prefix/bin" "$gcc_dir" "/usr/$triplet/lib" "/usr/$triplet/bin")

# qico reads the window icon images/tvq.ico.
for plugin in platforms/qwindows platforms/qoffscreen platforms/qminimal styles/qwindowsvistastyle \
  imageformats/qico; do
  mkdir -p "$stage/$(dirname "$plugin")"
  cp "$prefix/plugins/$plugin.dll" "$stage/$plugin.dll"
done

imports() { $triplet-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
find_dll() {
  local dir
  for dir in "${search[@]}"; do
    local hit
    hit=$(find "$dir" -maxdepth 1 -iname "$1" -print -quit 2>/dev/null)
    if [ -n "$hit" ]; then
      echo "$hit"
      return 0
    fi
  done
  return 1
}

pending=()
while IFS= read -r -d '' file; do pending+=("$file"); done \
  < <(find "$stage" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)
declare -A seen=()
while [ "${#pending[@]}" -gt 0 ]; do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  while IFS= read -r dll; do
    lower=${dll,,}
    [ -n "${seen[$lower]:-}" ] && continue
    seen[$lower]=1
    # What is not found here is ours (already staged) or a system DLL (kernel32, ole32, ...);
    # what is found is copied again, so a library rebuilt in another prefix replaces the old.
    if source=$(find_dll "$dll"); then
      cp "$source" "$stage/$dll"
      pending+=("$stage/$dll")
    elif [ -e "$stage/$dll" ]; then
      pending+=("$stage/$dll")
    fi
  done < <(imports "$file")
done
