#pragma once
// Compressed blocks: a u32 little-endian length L, then L bytes of an implode stream
// (binary literals, 4096-byte dictionary). A block is good only when it expands to exactly the
// size its reader expects.
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Largest stored length a block may have: the staging buffer's size (the map table's size).
constexpr uint32_t STAGING_CAPACITY = 4230000;

// 1 when all n bytes were read, else 0.
int32_t read_exact_bytes(std::FILE* file, void* buffer, size_t n);

// Reads the block at the file's position into `destination` (`size` bytes). Returns `size`, or 0
// when the block fails; a failed block leaves the file position wherever reading stopped.
// Sets `undo_available` to 0.
uint32_t read_compressed_block(std::FILE* file, void* destination, uint32_t size, int32_t& undo_available);

// Writes `size` bytes at `source` as one block. 1 on success, 0 on failure.
// Sets `undo_available` to 0.
int32_t write_compressed_block(std::FILE* file, const void* source, uint32_t size, int32_t& undo_available);
