#!/usr/bin/env bash
# The installed commands follow the conventions: each answers --version with
# the project's version and --help without a display (and without making the
# work folder), each has a manual page that man renders without a warning, and
# the bash completion of qarvelion-cli offers every command and option that
# its --help shows, and the files each option takes.
# Usage: check_commands.sh BUILD_FOLDER VERSION
set -uo pipefail
export LC_ALL=C
build=$1 version=$2
failed=0
fail() { echo "FAIL: $*"; failed=1; }
completion_lib=/usr/share/bash-completion/bash_completion
command -v man >/dev/null || { echo "SKIP: man is not installed"; exit 77; }
[ -f $completion_lib ] || { echo "SKIP: bash-completion is not installed"; exit 77; }
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR=$dest cmake --install "$build" --prefix /usr >"$dest/install.log" 2>&1 ||
  { cat "$dest/install.log"; echo "FAIL: cmake --install"; exit 1; }
usr=$dest/usr
programs=(qarvelion qarvelion-cli)
[ -x "$build/bin/qarvelion-grapher" ] && programs+=(qarvelion-grapher)

# No display, no session: what a terminal on a server or a build has.
bare() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$dest/home" "$@"; }
mkdir -p "$dest/home"
for p in "${programs[@]}"; do
  out=$(bare "$usr/bin/$p" --version 2>&1) || fail "$p --version failed: $out"
  [ "$out" = "$p $version" ] || fail "$p --version says '$out', not '$p $version'"
  out=$(bare "$usr/bin/$p" --help 2>&1) || fail "$p --help failed: $out"
  grep -q "^Usage: $p" <<<"$out" || fail "$p --help shows no usage: $(head -n 3 <<<"$out")"

  page=$usr/share/man/man1/$p.1.gz
  [ -s "$page" ] || { fail "$p has no manual page"; continue; }
  text=$(MANWIDTH=80 man --warnings -l "$page" 2>"$dest/man.err" | col -bx)
  [ ! -s "$dest/man.err" ] || fail "man $p warns: $(cat "$dest/man.err")"
  grep -qE "^ +$p +- " <<<"$text" || fail "the page of $p has no NAME line"
  grep -q -- "--version" <<<"$text" || fail "the page of $p does not mention --version"
  grep -q -- "--help" <<<"$text" || fail "the page of $p does not mention --help"
done
[ -e "$dest/home/Qarvelion" ] && fail "qarvelion --help or --version made the work folder"

# Completion: the words offered for a command line typed up to its end.
complete_line() {
  (cd "$dest/files" && bash -c '
    source '"$completion_lib"'
    source "$1"
    COMP_LINE=$2 COMP_POINT=${#2}
    read -r -a COMP_WORDS <<<"$2"
    [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _qarvelion_cli qarvelion-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$usr/share/bash-completion/completions/qarvelion-cli" "$1")
}
mkdir -p "$dest/files/out"
touch "$dest/files/"{a.dor,b.xlsx,c.csv,notes.txt}
[ -f "$usr/share/bash-completion/completions/qarvelion-cli" ] || fail "no bash completion installed"
offered=$(complete_line "qarvelion-cli ")
for word in calc batch --help --version; do
  grep -qx -- "$word" <<<"$offered" || fail "completion does not offer '$word' first"
done
# Each command's options as its usage lines show them.
usage=$("$usr/bin/qarvelion-cli" --help | sed -n '1,/^$/p')
for command in calc batch; do
  options=$(awk -v c="$command" '/^(Usage:)? *qarvelion-cli /{on = ($0 ~ "qarvelion-cli " c " ")} on' \
    <<<"$usage" | grep -o -- '--[a-z][a-z0-9-]*' | sort -u)
  [ -n "$options" ] || fail "no options found for $command in the usage"
  offered=$(complete_line "qarvelion-cli $command --")
  for option in $options; do
    grep -qx -- "$option" <<<"$offered" || fail "completion does not offer $option after $command"
  done
done
[ "$(complete_line "qarvelion-cli calc ")" = "$(printf 'a.dor\nb.xlsx\nc.csv\nout')" ] ||
  fail "calc is offered '$(complete_line "qarvelion-cli calc " | tr '\n' ' ')', not the analysis files"
[ "$(complete_line "qarvelion-cli calc a.dor --xlsx ")" = "$(printf 'b.xlsx\nout')" ] ||
  fail "--xlsx is offered '$(complete_line "qarvelion-cli calc a.dor --xlsx " | tr '\n' ' ')'"
[ "$(complete_line "qarvelion-cli batch c.csv --separator ")" = "$(printf "','\n';'\ntab")" ] ||
  fail "--separator is offered '$(complete_line "qarvelion-cli batch c.csv --separator " | tr '\n' ' ')'"

[ $failed -eq 0 ] && echo "--version, --help, manual pages and completion are in order"
exit $failed
