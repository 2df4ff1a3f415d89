#!/usr/bin/env bash
# Checks that every C and C++ file of the clone is as .clang-format lays it
# out; the generated case-folding table is left as its generator writes it.
#   FormatCheck.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 1
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h' | grep -v -x 'text/CaseFoldingTable.cpp')
clang-format --dry-run --Werror "${files[@]}" && echo "${#files[@]} files as .clang-format lays them out"
