#pragma once

#include <cstdlib>

// The size a benchmark works at: the real size by default, a tiny one when
// CTest runs the benchmark as a smoke check (SARVINEL_BENCH_SMOKE set).
inline int benchSize(int realSize, int smokeSize = 50)
{
    const char *smoke = std::getenv("SARVINEL_BENCH_SMOKE");
    return (smoke && *smoke) ? smokeSize : realSize;
}
