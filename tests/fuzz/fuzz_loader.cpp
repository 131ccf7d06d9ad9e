// The scenario loader on arbitrary files: no crash, no sanitizer finding; a file that
// is refused leaves the world in memory and the game generator as they were, and a
// file that is accepted leaves a world that passes the invariant checker.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "support/write_watch.h"
#include "world/headless_services.h"
#include "world/helpers.h"
#include "world/invariants.h"
#include "world/loader.h"
#include "world/reset.h"
#include "world/world.h"

namespace {

// Boxes answer their first button; whether a damaged file is kept is up to the input.
class FuzzServices : public HeadlessServices {
public:
    FuzzServices() : HeadlessServices(false) {}
    int show_message_box(const std::string& title, const std::string& text, const std::string& b1,
                         const std::string& b2, const std::string& b3, const std::string& b4) override
    {
        HeadlessServices::show_message_box(title, text, b1, b2, b3, b4);
        return title == "CAUTION" ? caution_answer : 1;
    }
    int caution_answer = 2;
};

// One live world for the whole run, and its copy as of the last accepted file. The
// live world is watched from one load to the next: only the chunks a load wrote can
// differ from the copy, so a refused file is compared with it there and an accepted
// one refreshes it there.
struct State {
    FuzzServices svc;
    write_watch watched{sizeof(World)};
    World* live = new (watched.data()) World;
    std::unique_ptr<World> before = make_world();
    int input = -1;
    std::string path;
    State()
    {
        install_services(&svc);
        reset_scenario(*live);
        std::memcpy(static_cast<void*>(before.get()), live, sizeof(World));
        // The input lives in memory, reached by a path as a file on disk would be.
        input = memfd_create("fuzz_loader", 0);
        if (input < 0)
            std::abort();
        path = "/proc/self/fd/" + std::to_string(input);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static State s;
    if (pwrite(s.input, data, size, 0) != ssize_t(size) || ftruncate(s.input, off_t(size)) != 0)
        return 0;

    // The last byte picks the kind the file is opened as and whether a partly read
    // file is kept.
    int kind = size ? data[size - 1] % 4 : 1;
    s.svc.caution_answer = size && (data[size - 1] & 4) ? 1 : 2;
    const runtime_random_position generator = save_runtime_random();
    s.watched.begin();
    const int loaded = load_scenario_path(*s.live, s.path, kind);
    const auto* live = reinterpret_cast<const uint8_t*>(s.live);
    auto* before = reinterpret_cast<uint8_t*>(s.before.get());
    if (!loaded) {
        s.watched.for_each_written([&](std::size_t at, std::size_t n) {
            if (std::memcmp(before + at, live + at, n) != 0)
                std::abort();  // a refused file changed the world or its undo
        });
        if (!(save_runtime_random() == generator))
            std::abort();  // a refused file drew from the game generator
    } else {
        std::vector<invariant_finding> found = check_world_invariants(*s.live);
        if (!found.empty()) {
            std::fputs(describe_findings(found).c_str(), stderr);
            std::abort();  // an accepted file left a world the rules cannot trust
        }
        s.watched.for_each_written([&](std::size_t at, std::size_t n) { std::memcpy(before + at, live + at, n); });
    }
    // What the services noted for this file goes with it: a run that ends holding more
    // than it began with is run again by libFuzzer to look for a leak.
    s.svc.clear();
    return 0;
}
