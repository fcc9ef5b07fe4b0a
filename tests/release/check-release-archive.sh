#!/usr/bin/env bash
# Checks a release archive as a user gets it: unpacks it and finds every file a user needs, the
# licence and notices both beside the bundle and inside it, the changelog, a README.txt for the
# system that points at the corresponding source, the version of VERSION in the archive's name,
# README.txt and the guide, and a user guide that shows every picture and follows every link
# offline. Given the hosted tests' executable, it also loads the unpacked bundle through them.
#
#   check-release-archive.sh ARCHIVE [HOSTED_TESTS]
set -euo pipefail

archive=$1 hosted_tests=${2:-}
root="$(cd "$(dirname "$0")/../.." && pwd)"
version=$("$root/tools/release/version.sh" "$root")
errors=0
fail() { echo "FAIL: $*" >&2; errors=$((errors + 1)); }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
case "$archive" in
    *-linux-x64.tar.gz)
        tar -xzf "$archive" -C "$work"
        top="$work/$(basename "$archive" .tar.gz)"
        module="Contents/x86_64-linux/Halvorn Oriel Vault.so"
        platform="Linux x64" ;;
    *-windows-x64.zip)
        (cd "$work" && unzip -q "$archive")
        top="$work"
        module="Contents/x86_64-win/Halvorn Oriel Vault.vst3"
        platform="Windows x64" ;;
    *) echo "not a release archive: $archive" >&2; exit 2 ;;
esac
bundle="$top/Halvorn Oriel Vault.vst3"
case "$(basename "$archive")" in
    Halvorn-Oriel-Vault-"$version"-*) ;;
    *) fail "the archive's name does not carry the version $version" ;;
esac

echo "== files"
for file in "Halvorn Oriel Vault.vst3/$module" \
    "Halvorn Oriel Vault.vst3/Contents/Resources/LICENSE" \
    "Halvorn Oriel Vault.vst3/Contents/Resources/THIRD-PARTY-NOTICES" \
    LICENSE THIRD-PARTY-NOTICES CHANGELOG.md README.txt user-guide.html; do
    [ -s "$top/$file" ] || fail "the archive has no $file"
done
# Nothing else at the top: a user sees exactly what README.txt lists.
extra=$(ls -A "$top" | grep -vxE 'Halvorn Oriel Vault\.vst3|LICENSE|THIRD-PARTY-NOTICES|CHANGELOG\.md|README\.txt|user-guide\.html' || true)
[ -z "$extra" ] || fail "unexpected files at the top of the archive: $extra"
cmp -s "$top/LICENSE" "$root/LICENSE" || fail "LICENSE is not the project's LICENSE"
cmp -s "$top/CHANGELOG.md" "$root/CHANGELOG.md" || fail "CHANGELOG.md is not the project's CHANGELOG.md"
for file in LICENSE THIRD-PARTY-NOTICES; do
    cmp -s "$top/$file" "$bundle/Contents/Resources/$file" || fail "the bundle's $file differs from the archive's"
done
head -n 1 "$top/THIRD-PARTY-NOTICES" | grep -q "$platform module" || fail "THIRD-PARTY-NOTICES is not the $platform module's"
if grep -n '@[A-Z]*@' "$top/README.txt"; then fail "README.txt holds unfilled placeholders"; fi
head -n 1 "$top/README.txt" | grep -qF "Halvorn Oriel Vault $version for" || fail "README.txt does not name the version $version"
grep -qF "Halvorn-Oriel-Vault-$version-source.tar.gz" "$top/README.txt" || fail "README.txt does not name the source archive"
grep -qF "version <strong>$version</strong>" "$top/user-guide.html" || fail "user-guide.html does not name the version $version"

echo "== user guide"
guide="$top/user-guide.html"
pictures=$(grep -o '!\[[^]]*\]([^)]*)' "$root/docs/user-guide.md" | sed 's/.*(\(.*\))/\1/')
[ -n "$pictures" ] || fail "the guide shows no pictures"
for picture in $pictures; do
    # The picture's bytes as the page carries them (a pattern file: pictures outgrow an argument).
    { printf 'base64,'; base64 -w0 "$root/docs/$picture"; printf '"\n'; } >"$work/picture-pattern"
    grep -qFf "$work/picture-pattern" "$guide" || fail "user-guide.html does not carry $picture"
done
shown=$(grep -o '<img [^>]*src="[^"]*"' "$guide" | grep -c 'src="data:' || true)
[ "$shown" -eq "$(echo "$pictures" | wc -l)" ] || fail "user-guide.html shows $shown pictures, the guide $(echo "$pictures" | wc -l)"
! grep -o '<img [^>]*src="[^"]*"' "$guide" | grep -v 'src="data:' | grep . || fail "user-guide.html points at pictures outside itself"
for link in $(grep -o 'href="[^"]*"' "$guide" | sed 's/href="\(.*\)"/\1/' | sort -u); do
    case "$link" in
        https://* | http://* | mailto:*) ;;
        "#"*) grep -q "id=\"${link#\#}\"" "$guide" || fail "user-guide.html links to $link, which it does not have" ;;
        *) fail "user-guide.html links to $link, which is not inside it" ;;
    esac
done

if [ -n "$hosted_tests" ]; then
    echo "== the unpacked bundle, loaded through the hosted tests"
    HOV_TEST_VST3_BUNDLE="$bundle" "$hosted_tests" --gtest_filter='HostedVst3Module.*:HostedVst3.*' \
        || fail "the hosted tests fail on the unpacked bundle"
fi

[ "$errors" -eq 0 ] || { echo "$errors problems in $archive" >&2; exit 1; }
echo "$archive: complete"
