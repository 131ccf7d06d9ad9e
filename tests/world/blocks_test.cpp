/*
 * Exercises write_compressed_block and read_compressed_block through real files, where a block is
 * a four-byte length followed by imploded bytes. The tests write or hand-build blocks, rewind the
 * file and read them back into a buffer whose size the caller must already know, since a size
 * mismatch counts as failure. The undo flag goes in by reference: it is set to 1 ahead of the
 * calls that check it and must come back 0 on success and failure alike. Damaged input is
 * assembled from length_word and block_of.
 */
#include "world/blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/codec_samples.h"
#include "world/implode.h"
#include "world/world.h"

namespace {

using codec_samples::bytes;

// Closes its handle on destruction, at which point the temporary file disappears. Keep it a local
// and do not copy it, because each copy would close the same handle.
struct temp_file {
    std::FILE* f = std::tmpfile();
    ~temp_file()
    {
        if (f)
            std::fclose(f);
    }
    void put(const bytes& b)
    {
        // An empty vector may return a null data pointer, so the empty-file case never reaches
        // fwrite.
        if (b.empty())
            return;
        // A fatal assertion in a helper leaves only that helper; the calling test carries on.
        ASSERT_EQ(std::fwrite(b.data(), 1, b.size(), f), b.size());
    }
    // Needed between writing and reading, because C requires a positioning call when an update
    // stream changes direction.
    void rewind() { std::rewind(f); }
    long position() const { return std::ftell(f); }
};

// Low byte first whatever the host's byte order: 864 (0x360) becomes 60 03 00 00.
bytes length_word(uint32_t n) { return {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)}; }

