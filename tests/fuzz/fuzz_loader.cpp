// The scenario loader on arbitrary files: no crash, no sanitizer finding; a file that
// is refused leaves the world in memory and the game generator as they were, and a
// file that is accepted leaves a world that passes the invariant checker.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

// One live world for the whole run, and its copy as of the last accepted file: a
// refused file is compared with it, an accepted one refreshes it.
struct State {
    FuzzServices svc;
    std::unique_ptr<World> live = make_world();
    std::unique_ptr<World> before = make_world();
    std::string path;
    State()
    {
        install_services(&svc);
        reset_scenario(*live);
        std::memcpy(static_cast<void*>(before.get()), live.get(), sizeof(World));
        char tmpl[] = "/tmp/fuzz_loader_XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd < 0)
            std::abort();
        close(fd);
        path = tmpl;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static State s;
    s.svc.clear();
    std::FILE* f = std::fopen(s.path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    // The last byte picks the kind the file is opened as and whether a partly read
    // file is kept.
    int kind = size ? data[size - 1] % 4 : 1;
    s.svc.caution_answer = size && (data[size - 1] & 4) ? 1 : 2;
    const runtime_random_position generator = save_runtime_random();
    if (!load_scenario_path(*s.live, s.path, kind)) {
        if (std::memcmp(s.before.get(), s.live.get(), sizeof(World)) != 0)
            std::abort();  // a refused file changed the world or its undo
        if (!(save_runtime_random() == generator))
            std::abort();  // a refused file drew from the game generator
    } else {
        std::vector<invariant_finding> found = check_world_invariants(*s.live);
        if (!found.empty()) {
            std::fputs(describe_findings(found).c_str(), stderr);
            std::abort();  // an accepted file left a world the rules cannot trust
        }
        std::memcpy(static_cast<void*>(s.before.get()), s.live.get(), sizeof(World));
    }
    return 0;
}
