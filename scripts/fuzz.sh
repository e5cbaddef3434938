#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
# SPDX-License-Identifier: GPL-2.0-or-later
#
# Builds the libFuzzer target with clang into build-fuzz and runs it for the given number of
# seconds (default 600), starting from the real cupsd.conf files of the tests.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
"$top/scripts/setup.sh" clang libclang-rt-14-dev

cmake -S "$top" -B "$top/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_FUZZERS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$top/build-fuzz" --target confignode-fuzzer -j"$(nproc)"

corpus="$top/build-fuzz/fuzz-corpus"
mkdir -p "$corpus"
cp -n "$top"/autotests/corpus/*.conf "$corpus/" 2>/dev/null || true
cd "$top/build-fuzz"
./bin/confignode-fuzzer -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$corpus"