// A raw block holding `src` imploded.
bytes block_of(const bytes& src)
{
    auto work = std::make_unique<implode_work>();
    // Leaves room for data that implode makes longer; the returned count then trims the vector to
    // what was produced.
    bytes stream(src.size() * 2 + 16);
    stream.resize(implode_bytes(*work, src, stream));
    bytes b = length_word(uint32_t(stream.size()));
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

TEST(Blocks, TablesRoundTripInOrder)
{
    std::vector<bytes> tables;
    for (const uint32_t size : codec_samples::table_sizes)
        tables.push_back(codec_samples::text_bytes(size));
    tables.push_back(bytes(4230000, 0));
    tables.push_back(codec_samples::random_bytes(1520000, 3));

    temp_file file;
    int32_t undo = 1;
    for (const bytes& t : tables) {
        // Armed again for each table, otherwise a 0 left by the previous call would satisfy the
        // check.
        undo = 1;
        ASSERT_EQ(write_compressed_block(file.f, t.data(), uint32_t(t.size()), undo), 1) << t.size();
        EXPECT_EQ(undo, 0);
    }
    file.rewind();
    for (const bytes& t : tables) {
        // The filler makes bytes that the read failed to write show up in the comparison.
        bytes back(t.size(), 0xcd);
        undo = 1;
        ASSERT_EQ(read_compressed_block(file.f, back.data(), uint32_t(back.size()), undo), t.size());
        EXPECT_EQ(undo, 0);
        EXPECT_TRUE(back == t) << t.size();
    }
    bytes more(28);
    EXPECT_EQ(read_compressed_block(file.f, more.data(), 28, undo), 0u);  // end of file
}

TEST(Blocks, ExpandingToAnotherSizeFails)
{
    // Sizes on both sides of the 28 requested; 27 and 29 miss by a single byte.
    for (const size_t stored : {size_t(24), size_t(27), size_t(29), size_t(32)}) {
        temp_file file;
        file.put(block_of(codec_samples::text_bytes(stored)));
        file.rewind();
        bytes dest(28 + 8, 0x77);
        int32_t undo = 1;
        EXPECT_EQ(read_compressed_block(file.f, dest.data(), 28, undo), 0u) << stored;
        EXPECT_EQ(undo, 0);
        for (size_t i = 28; i < dest.size(); ++i)
            ASSERT_EQ(dest[i], 0x77) << "canary hit, stored " << stored;
    }
}

TEST(Blocks, BadLengthsAndCutFilesFail)
{
    const bytes good = block_of(codec_samples::text_bytes(864));
    struct file_case {
        const char* what;
        bytes content;
        // For example 2 after half a length word, 4 when the length itself is refused before any
        // data is read, and 10 when six bytes load after the word but do not decode.
        long stop;  // where the file position is left
    };
    const std::vector<file_case> cases = {
        {"empty file", {}, 0},
        {"cut length word", {0x10, 0x00}, 2},
        {"length 0", length_word(0), 4},
        {"length above the staging buffer", length_word(STAGING_CAPACITY + 1), 4},
        {"cut inside the data", bytes(good.begin(), good.end() - 1), long(good.size() - 1)},
        {"malformed data",
         [] {
             bytes b = length_word(6);
             b.insert(b.end(), {0x00, 0x04, 0x07, 0x00, 0x00, 0x00});  // a match before the start
             return b;
         }(),
         10},
    };
    for (const auto& c : cases) {
        temp_file file;
        file.put(c.content);
        file.rewind();
        bytes dest(864);
        int32_t undo = 1;
        EXPECT_EQ(read_compressed_block(file.f, dest.data(), 864, undo), 0u) << c.what;
        EXPECT_EQ(undo, 0) << c.what;
        EXPECT_EQ(file.position(), c.stop) << c.what;
    }
}

TEST(Blocks, LargestStoredLengthIsAccepted)
{
    // A block of exactly the staging capacity: a stream padded after its end code.
    const bytes table = codec_samples::random_bytes(3000000, 6);
    bytes block = block_of(table);
    // Makes sure the resize below only adds bytes; shortening the block would cut off the end
    // code.
    ASSERT_LT(block.size(), STAGING_CAPACITY + 4);
    block.resize(STAGING_CAPACITY + 4, 0);
    // The length word has to count the padding too, so the original one is overwritten.
    const bytes word = length_word(STAGING_CAPACITY);
    std::copy(word.begin(), word.end(), block.begin());
    temp_file file;
    file.put(block);
    file.rewind();
    bytes dest(table.size());
    int32_t undo = 1;
    EXPECT_EQ(read_compressed_block(file.f, dest.data(), uint32_t(dest.size()), undo), table.size());
    EXPECT_TRUE(dest == table);
}

TEST(Blocks, WritesThatCannotCompleteFail)
{
    // Random bytes of the map's size grow past the staging buffer: nothing is written.
    const bytes noise = codec_samples::random_bytes(4230000, 8);
    temp_file file;
    int32_t undo = 1;
    EXPECT_EQ(write_compressed_block(file.f, noise.data(), uint32_t(noise.size()), undo), 0);
    EXPECT_EQ(undo, 0);
    // Not even the length word may go out before the block is known to fit.
    EXPECT_EQ(file.position(), 0);

    // A stream opened for reading refuses the write.
    std::FILE* read_only = std::fopen("/dev/null", "rb");
    ASSERT_NE(read_only, nullptr);
    const bytes table(128, 1);
    undo = 1;
    EXPECT_EQ(write_compressed_block(read_only, table.data(), 128, undo), 0);
    EXPECT_EQ(undo, 0);
    std::fclose(read_only);
}

TEST(Blocks, WorldBlocksEndTheUndoAndLeaveTheSnapshotAlone)
{
    const std::unique_ptr<World> w = make_world();
    // A recognisable pattern in the snapshot, checked at the end to show that neither call touched
    // it.
    std::memset(w->undo.map_hexes, 0x3c, sizeof w->undo.map_hexes);
    const bytes map = codec_samples::map_like();
    std::memcpy(w->map_hexes, map.data(), map.size());
    temp_file file;
    w->undo_available = 1;
    ASSERT_EQ(write_compressed_block(file.f, w->map_hexes, sizeof w->map_hexes, w->undo_available), 1);
    EXPECT_EQ(w->undo_available, 0);
    // Cleared so that the final comparison can pass only on data that came from the file.
    std::memset(w->map_hexes, 0, sizeof w->map_hexes);
    file.rewind();
    w->undo_available = 1;
    ASSERT_EQ(read_compressed_block(file.f, w->map_hexes, sizeof w->map_hexes, w->undo_available), sizeof w->map_hexes);
    EXPECT_EQ(w->undo_available, 0);
    EXPECT_EQ(std::memcmp(w->map_hexes, map.data(), map.size()), 0);
    const bytes snapshot(reinterpret_cast<const uint8_t*>(w->undo.map_hexes),
                         reinterpret_cast<const uint8_t*>(w->undo.map_hexes) + sizeof w->undo.map_hexes);
    EXPECT_TRUE(snapshot == bytes(sizeof w->undo.map_hexes, 0x3c));
}

}  // namespace
