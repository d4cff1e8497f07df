#pragma once

// Bytes per second of `openssl speed [-decrypt] -evp aes-256-cbc -seconds 1 -bytes 16384`,
// the reference the cache's crypto benchmarks report their ratio to; 0 when openssl is missing.
double MeasureOpenSsl(bool decrypt);
