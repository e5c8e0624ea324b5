#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Puts the licence's SPDX line at the top of every tracked source file that lacks one (C++, CMake,
# Python, shell, and scripts known by their shebang), after a shebang if there is one. Running it again
# changes nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z | while IFS= read -r -d '' file; do
    first=$(head -n 1 "$file")
    case "$file" in
        *.cpp | *.h) line='// SPDX-License-Identifier: MIT' ;;
        *.py | *.sh | *.cmake | CMakeLists.txt | */CMakeLists.txt) line='# SPDX-License-Identifier: MIT' ;;
        *) [[ $first =~ ^#!.*(sh|python) ]] || continue; line='# SPDX-License-Identifier: MIT' ;;
    esac
    head -n 2 "$file" | grep -q 'SPDX-License-Identifier:' && continue
    if [[ $first == '#!'* ]]; then sed -i "1a $line" "$file"; else sed -i "1i $line" "$file"; fi
done
