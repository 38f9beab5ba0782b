#pragma once
// Runs of one 32-bit value: the rows of solid fills on 32-bit pixels.
#include <cstddef>
#include <cstdint>

// p[0..count) := value.
void RKSysFillWords(uint32_t* p, size_t count, uint32_t value);
// rows runs of count words, the first at first and each next one rowStep
// bytes on (rowStep may be negative).
void RKSysFillWordRows(uint8_t* first, ptrdiff_t rowStep, int32_t rows, size_t count, uint32_t value);
// The same by one store a word, the form every other one must equal.
void RKSysFillWordsPlain(uint32_t* p, size_t count, uint32_t value);
