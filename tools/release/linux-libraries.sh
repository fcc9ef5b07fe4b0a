#!/usr/bin/env bash
# Lists the shared libraries the Linux module needs, one a line, each with the Debian/Ubuntu
# package that holds it: those the module names to the loader, then those the framework opens
# itself when the window first shows.
#
#   linux-libraries.sh MODULE
set -euo pipefail
module=$1

# The framework's X11 support opens these by name instead of linking them.
window_libraries=(libX11.so.6 libXext.so.6 libXcursor.so.1 libXinerama.so.1 libXrender.so.1 libXrandr.so.2)
declare -A window_packages=(
    [libX11.so.6]=libx11-6 [libXext.so.6]=libxext6 [libXcursor.so.1]=libxcursor1
    [libXinerama.so.1]=libxinerama1 [libXrender.so.1]=libxrender1 [libXrandr.so.2]=libxrandr2
)

# The package holding a library of the module's architecture on this machine (the module was
# built against it).
package_of() {
    dpkg-query -S "*/x86_64-linux-gnu/$1" 2>/dev/null | sed -n '1s/:.*//p' | grep . \
        || { echo "linux-libraries: no installed package holds $1" >&2; exit 1; }
}

needed=$(readelf -d "$module" | sed -n 's/.*(NEEDED).*Shared library: \[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "linux-libraries: $module names no shared libraries" >&2; exit 1; }
for library in $needed; do
    echo "$library ($(package_of "$library"))"
done
for library in "${window_libraries[@]}"; do
    echo "$library (${window_packages[$library]}, opened when the window shows)"
done
