#!/usr/bin/env bash
# The release's version is written in one place, VERSION, and every mention follows it:
# - no other file of the project names it, but the changelog, whose top entry is that version,
#   and the user guide's version section, which is what guide-version.sh writes for it;
# - a copy of the project with another version in VERSION configures a plug-in, a renderer and
#   notices of that version, and makes a release archive (its name, README.txt, guide) and a
#   source archive of that version.
#
#   version-test.sh CMAKE GENERATOR BUNDLE
set -euo pipefail

cmake=$1 generator=$2 bundle=$3
root="$(cd "$(dirname "$0")/../.." && pwd)"
release="$root/tools/release"
errors=0
fail() { echo "FAIL: $*" >&2; errors=$((errors + 1)); }

version=$("$release/version.sh" "$root")
# The version as a whole word: not part of a longer number such as 10.2.0 or 0.2.01.
mentions() { grep -nIE "(^|[^0-9.])${1//./\\.}([^0-9]|\.[^0-9]|\.?$)" "${@:2}" || true; }

# The project's files: what git tracks, or without git what the manifest lists.
if command -v git >/dev/null && [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
    files=$(git -C "$root" ls-files)
else
    files=$(cat "$release/source-manifest.txt")
fi

echo "== VERSION holds $version"
top=$(grep -m1 '^## ' "$root/CHANGELOG.md" || true)
[[ "$top" =~ ^"## [$version] - "[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] \
    || fail "CHANGELOG.md's top entry is '$top', not '## [$version] - YYYY-MM-DD'"

guide="$root/docs/user-guide.md"
section=$(sed -n '/<!-- generated:version begin/,/<!-- generated:version end/{//!p}' "$guide")
[ "$section" = "$("$release/guide-version.sh" "$version")" ] \
    || fail "the user guide's version section is not what tools/release/guide-version.sh writes for $version (scripts/make-docs.sh writes it)"

while IFS= read -r file; do
    case "$file" in
        VERSION | CHANGELOG.md) continue ;;
    esac
    [ -f "$root/$file" ] || continue
    found=$(if [ "$file" = docs/user-guide.md ]; then
                sed '/<!-- generated:version begin/,/<!-- generated:version end/d' "$root/$file" | mentions "$version" -
            else
                mentions "$version" "$root/$file"
            fi)
    [ -z "$found" ] || fail "$file names the version $version itself instead of taking it from VERSION: $found"
done <<<"$files"

echo "== a copy of the project with another version"
other=97.98.99
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
copy="$work/project"
while IFS= read -r file; do
    [ -f "$root/$file" ] || continue
    mkdir -p "$copy/$(dirname "$file")"
    cp -p "$root/$file" "$copy/$file"
done <<<"$files"
echo "$other" >"$copy/VERSION"

"$cmake" -S "$copy" -B "$copy/build" -G "$generator" -DCMAKE_BUILD_TYPE=Release -DHOV_BUILD_TESTS=OFF \
    -DHOV_BUILD_BENCHMARKS=OFF >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "the copy does not configure"; }
commands="$copy/build/compile_commands.json"
grep -q "JucePlugin_VersionString=[\\\\\"]*$other[\\\\\"]" "$commands" || fail "the plug-in is not compiled as version $other"
grep -q "HOV_VERSION=[\\\\\"]*$other[\\\\\"].*RenderOptions.cpp" "$commands" || fail "the renderer is not compiled as version $other"
grep -q "write-notices.sh.* $other " "$copy/build/build.ninja" "$copy/build/Makefile" 2>/dev/null \
    || fail "the notices are not written for version $other"
[ -z "$(mentions "$version" "$commands")" ] || fail "the copy's build still names $version"

archive=$("$copy/tools/release/make-archive.sh" linux "$bundle" "$work/out")
[ "$(basename "$archive")" = "Halvorn-Oriel-Vault-$other-linux-x64.tar.gz" ] || fail "the release archive is $(basename "$archive")"
tar -xzf "$archive" -C "$work/out"
unpacked="$work/out/Halvorn-Oriel-Vault-$other-linux-x64"
head -n 1 "$unpacked/README.txt" | grep -qF "Halvorn Oriel Vault $other for" || fail "README.txt's title does not name $other"
grep -qF "Halvorn-Oriel-Vault-$other-source.tar.gz" "$unpacked/README.txt" || fail "README.txt does not name the source archive of $other"
grep -qF "version <strong>$other</strong>" "$unpacked/user-guide.html" || fail "user-guide.html does not name $other"
for text in README.txt user-guide.html; do
    [ -z "$(mentions "$version" "$unpacked/$text")" ] || fail "$text still names $version"
done
[ -f "$unpacked/CHANGELOG.md" ] || fail "the release archive carries no CHANGELOG.md"

source=$(env -u GIT_DIR -u GIT_WORK_TREE "$copy/tools/release/make-source-archive.sh" "$work/out")
[ "$(basename "$source")" = "Halvorn-Oriel-Vault-$other-source.tar.gz" ] || fail "the source archive is $(basename "$source")"

[ "$errors" -eq 0 ] || { echo "$errors problems" >&2; exit 1; }
echo "every mention of the version follows VERSION"
