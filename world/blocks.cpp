/*
 * Stores and loads compressed blocks through one shared staging buffer. Writing implodes the
 * source into the buffer, then puts out the length and the bytes; reading checks the length, fills
 * the buffer and explodes it into the caller's memory. Because the buffer is shared, two block
 * calls must not run at the same time.
 */
#include "world/blocks.h"

#include <array>
#include <memory>
#include <new>
#include <span>

#include "world/implode.h"
#include "world/world.h"

static_assert(sizeof(World::map_hexes) == STAGING_CAPACITY, "the staging buffer holds the map table");

namespace {

// Compressed bytes of every block pass through here; it belongs to the block functions alone.
std::span<uint8_t> staging_buffer()
{
    static std::array<uint8_t, STAGING_CAPACITY> buffer;
    return buffer;
}

int32_t write_exact_bytes(std::FILE* file, const void* buffer, size_t n)
{
    return std::fwrite(buffer, 1, n, file) == n ? 1 : 0;
}

}  // namespace

int32_t read_exact_bytes(std::FILE* file, void* buffer, size_t n)
{
    return std::fread(buffer, 1, n, file) == n ? 1 : 0;
}

uint32_t read_compressed_block(std::FILE* file, void* destination, uint32_t size, int32_t& undo_available)
{
    undo_available = 0;
    uint8_t word[4];
    if (!read_exact_bytes(file, word, sizeof word))
        return 0;
    const uint32_t stored =
        uint32_t(word[0]) | uint32_t(word[1]) << 8 | uint32_t(word[2]) << 16 | uint32_t(word[3]) << 24;
    // Checked before reading, so a damaged length cannot overrun the buffer.
    if (stored > STAGING_CAPACITY)
        return 0;
    const std::span<uint8_t> staged = staging_buffer().first(stored);
    if (!read_exact_bytes(file, staged.data(), stored))
        return 0;
    const explode_result r = explode_bytes(staged, {static_cast<uint8_t*>(destination), size});
    // A stream that ends early fails too, though the destination may already be partly
    // overwritten.
    return r.status == explode_status::ok && r.written == size ? size : 0;
}

int32_t write_compressed_block(std::FILE* file, const void* source, uint32_t size, int32_t& undo_available)
{
    const std::unique_ptr<implode_work> work(new (std::nothrow) implode_work);
    if (!work)
        return 0;
    undo_available = 0;
    const std::span<uint8_t> staging = staging_buffer();
    const size_t stored = implode_bytes(*work, {static_cast<const uint8_t*>(source), size}, staging);
    if (!stored)
        return 0;
    const uint8_t word[4] = {uint8_t(stored), uint8_t(stored >> 8), uint8_t(stored >> 16), uint8_t(stored >> 24)};
    // The bytes follow only if the length was written; a failure can leave a partial block in the
    // file.
    return write_exact_bytes(file, word, sizeof word) && write_exact_bytes(file, staging.data(), stored) ? 1 : 0;
}
