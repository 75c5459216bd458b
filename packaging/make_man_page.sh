#!/bin/sh
# Writes a program's manual page (section 1) from its own --help text, so
# that the page always describes the options of the program as built.
# Usage: make_man_page.sh PROGRAM NAME VERSION SUMMARY OUTPUT.1 [ADDENDUM]
#   SUMMARY is the NAME line's description; ADDENDUM, when given, is a
#   paragraph of roff set after the description.
# The help text's "Usage:" lines become the SYNOPSIS, the rest is the
# DESCRIPTION, set as written (roff's special characters escaped).
set -eu
program=$1 name=$2 version=$3 summary=$4 output=$5 addendum=${6:-}
help=$("$program" --help) || { echo "make_man_page: $program --help failed" >&2; exit 1; }
# Backslashes first, then minus signs, then lines that roff would read as
# requests.
escape() { sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"; }
upper=$(printf '%s' "$name" | tr '[:lower:]' '[:upper:]')
{
  printf '.TH %s 1 "" "Qarvelion %s" "Qarvelion manual"\n' "$upper" "$version"
  printf '.SH NAME\n%s \\- %s\n' "$name" "$summary"
  printf '.SH SYNOPSIS\n.nf\n'
  # The first block: "Usage: " lines and their continuations.
  printf '%s\n' "$help" | sed -n '1,/^$/p' | sed -e '/^$/d' -e 's/^Usage: //' -e 's/^       //' | escape
  printf '.fi\n.SH DESCRIPTION\n.nf\n'
  printf '%s\n' "$help" | sed '1,/^$/d' | escape
  printf '.fi\n'
  if [ -n "$addendum" ]; then printf '.PP\n%s\n' "$addendum"; fi
  printf '.SH SEE ALSO\n'
  for other in qarvelion qarvelion-cli qarvelion-grapher; do
    [ "$other" = "$name" ] || printf '.BR %s (1),\n' "$other"
  done
  printf 'and the help pages in\n.IR /usr/share/doc/qarvelion/html/index.html .\n'
  printf '.SH COPYRIGHT\nQarvelion is free software under the GNU General Public License,\n'
  printf 'version 3 or later; see\n.IR /usr/share/doc/qarvelion/copyright .\n'
} >"$output.new"
mv "$output.new" "$output"
