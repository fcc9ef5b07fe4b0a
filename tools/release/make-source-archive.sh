#!/usr/bin/env bash
# Writes the source archive that goes beside the binary archives, their corresponding source:
# OUT_DIR/Halvorn-Oriel-Vault-<version>-source.tar.gz, every file of the project in a folder of
# the archive's name.
#
#   make-source-archive.sh OUT_DIR     prints the archive's path
#   make-source-archive.sh --manifest  prints the files git tracks, one a line: the contents of
#                                      tools/release/source-manifest.txt
#
# In a git work tree the files are those of the commit checked out (git archive HEAD); changes
# not committed are left out, with a warning. In a tree without git, such as one unpacked from
# this archive, they are the files the manifest lists, which a test keeps equal to git's list.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
manifest="$root/tools/release/source-manifest.txt"

# True when the tree's root is the top of a git work tree.
in_git() {
    command -v git >/dev/null && [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ]
}

if [ "${1:-}" = --manifest ]; then
    in_git || { echo "make-source-archive: $root is not a git work tree" >&2; exit 1; }
    git -C "$root" ls-files
    exit 0
fi
[ $# -eq 1 ] || { echo "usage: $0 OUT_DIR | --manifest" >&2; exit 2; }

version=$("$here/version.sh" "$root")
name="Halvorn-Oriel-Vault-$version-source"
mkdir -p "$1"
out="$(cd "$1" && pwd)/$name.tar.gz"
rm -f "$out"

if in_git; then
    if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
        echo "make-source-archive: warning: the tree has changes that are not committed; the source archive holds the commit $(git -C "$root" rev-parse --short HEAD) without them" >&2
    fi
    if ! git -C "$root" ls-tree -r --name-only HEAD | cmp -s - <(git -C "$root" show HEAD:tools/release/source-manifest.txt 2>/dev/null); then
        echo "make-source-archive: warning: the commit's tools/release/source-manifest.txt does not list the commit's files; update it with: $0 --manifest > tools/release/source-manifest.txt" >&2
    fi
    git -C "$root" archive --format=tar.gz --prefix="$name/" -o "$out" HEAD
else
    [ -f "$manifest" ] || { echo "make-source-archive: no git work tree and no $manifest" >&2; exit 1; }
    while IFS= read -r file; do
        [ -f "$root/$file" ] || { echo "make-source-archive: the manifest lists $file, which the tree lacks" >&2; exit 1; }
    done <"$manifest"
    # The newest file's time stands for the commit's; owners and order fixed, so the same tree
    # gives the same archive.
    stamp=$(cd "$root" && tr '\n' '\0' <"$manifest" | xargs -0 stat -c %Y | sort -n | tail -1)
    tar -C "$root" --create --file - --verbatim-files-from --files-from "$manifest" --sort=name \
        --owner=0 --group=0 --numeric-owner --mtime="@$stamp" --transform "s|^|$name/|" | gzip -n >"$out"
fi
echo "$out"
