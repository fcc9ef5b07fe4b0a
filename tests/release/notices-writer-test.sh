#!/usr/bin/env bash
# The notices writer on two small framework trees, laid out as JUCE 7 and JUCE 8 lay out theirs:
# module headers whose stand-in notices carry each version's licence statements, juce_core's
# version header, and the VST3 SDK with its version and licence files (under
# juce_audio_processors in JUCE 7, juce_audio_processors_headless in JUCE 8), found as the build
# finds it. Then the notices the build wrote, against the framework version CMake found.
#
#   notices-writer-test.sh CMAKE SOURCE_DIR BUILT_NOTICES FRAMEWORK_VERSION
set -euo pipefail
cmake=$1 root=$2 built_notices=$3 built_version=$4
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
wrong() { echo "WRONG: $*" >&2; failures=$((failures + 1)); }

# Licence statements as the modules' headers word them.
declare -A statements=(
    [agpl]="You may also use this code under the terms of the AGPLv3:
   https://www.gnu.org/licenses/agpl-3.0.en.html"
    [gpl]="Or: You may also use this code under the terms of the GPL v3 (see
   www.gnu.org/licenses)."
    [isc]="The code included in this file is provided under the terms of the ISC license
   http://www.isc.org/downloads/software-support-policy/isc-license."
    [none]="Licence terms: ask the vendor."
)
# And as the VST3 SDK's licence files word them.
declare -A sdk_statements=(
    [dual]="This Software Development Kit is licensed under the terms of the Steinberg VST3 License,
or alternatively under the terms of the General Public License (GPL) Version 3."
    [mit]="MIT License (stand-in)

Permission is hereby granted, free of charge, to any person obtaining a copy of this software."
    [bsd]="// Redistribution and use in source and binary forms, with or without modification,
// are permitted provided that the conditions below are met (stand-in).
//   * Neither the name of the copyright holder nor the names of its contributors may be used."
    [none]="All rights reserved."
)

# module TREE NAME STATEMENT DEPENDENCIES: a module folder with its header.
module() {
    mkdir -p "$1/modules/$2"
    cat >"$1/modules/$2/$2.h" <<EOF
/*
  ==============================================================================

   Stand-in for a header of the framework's modules, for the notices tests.

   ${statements[$3]}

  ==============================================================================
*/

/*******************************************************************************
 BEGIN_JUCE_MODULE_DECLARATION

  ID:                 $2
  dependencies:       $4

 END_JUCE_MODULE_DECLARATION
*******************************************************************************/
EOF
}

# framework TREE VERSION SDK_MODULE SDK_VERSION SDK_STATEMENT BASE_STATEMENT: juce_core's version
# header and the VST3 SDK, in the folder of module SDK_MODULE.
framework() {
    local major minor build sdk="$1/modules/$3/format_types/VST3_SDK"
    IFS=. read -r major minor build <<<"$2"
    mkdir -p "$1/modules/juce_core/system" "$sdk/pluginterfaces/vst" "$sdk/base"
    printf '#pragma once\n\n#define JUCE_MAJOR_VERSION      %s\n#define JUCE_MINOR_VERSION      %s\n#define JUCE_BUILDNUMBER        %s\n' \
        "$major" "$minor" "$build" >"$1/modules/juce_core/system/juce_StandardHeader.h"
    printf '#ifndef kVstVersionString\n#define kVstVersionString\t"%s"\t///< SDK version\n#endif\n' "$4" \
        >"$sdk/pluginterfaces/vst/vsttypes.h"
    echo "${sdk_statements[$5]}" >"$sdk/LICENSE.txt"
    echo "${sdk_statements[$6]}" >"$sdk/base/LICENSE.txt"
}

# JUCE 7.0.5: juce_core, juce_events and juce_audio_basics under ISC, the rest under the GPL v3;
# juce_audio_devices (ISC) is not compiled into the plug-in. Dependencies written both ways the
# framework writes them, with commas and without.
juce7="$work/juce7"
framework "$juce7" 7.0.5 juce_audio_processors "VST 3.7.2" dual bsd
module "$juce7" juce_core isc ""
module "$juce7" juce_events isc juce_core
module "$juce7" juce_audio_basics isc juce_core
module "$juce7" juce_audio_devices isc "juce_audio_basics, juce_events"
module "$juce7" juce_audio_formats gpl juce_audio_basics
module "$juce7" juce_graphics gpl juce_events
module "$juce7" juce_data_structures gpl juce_events
module "$juce7" juce_gui_basics gpl "juce_graphics juce_data_structures"
module "$juce7" juce_gui_extra gpl juce_gui_basics
module "$juce7" juce_audio_processors gpl "juce_gui_extra, juce_audio_basics"
module "$juce7" juce_audio_plugin_client gpl juce_audio_processors

# JUCE 8.0.12: every module under the AGPLv3, the SDK moved into juce_audio_processors_headless.
juce8="$work/juce8"
framework "$juce8" 8.0.12 juce_audio_processors_headless "VST 3.8.0" mit mit
for entry in juce_core: juce_events:juce_core juce_audio_basics:juce_core \
    juce_audio_formats:juce_audio_basics juce_graphics:juce_events juce_data_structures:juce_events \
    "juce_gui_basics:juce_graphics juce_data_structures" juce_gui_extra:juce_gui_basics \
    "juce_audio_processors_headless:juce_audio_basics juce_events" \
    "juce_audio_processors:juce_audio_processors_headless juce_gui_extra" \
    juce_audio_plugin_client:juce_audio_processors; do
    module "$juce8" "${entry%%:*}" agpl "${entry#*:}"
