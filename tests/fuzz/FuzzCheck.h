#pragma once

// A property a fuzz target holds for every input. A broken one aborts, which
// libFuzzer and the corpus driver alike report as a failure of that input.

#include <cstdio>
#include <cstdlib>

namespace quillory::fuzz {

inline void check(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "fuzz property broken: %s\n", property);
    std::abort();
}

}  // namespace quillory::fuzz
