#pragma once

#include <cstddef>

// Bytes per second of `openssl speed [-decrypt] -evp aes-256-cbc -seconds 1 -bytes BLOCK`,
// the reference the cache's crypto benchmarks report their ratio to; 0 when openssl is missing.
// The default block, 16 KiB, stays in the core's cache; a block of a whole document's size is
// transformed in place and streams through memory.
double MeasureOpenSsl(bool decrypt, std::size_t blockSize = 16384);