done

# Writes the notices for the tree $1 into $2 as the build does: the SDK found by the build's own
# lookup, the module any ELF file (its shared libraries are listed, not checked here).
write_notices() {
    local sdk
    sdk=$("$cmake" -D JUCE_MODULES_DIR="$1/modules" -P "$root/cmake/FrameworkLayout.cmake") || return 1
    bash "$root/tools/release/write-notices.sh" linux "$2" 0.1.0 "$root" "$1/modules" "$sdk" /bin/true
}

# expect NOTICES WHAT CHECK...: each check a whole line the notices hold ("=LINE"), or a text
# nowhere in them ("!TEXT").
expect() {
    local notices=$1 what=$2 check
    shift 2
    for check in "$@"; do
        case "$check" in
            =*) grep -qxF -- "${check#=}" "$notices" || wrong "$what: no line \"${check#=}\"" ;;
            !*) ! grep -qF -- "${check#!}" "$notices" || wrong "$what: \"${check#!}\" is in the notices" ;;
        esac
    done
}

# once NOTICES WHAT STATEMENT...: each licence statement given exactly once, as the modules under
# one licence all word their notice alike.
once() {
    local notices=$1 what=$2 statement count
    shift 2
    for statement in "$@"; do
        count=$(grep -c -- "$statement" "$notices" || true)
        [ "$count" -eq 1 ] || wrong "$what: \"$statement\" is given $count times, not once"
    done
}

echo "== JUCE 7.0.5 layout"
if write_notices "$juce7" "$work/notices7"; then
    expect "$work/notices7" "JUCE 7.0.5" \
        "=  JUCE framework                      JUCE 7.0.5" \
        "=Version: JUCE 7.0.5" \
        "=Licence: GPL-3.0 (this project's choice among the framework's licences); juce_core, juce_events and" \
        "=         juce_audio_basics under ISC" \
        "=The notice of the GPL-3.0 modules (the GNU General Public License version 3 is the text in" \
        "=The notice of the ISC modules:" \
        "=  VST3 SDK (inside the framework)     VST 3.7.2" \
        "=Licence: GPL-3.0 (chosen from the SDK's dual licence); its base library under BSD-3-Clause" \
        "!juce_audio_devices" "!AGPL" "!Licence: MIT"
    once "$work/notices7" "JUCE 7.0.5" "terms of the GPL v3" "terms of the ISC license"
else
    wrong "JUCE 7.0.5: no notices written"
fi

echo "== JUCE 8.0.12 layout"
if write_notices "$juce8" "$work/notices8"; then
    expect "$work/notices8" "JUCE 8.0.12" \
        "=  JUCE framework                      JUCE 8.0.12" \
        "=Version: JUCE 8.0.12" \
        "=Licence: AGPL-3.0 (this project's choice among the framework's licences)" \
        "=   You may also use this code under the terms of the AGPLv3:" \
        "=  VST3 SDK (inside the framework)     VST 3.8.0" \
        "=Licence: MIT" \
        "=Permission is hereby granted, free of charge, to any person obtaining a copy of this software." \
        "!under ISC" "!ISC license" "!Licence: GPL-3.0" "!The notice of the GPL-3.0" "!GPL v3" \
        "!as Debian packages it" "!Debian source package"
    once "$work/notices8" "JUCE 8.0.12" "terms of the AGPLv3"
else
    wrong "JUCE 8.0.12: no notices written"
fi

# Trees the writer must refuse, each the JUCE 8 tree with one fault; no notices may be left.
# what the case shows | the fault
faults=(
    "a compiled-in module's header grants no licence the notices know|module \$tree juce_graphics none juce_events"
    "a module a compiled-in module depends on is missing|rm -r \$tree/modules/juce_events"
    "the SDK is in neither layout's folder|rm -r \$tree/modules/juce_audio_processors_headless/format_types"
    "the SDK's licence file grants no licence the notices know|echo '${sdk_statements[none]}' >\$tree/modules/juce_audio_processors_headless/format_types/VST3_SDK/LICENSE.txt"
    "juce_core's version header has no build number|sed -i /JUCE_BUILDNUMBER/d \$tree/modules/juce_core/system/juce_StandardHeader.h"
)
echo "== faults"
for entry in "${faults[@]}"; do
    IFS='|' read -r what fault <<<"$entry"
    tree="$work/fault"
    rm -rf "$tree" "$work/notices"
    cp -r "$juce8" "$tree"
    eval "$fault"
    if write_notices "$tree" "$work/notices" >"$work/out" 2>&1; then
        wrong "$what: the writer wrote notices"
    elif [ -e "$work/notices" ]; then
        wrong "$what: the writer failed but left notices"
    else
        echo "ok: $what ($(grep -m1 -E 'write-notices:|No VST3 SDK' "$work/out" | sed 's/^ *//'))"
    fi
done

echo "== the notices of this build"
grep -qxE "Version: JUCE ${built_version//./\\.}(,.*)?" "$built_notices" \
    || wrong "the build's notices do not name JUCE $built_version, the version CMake found"

[ "$failures" -eq 0 ]
