/*
 * Writes each input to a scratch file, opens it with the wave reader and, if it is accepted, reads
 * it to the end twice with a rewind after each pass.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wave.h"

namespace {

// The reader works on files: each input is written to one scratch file first.
struct ScratchFile {
    // The process id keeps fuzzers running side by side out of each other's file.
    std::string path = "/tmp/ashfall-fuzz-wave-" + std::to_string(::getpid()) + ".wav";
    ~ScratchFile() { ::unlink(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFile scratch;
    const std::string& path = scratch.path;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return 0;
    const bool written = size == 0 || ::write(fd, data, size) == ssize_t(size);
    ::close(fd);
    if (!written)
        return 0;
    plat::wave_reader r;
    if (r.open_wave_file(path)) {
        std::vector<uint8_t> buf(4096);
        for (int pass = 0; pass < 2; ++pass) {
            // Stopping on a read of 0 as well keeps the loop from spinning when bytes are said to
            // remain but none can be read.
            while (r.bytes_left() && r.read_wave_data(buf.data(), uint32_t(buf.size())) != 0) {
            }
            r.rewind_wave_data();
        }
        (void)r.get_wave_silence_byte();
        (void)plat::is_playable_pcm(r.format());
    }
    return 0;
}
