#!/usr/bin/env bash
# Prints the user guide's version section for a version: what hosts list and the names of the
# archives of that version. scripts/make-docs.sh writes it into docs/user-guide.md, and
# make-archive.sh into the guide it packs, so both always name the version in VERSION.
#
#   guide-version.sh VERSION
set -euo pipefail

version=$1
cat <<TEXT
Hosts list it as **Halvorn Oriel Vault** by **HALVORN**, an effect ("Fx"), version **$version**.
Its archives are \`Halvorn-Oriel-Vault-$version-linux-x64.tar.gz\` for Linux,
\`Halvorn-Oriel-Vault-$version-windows-x64.zip\` for Windows and
\`Halvorn-Oriel-Vault-$version-source.tar.gz\`, the source both are built from.
TEXT
