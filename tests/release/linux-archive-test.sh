#!/usr/bin/env bash
# Makes the Linux release archive from the built bundle, as the build command does, and checks it.
#
#   linux-archive-test.sh BUNDLE OUT_DIR HOSTED_TESTS
set -euo pipefail
here="$(dirname "$0")"
archive=$("$here/../../tools/release/make-archive.sh" linux "$1" "$2")
exec "$here/check-release-archive.sh" "$archive" "$3"
