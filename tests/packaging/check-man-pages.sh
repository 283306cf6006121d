#!/usr/bin/env bash
# The manual pages against the programs: every option that --help lists is in the page and every
# option of the page is in --help; morvek-line's commands likewise; man renders each page without
# a warning.
#   check-man-pages.sh MONITOR MORVEK_LINE MAN_DIR SOURCE_DIR
set -euo pipefail
monitor=$1
line=$2
man_dir=$3
source=$4
failed=0
export LC_ALL=C

# The options of a --help text: the first column of the lines that begin with two blanks and "-".
help_options() {
    grep -E '^  -' | sed -E 's/^  //; s/ {2,}.*$//' | grep -oE -- '--?[A-Za-z][A-Za-z-]*' | sort -u
}
# The options a page describes: the bold terms of its OPTIONS section.
page_options() {
    sed -n '/^# OPTIONS/,/^# [A-Z]/p' "$1" | grep -E '^\*-' | grep -oE -- '\*--?[A-Za-z][A-Za-z-]*\*' | tr -d '*' |
        sort -u
}
compare() {
    local what=$1 expected=$2 documented=$3
    local missing extra
    missing=$(comm -23 <(echo "$expected") <(echo "$documented"))
    extra=$(comm -13 <(echo "$expected") <(echo "$documented"))
    if [ -n "$missing" ]; then
        echo "FAIL: $what: in --help but not in the manual page:" $missing
        failed=1
    fi
    if [ -n "$extra" ]; then
        echo "FAIL: $what: in the manual page but not in --help:" $extra
        failed=1
    fi
}

compare "morvek-tapi-monitor options" "$("$monitor" --help | help_options)" \
    "$(page_options "$source/packaging/man/morvek-tapi-monitor.1.scd")"
compare "morvek-line options" "$(printf '%s\n' -h --help | sort)" "$(page_options "$source/packaging/man/morvek-line.1.scd")"
# morvek-line's commands: the first word of each line of its usage that is indented by two blanks.
compare "morvek-line commands" "$("$line" --help | grep -E '^  [a-z]' | awk '{print $1}' | sort -u)" \
    "$(sed -n '/^# COMMANDS/,/^# [A-Z]/p' "$source/packaging/man/morvek-line.1.scd" | grep -E '^\*[a-z]' |
        sed -E 's/^\*([a-z]+)\*.*/\1/' | sort -u)"

for page in "$man_dir"/*.1; do
    warnings=$(MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
    if [ -n "$warnings" ]; then
        echo "FAIL: $(basename "$page") renders with warnings:"
        echo "$warnings"
        failed=1
    fi
done
[ $failed -eq 0 ] && echo "The manual pages list every option and command, and render without a warning"
exit $failed
