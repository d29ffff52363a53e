#!/usr/bin/env bash
# Makes the Windows installer of a staged folder: scripts/windows/installer.sh STAGE_DIR INSTALLER_DIR
# INSTALLER_DIR is the build's installer/ folder (CMake writes installer.nsi and the installer's
# file name there); the installer is written beside it, into the build folder. The lists of the
# files to install and to remove are made here from the staged folder, so that the uninstaller
# removes exactly what the installer put (and only empty folders).
set -euo pipefail
stage=$(realpath "$1")
dir=$(realpath "$2")
winpath() { printf '%s' "${1//\//\\}"; }

files=$dir/files.nsh unfiles=$dir/unfiles.nsh
: >"$files"
: >"$unfiles"
while IFS= read -r folder; do
  rel=${folder#"$stage"}
  rel=${rel#/}
  echo "SetOutPath \"\$INSTDIR$([ -z "$rel" ] || printf '\\%s' "$(winpath "$rel")")\"" >>"$files"
  while IFS= read -r file; do
    echo "File \"$file\"" >>"$files"
    echo "Delete \"\$INSTDIR\\$(winpath "${file#"$stage"/}")\"" >>"$unfiles"
  done < <(find "$folder" -maxdepth 1 -type f | sort)
done < <(find "$stage" -type d | sort)
# Sub-folders deepest first, each only when empty.
while IFS= read -r folder; do
  echo "RMDir \"\$INSTDIR\\$(winpath "${folder#"$stage"/}")\"" >>"$unfiles"
done < <(find "$stage" -mindepth 1 -type d | sort -r)

makensis -V2 -INPUTCHARSET UTF8 -DFILES="$files" -DUNFILES="$unfiles" \
  -DOUTFILE="$(dirname "$dir")/$(cat "$dir/name")" "$dir/installer.nsi"
