#!/usr/bin/env bash
# Makes the release archive a user downloads: the VST3 bundle (its module without symbol tables),
# LICENSE, THIRD-PARTY-NOTICES, CHANGELOG.md, a README.txt for the system and the user guide as one
# HTML file. The version in the archive's name, README.txt and the guide is the one in VERSION.
#
#   make-archive.sh linux BUNDLE OUT_DIR     OUT_DIR/Halvorn-Oriel-Vault-<version>-linux-x64.tar.gz,
#                                             everything in a folder of the archive's name
#   make-archive.sh windows BUNDLE OUT_DIR   OUT_DIR/Halvorn-Oriel-Vault-<version>-windows-x64.zip,
#                                             everything at the top, as Windows unpacks into a folder
#
# Prints the archive's path. The bundle must be a finished build: the licence and the notices
# come from its Contents/Resources.
set -euo pipefail

platform=$1 bundle=$2 out_dir=$3
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
version=$("$here/version.sh" "$root")
bundle_name="Halvorn Oriel Vault.vst3"

case "$platform" in
    linux)
        name="Halvorn-Oriel-Vault-$version-linux-x64"
        archive="$name.tar.gz"
        module="Contents/x86_64-linux/Halvorn Oriel Vault.so"
        strip_tool=strip ;;
    windows)
        name="Halvorn-Oriel-Vault-$version-windows-x64"
        archive="$name.zip"
        module="Contents/x86_64-win/Halvorn Oriel Vault.vst3"
        strip_tool=x86_64-w64-mingw32-strip ;;
    *) echo "usage: $0 linux|windows BUNDLE OUT_DIR" >&2; exit 2 ;;
esac
for file in "$module" Contents/Resources/LICENSE Contents/Resources/THIRD-PARTY-NOTICES; do
    [ -f "$bundle/$file" ] || { echo "make-archive: $bundle has no $file" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
staging="$work/$name"
mkdir -p "$staging"

cp -r "$bundle" "$staging/$bundle_name"
"$strip_tool" "$staging/$bundle_name/$module"
cp "$bundle/Contents/Resources/LICENSE" "$bundle/Contents/Resources/THIRD-PARTY-NOTICES" "$staging/"
cp "$root/CHANGELOG.md" "$staging/"

# The guide names this version in its version section, whatever the copy in docs/ says.
cp -r "$root/docs" "$work/docs"
"$here/guide-version.sh" "$version" >"$work/version.md"
"$here/replace-section.sh" version "$work/version.md" <"$root/docs/user-guide.md" >"$work/docs/user-guide.md"
# Debian's own Python, which the Debian Markdown package installs into.
/usr/bin/python3 "$here/guide-to-html.py" "$work/docs/user-guide.md" "$staging/user-guide.html"

if [ "$platform" = linux ]; then
    libraries=$("$here/linux-libraries.sh" "$bundle/$module")
    packages=$(echo "$libraries" | sed 's/.*(\([^,)]*\).*/\1/' | sort -u | tr '\n' ' ' | sed 's/ $//')
    awk -v libraries="$(echo "$libraries" | sed 's/^/  /')" -v packages="$packages" -v version="$version" '
        { gsub(/@VERSION@/, version); gsub(/@PACKAGES@/, packages) }
        /^@LIBRARIES@$/ { print libraries; next }
        { print }' "$here/README-linux.txt" >"$staging/README.txt"
else
    sed "s/@VERSION@/$version/g" "$here/README-windows.txt" >"$staging/README.txt"
fi

mkdir -p "$out_dir"
out="$(cd "$out_dir" && pwd)/$archive"
rm -f "$out"
if [ "$platform" = linux ]; then
    tar -C "$work" --owner=0 --group=0 --numeric-owner -czf "$out" "$name"
else
    (cd "$staging" && zip -q -r -X "$out" .)
fi
echo "$out"
