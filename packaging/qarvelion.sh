#!/bin/sh
# Starts the Qarvelion desktop program in the user's work folder.
#
# The program writes the diagram data files (*.dat) of every run into its
# working folder, and the results window's Graph menu opens the diagram
# templates (*.grf) there by bare name. So the program runs in one folder that
# holds both: $QARVELION_WORK_DIR, or ~/Qarvelion when that is not set. The
# folder is made when missing; templates missing from it are copied in from
# the application folder. A template copied in earlier is brought up to date
# when the application's changed, unless the user changed the copy: the
# checksum of every copy is kept in .templates.sha256, and a copy whose
# checksum still matches is the program's to replace. A copy from before
# that record, in the first template format, is kept as NAME.grf.old beside
# its replacement and listed in templates-updated.txt; any other file there
# (a template the user changed, say) is never replaced. A new work folder
# also receives the bundled example analysis file. An analysis file named on
# the command line (as the desktop names the one double-clicked) is opened
# on start.
set -eu

here=$(dirname "$(readlink -f "$0")")
app="$here/../lib/qarvelion"
share="$here/../share/qarvelion"

if [ ! -x "$app/qarvelion" ]; then
  echo "qarvelion: the program is missing from $app" >&2
  exit 1
fi

# Questions about the program itself need no work folder.
case ${1:-} in
  --help | -h | --version) exec "$app/qarvelion" "$@" ;;
esac

work=${QARVELION_WORK_DIR:-${HOME:?}/Qarvelion}
if [ ! -d "$work" ]; then
  mkdir -p "$work"
  if [ -f "$share/example.dor" ]; then cp "$share/example.dor" "$work/example.dor"; fi
fi

record="$work/.templates.sha256"
checksum() { sha256sum "$1" 2>/dev/null | cut -d' ' -f1; }
recorded() { [ -f "$record" ] && grep -m1 " $1\$" "$record" | cut -d' ' -f1; }
remember() {  # name, checksum
  { [ -f "$record" ] && grep -v " $1\$" "$record"; echo "$2 $1"; } >"$record.new" 2>/dev/null &&
    mv "$record.new" "$record" || true
}
for template in "$app"/templates/*.grf; do
  [ -f "$template" ] || continue
  name=${template##*/}
  target="$work/$name"
  shipped=$(checksum "$template")
  if [ ! -e "$target" ] && [ ! -L "$target" ]; then
    cp "$template" "$target" && remember "$name" "$shipped" || true
  elif [ -f "$target" ] && [ ! -L "$target" ]; then
    current=$(checksum "$target")
    [ "$current" = "$shipped" ] && continue
    if [ -n "$current" ] && [ "$current" = "$(recorded "$name")" ]; then
      cp "$template" "$target" && remember "$name" "$shipped" || true
    elif [ -z "$(recorded "$name")" ] && grep -q '^qarvelion-diagram 1$' "$target" &&
      [ ! -e "$target.old" ]; then
      if mv "$target" "$target.old" && cp "$template" "$target"; then
        remember "$name" "$shipped"
        echo "$name: updated; your earlier copy is $name.old" >>"$work/templates-updated.txt"
      fi
    fi
  fi
done

# A file named relative to the folder the command was given in keeps naming
# that file once the program runs in the work folder.
here_dir=${PWD%/}
for arg in "$@"; do
  shift
  case $arg in
    /* | -*) ;;
    *) arg="$here_dir/$arg" ;;
  esac
  set -- "$@" "$arg"
done

cd "$work"
exec "$app/qarvelion" "$@"
