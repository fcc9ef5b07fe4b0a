#!/usr/bin/env bash
# The source archive as the build command writes it. Unpacked, it holds exactly the files of the
# commit, each with the commit's contents and mode, in one folder named after the version. Made
# again from that unpacked tree, where there is no git, it holds the same files, found through the
# manifest; and the manifest lists exactly the files git tracks.
#
#   source-archive-test.sh          exits 77 (skipped) outside a git work tree
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
errors=0
fail() { echo "FAIL: $*" >&2; errors=$((errors + 1)); }

if ! command -v git >/dev/null || [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" != "$root" ]; then
    echo "$root is not a git work tree: nothing to compare the archive with"
    exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
version=$("$root/tools/release/version.sh" "$root")
name="Halvorn-Oriel-Vault-$version-source"

# "MODE BLOB<TAB>PATH" of every file under a folder, as git lists a commit's files; anything but
# plain files and folders is listed as such, so it never matches.
listing() {
    (
        cd "$1"
        find . ! -type f ! -type d -printf 'not a plain file\t%P\n'
        find . -type f -printf '%P\n' | LC_ALL=C sort | while IFS= read -r file; do
            [ -x "$file" ] && mode=100755 || mode=100644
            printf '%s %s\t%s\n' "$mode" "$(git hash-object --no-filters -- "$file")" "$file"
        done
    ) | LC_ALL=C sort
}

# Unpacks an archive into a new folder and checks it holds one folder of the expected name,
# which becomes $tree.
unpack() {
    local archive=$1 into=$2
    [ "$(basename "$archive")" = "$name.tar.gz" ] || fail "the archive is named $(basename "$archive"), not $name.tar.gz"
    mkdir -p "$into"
    tar -xzf "$archive" -C "$into"
    [ "$(ls -A "$into")" = "$name" ] || fail "the archive unpacks into $(ls -A "$into" | tr '\n' ' '), not into one folder $name"
    tree="$into/$name"
}

echo "== the manifest"
git -C "$root" ls-files | diff - "$root/tools/release/source-manifest.txt" \
    || fail "tools/release/source-manifest.txt differs from the files git tracks (<: git, >: the manifest); write it again with: tools/release/make-source-archive.sh --manifest > tools/release/source-manifest.txt"

echo "== made from the git work tree"
git -C "$root" ls-tree -r HEAD | sed 's/ blob / /' | LC_ALL=C sort >"$work/commit"
archive=$("$root/tools/release/make-source-archive.sh" "$work/from-git" 2>/dev/null)
echo "$(basename "$archive"): $(du -k "$archive" | cut -f1) KiB, $(tar -tzf "$archive" | grep -cv '/$') files"
unpack "$archive" "$work/git"
listing "$tree" >"$work/unpacked"
diff "$work/commit" "$work/unpacked" \
    || fail "the archive does not hold exactly the commit's files (<: the commit, >: the archive)"

echo "== made again where there is no git, from the manifest"
archive=$(env -u GIT_DIR -u GIT_WORK_TREE "$tree/tools/release/make-source-archive.sh" "$work/from-manifest")
unpack "$archive" "$work/manifest"
listing "$tree" >"$work/again"
diff "$work/commit" "$work/again" \
    || fail "the archive made from the manifest does not hold exactly the commit's files (<: the commit, >: the archive)"

[ "$errors" -eq 0 ] || { echo "$errors problems" >&2; exit 1; }
echo "the source archive holds exactly the commit's files"
