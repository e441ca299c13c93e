#pragma once

// Hot loops built twice, for AVX2 and for any x86-64, the one to run picked
// when the library loads: the loops vectorise twice as wide on machines that
// have it, and the program still runs on those that do not.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define FRAMELARK_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define FRAMELARK_VECTOR_CLONES
#endif
