#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy (the special-member-functions
# check: an owner that can be copied releases its handle twice) over the
# Linux compile database, and fails on any finding.
#
#   tests/lint/clang_tidy_owners.sh <source root> <build tree>
#
# Over every project file of the database it takes about five minutes on a
# 2-core machine, too long for every test run. So it analyses only the files
# that can hold a finding: each source that declares a destructor or a copy
# assignment itself, and for each header that does, its own source or else
# the first source that includes it (clang-tidy reports a header's classes
# through a source that includes it). Headers of the Windows build only are
# not compiled here and so not checked.
#
# Exits 77, which the test counts as skipped, when clang-tidy is not installed.
set -euo pipefail
root=$1
tree=$2

if ! command -v clang-tidy >/dev/null; then
    echo "skipped: clang-tidy is not installed (Debian package clang-tidy)"
    exit 77
fi
database=$tree/compile_commands.json
[ -f "$database" ] || { echo "no compile database at $database" >&2; exit 1; }

# A destructor, or a copy assignment (a class can delete its copies and
# still lack the destructor the check then asks for).
owner='~[A-Z][A-Za-z0-9_]*[[:space:]]*\(|operator=\(const'

mapfile -t sources < <(sed -n 's/^[[:space:]]*"file": "\(.*\)",\{0,1\}$/\1/p' "$database" |
    grep "^$root/" | grep -v "^$tree/" | sort -u)

declare -A chosen=()
for source in "${sources[@]}"; do
    if grep -Eq "$owner" "$source"; then
        chosen[$source]=1
    fi
done
while IFS= read -r header; do
    stem=${header%.h}
    pick=
    for source in "${sources[@]}"; do
        case $source in "$stem.cpp" | "${stem}_posix.cpp") pick=$source && break ;; esac
    done
    if [ -z "$pick" ]; then
        for source in "${sources[@]}"; do
            if grep -Fq "#include \"${header#"$root"/}\"" "$source"; then
                pick=$source
                break
            fi
        done
    fi
    if [ -n "$pick" ]; then
        chosen[$pick]=1
    fi
done < <(grep -rlE --include='*.h' "$owner" "$root"/{core,signing,settings,log,update,ui,tools,tests,bench})

echo "clang-tidy over ${#chosen[@]} of ${#sources[@]} project sources"
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
printf '%s\n' "${!chosen[@]}" | sort |
    xargs -P 2 -n 4 clang-tidy -p "$tree" --quiet >"$output" 2>&1 || status=$?
# The per-file counts of diagnostics left out by the filters are noise.
grep -v '^[0-9]* warnings\{0,1\} generated\.$' "$output" || true
if [ "$status" -ne 0 ]; then
    echo "clang-tidy found the above (or failed); see .clang-tidy"
    exit 1
fi
echo "no finding"
