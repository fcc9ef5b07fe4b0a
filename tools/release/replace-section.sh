#!/usr/bin/env bash
# Copies a Markdown text from standard input to standard output with the lines between
# "<!-- generated:NAME begin" and "<!-- generated:NAME end" replaced by a file's contents. Fails
# when the text has no such section.
#
#   replace-section.sh NAME CONTENT_FILE < IN.md > OUT.md
set -euo pipefail

name=$1 content=$2
awk -v name="$name" -v content="$content" '
    index($0, "<!-- generated:" name " begin") { print; while ((getline line < content) > 0) print line; found = 1; skipping = 1; next }
    index($0, "<!-- generated:" name " end") { skipping = 0 }
    ! skipping { print }
    END { if (! found) { print "replace-section: no generated:" name " section" > "/dev/stderr"; exit 1 } }'
