#!/usr/bin/env bash
# Prints deb-src entries, as deb822 stanzas, copied from the enabled deb entries of a Debian
# release in an apt configuration directory: same URIs, suites, components and signing keys, so
# apt-get source reaches the archive the way apt already does (through a mirror, a proxy or a
# local snapshot). Reads sources.list and sources.list.d/*.list (one-line style) and
# sources.list.d/*.sources (deb822); entries for other suites, such as other vendors'
# repositories, are left out, since they may publish no sources.
#
# Prints nothing when the release already has a deb-src entry. Fails with one line on standard
# error when the release has no deb entry to copy.
#
#   scripts/derive-deb-src.sh [APT_DIR [RELEASE]]
#
# APT_DIR is /etc/apt unless given; RELEASE (a codename such as bookworm) is this machine's.
set -euo pipefail
# Byte order for the file names, as apt reads them.
export LC_ALL=C

apt_dir="${1:-/etc/apt}"
release="${2:-$(. /etc/os-release && echo "${VERSION_CODENAME:-}")}"
if [ -z "$release" ]; then
    echo "error: cannot tell this machine's Debian release (no VERSION_CODENAME in /etc/os-release)" >&2
    exit 1
fi

# The files apt reads, in its order; it skips names with other characters or endings.
files=()
[ -f "$apt_dir/sources.list" ] && files+=("$apt_dir/sources.list")
for file in "$apt_dir"/sources.list.d/*; do
    [[ -f "$file" && "$(basename "$file")" =~ ^[A-Za-z0-9_.-]+\.(list|sources)$ ]] && files+=("$file")
done

no_source="error: no enabled deb entry for $release in $apt_dir to derive a deb-src entry from"
if [ ${#files[@]} -eq 0 ]; then
    echo "$no_source" >&2
    exit 1
fi

if ! stanzas=$(awk -v release="$release" '
    # Fields that concern binary packages only; everything else (Signed-By, Trusted,
    # Check-Valid-Until, ...) applies to the source indices too and is kept.
    BEGIN {
        binary_only["architectures"] = binary_only["languages"] = binary_only["targets"] = 1
        binary_only["arch"] = binary_only["lang"] = binary_only["target"] = 1
    }

    function is_release_suite(suite) {
        return suite == release || index(suite, release "-") == 1
    }

    # The words of the list that name suites of the release, space-separated.
    function release_suites(list,   words, n, i, kept) {
        n = split(list, words, " ")
        kept = ""
        for (i = 1; i <= n; i++)
            if (is_release_suite(words[i]))
                kept = kept (kept == "" ? "" : " ") words[i]
        return kept
    }

    function has_word(list, word,   words, n, i) {
        n = split(list, words, " ")
        for (i = 1; i <= n; i++)
            if (words[i] == word)
                return 1
        return 0
    }

    function add_stanza(text) {
        derived = derived (derived == "" ? "" : "\n") text
    }

    # A one-line option name as a deb822 field name: signed-by becomes Signed-By.
    function field_name(option,   parts, n, i, name) {
        n = split(option, parts, "-")
        name = ""
        for (i = 1; i <= n; i++)
            name = name (i > 1 ? "-" : "") toupper(substr(parts[i], 1, 1)) substr(parts[i], 2)
        return name
    }

    # deb [options] uri suite [component...]
    function one_line_entry(line,   type, options, options_end, words, n, i, option, eq, stanza) {
        sub(/#.*/, "", line)
        if (!match(line, /^[ \t]*deb(-src)?[ \t]+/))
            return
        type = substr(line, 1, RLENGTH)
        gsub(/[ \t]/, "", type)
        line = substr(line, RLENGTH + 1)
        options = ""
        if (substr(line, 1, 1) == "[") {
            options_end = index(line, "]")
            if (options_end == 0)
                return
            options = substr(line, 2, options_end - 2)
            line = substr(line, options_end + 1)
        }
        n = split(line, words, " ")
        if (n < 2 || !is_release_suite(words[2]))
            return
        if (type == "deb-src") {
            found_deb_src = 1
            return
        }
        stanza = "Types: deb-src\nURIs: " words[1] "\nSuites: " words[2] "\n"
        if (n > 2) {
            stanza = stanza "Components:"
            for (i = 3; i <= n; i++)
                stanza = stanza " " words[i]
            stanza = stanza "\n"
        }
        n = split(options, words, " ")
        for (i = 1; i <= n; i++) {
            eq = index(words[i], "=")
            option = tolower(substr(words[i], 1, eq - 1))
            # arch+=, lang-= and the like only adjust binary-package lists.
            if (eq == 0 || option ~ /[+-]$/ || option in binary_only)
                continue
            stanza = stanza field_name(option) ": " substr(words[i], eq + 1) "\n"
        }
        add_stanza(stanza)
    }

    # A deb822 stanza gathered in field_count, field_names, raw_values (the text after the colon,
    # continuation lines included, so an inline key block is copied as written) and values.
    function end_stanza(   count, i, name, types, suites, enabled, kept, stanza) {
        count = field_count
        field_count = 0
        types = suites = ""
        enabled = "yes"
        for (i = 1; i <= count; i++) {
            name = tolower(field_names[i])
            if (name == "types") types = values[i]
            else if (name == "suites") suites = values[i]
            else if (name == "enabled") enabled = tolower(values[i])
        }
        kept = release_suites(suites)
        if (enabled ~ /^[ \t]*(no|false)[ \t]*$/ || kept == "")
            return
        if (has_word(types, "deb-src"))
            found_deb_src = 1
        if (!has_word(types, "deb"))
            return
        stanza = ""
        for (i = 1; i <= count; i++) {
            name = tolower(field_names[i])
            if (name == "types")
                stanza = stanza field_names[i] ": deb-src\n"
            else if (name == "suites")
                stanza = stanza field_names[i] ": " kept "\n"
            else if (name != "enabled" && !(name in binary_only))
                stanza = stanza field_names[i] ":" raw_values[i] "\n"
        }
        add_stanza(stanza)
    }

    FNR == 1 { end_stanza(); deb822 = FILENAME ~ /\.sources$/ }

    !deb822 { one_line_entry($0); next }

    /^#/ { next }
    /^[ \t]*$/ { end_stanza(); next }
    /^[ \t]/ {
        if (field_count > 0) {
            raw_values[field_count] = raw_values[field_count] "\n" $0
            values[field_count] = values[field_count] " " $0
        }
        next
    }
    {
        colon = index($0, ":")
        if (colon == 0)
            next
        ++field_count
        field_names[field_count] = substr($0, 1, colon - 1)
        raw_values[field_count] = values[field_count] = substr($0, colon + 1)
    }

    END {
        end_stanza()
        if (found_deb_src)
            exit 0
        if (derived == "")
            exit 3
        printf "%s", derived
    }
' "${files[@]}"); then
    echo "$no_source" >&2
    exit 1
fi

[ -z "$stanzas" ] || printf '%s\n' "$stanzas"
