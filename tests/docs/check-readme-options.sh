#!/usr/bin/env bash
# The README names every option that varnell-cli, its compare and its analyze list in --help: an
# option that only --help knows is one that a reader of the README never finds.
#   check-readme-options.sh README VARNELL_CLI
Readme=$1 Cli=$2
Failed=0
for Command in "" compare analyze; do
  # shellcheck disable=SC2086
  for Option in $("$Cli" $Command --help | grep -oE -- '^ +(-[a-z], )?--[a-z][a-z-]*' |
    grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    if ! grep -qF -- "$Option" "$Readme"; then
      echo "FAIL: varnell-cli ${Command:+$Command }$Option is not in $Readme"
      Failed=1
    fi
  done
done
[ "$Failed" -eq 0 ] && echo "every option of varnell-cli's --help is in the README"
exit "$Failed"
