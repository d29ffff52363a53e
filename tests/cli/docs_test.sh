#!/usr/bin/env bash
# tabulon-convert(1) and the bash completion: written from the same option definitions as
# --help, so that every option --help lists is in both; the page renders without a warning, the
# completion completes commands, options and named values, and `cmake --install` carries both.
# Arguments: the program, the manual page, the completion script, the build folder.
set -u
tool=$1 page=$2 completion=$3 build=$4
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

warnings=$(groff -k -man -Tutf8 -ww -Wbreak -z "$page" 2>&1) || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
man -l "$page" > "$work/page.txt" 2> /dev/null || fail "man cannot show the page"

# shellcheck source=/dev/null
source "$completion"
complete_words() {  # the completions of the last word of "tabulon-convert WORDS..."
    COMP_WORDS=(tabulon-convert "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _tabulon_convert
    echo "${COMPREPLY[*]}"
}

for command in xlsx2csv csv2xlsx xls2xlsx; do
    grep -q "^COMMAND $command" "$work/page.txt" || fail "no section for $command"
    section=$(sed -n "/^COMMAND $command/,/^[A-Z]/p" "$work/page.txt")
    options=$("$tool" "$command" --help | grep -oE '^  (-[A-Za-z],)?--[a-z-]+' | sed 's/.*--/--/')
    [ -n "$options" ] || fail "no options in $command --help"
    offered=" $(complete_words "$command" -) "
    for option in $options; do
        grep -qe "$option" <<< "$section" || fail "$command $option is missing from the page"
        [[ $offered == *" $option "* ]] || fail "$command $option is not completed: $offered"
    done
done

check() {  # check EXPECTED WORDS...
    local expected=$1
    shift
    local got
    got=$(complete_words "$@")
    [ "$got" = "$expected" ] || fail "tabulon-convert $* completes to '$got', not '$expected'"
}
check "xlsx2csv xls2xlsx" x
check "csv2xlsx" help c
check "semicolon space" csv2xlsx --delimiter s
check "--delimiter" csv2xlsx in out --del
check "utf-8 utf-8-sig" xlsx2csv in out --encoding utf
check "" xls2xlsx in out --office-timeout ""
check "--list-sheets" xlsx2csv --list

cmake --install "$build" --prefix "$work/prefix" > /dev/null || fail "cmake --install failed"
zcat "$work/prefix/share/man/man1/tabulon-convert.1.gz" | cmp -s "$page" - || fail "page not installed"
cmp -s "$completion" "$work/prefix/share/bash-completion/completions/tabulon-convert" ||
    fail "completion not installed"
echo ok
