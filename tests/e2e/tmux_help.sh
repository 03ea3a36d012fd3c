#!/usr/bin/env bash
# The help file stays readable in an 80-column window and in a terminal: no
# line wider than 80 columns, no tab (its width would depend on "tabstop"),
# and every parameter of the table described under its name and short name
# ("autoindent (ai)  boolean, ...", or "ada  boolean, ..." when both are one).
# Usage: tmux_help.sh [path/to/qom]  (the program is not needed)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
help="$root/docs/qom.hlp"
table="$root/params/table.cpp"
failures=0

for f in "$help" "$table"; do
    [ -r "$f" ] || { echo "cannot read $f"; exit 1; }
done

# Bytes in the C locale: for ASCII these are columns, and any other
# character only makes a line look wider, never narrower.
wide=$(LC_ALL=C awk 'length($0) > 80 { printf "%d: %d columns\n", NR, length($0) }' "$help")
if [ -n "$wide" ]; then
    echo "lines wider than 80 columns:"
    echo "$wide"
    failures=$((failures + 1))
fi

tabs=$(grep -n "$(printf '\t')" "$help" | cut -d: -f1 | tr '\n' ' ')
if [ -n "$tabs" ]; then
    echo "lines with a tab: $tabs"
    failures=$((failures + 1))
fi

rows=$(sed -n 's/^ *{P_[A-Z]*, {u"\([^"]*\)", u"\([^"]*\)",.*/\1 \2/p' "$table")
count=$(echo "$rows" | grep -c .)
if [ "$count" -lt 64 ]; then
    echo "only $count parameters found in $table: the extraction is out of date"
    failures=$((failures + 1))
fi
missing=0
while read -r name short; do
    [ -n "$name" ] || continue
    if [ "$name" = "$short" ]; then
        entry="^$name  "
    else
        entry="^$name ($short)  "
    fi
    if ! grep -q "$entry" "$help"; then
        echo "parameter $name ($short) has no entry"
        missing=$((missing + 1))
    fi
done <<<"$rows"
[ "$missing" = 0 ] || failures=$((failures + 1))

[ "$failures" = 0 ] && echo "help: $(wc -l <"$help") lines, all $count parameters described"
exit $((failures > 0))
