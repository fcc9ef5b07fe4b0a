#!/usr/bin/env bash
# Prints the release's version as the file VERSION at the root of the tree holds it, the one place
# it is written, and fails when that file holds anything but MAJOR.MINOR.PATCH.
#
#   version.sh [ROOT]      ROOT: the tree's root; by default the tree this script is in
set -euo pipefail

root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
version=$(sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$root/VERSION")
if ! [[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
    echo "version.sh: $root/VERSION must hold one version, MAJOR.MINOR.PATCH, and nothing else" >&2
    exit 1
fi
echo "$version"
