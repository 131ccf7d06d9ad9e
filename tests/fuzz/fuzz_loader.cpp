// The scenario loader on arbitrary files: no crash, no sanitizer finding, and a file
// that is refused leaves the world in memory as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "world/headless_services.h"
#include "world/loader.h"
#include "world/reset.h"
#include "world/world.h"

namespace {

// Boxes answer their first button, except that a damaged file is not kept.
class FuzzServices : public HeadlessServices {
public:
    FuzzServices() : HeadlessServices(false) {}
    int show_message_box(const std::string& title, const std::string& text, const std::string& b1,
                         const std::string& b2, const std::string& b3, const std::string& b4) override
    {
        HeadlessServices::show_message_box(title, text, b1, b2, b3, b4);
        return title == "CAUTION" ? 2 : 1;
    }
};

struct State {
    FuzzServices svc;
    std::unique_ptr<World> live = make_world();
    std::unique_ptr<World> before = make_world();
    std::string path;
    State()
    {
        install_services(&svc);
        reset_scenario(*live);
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

    // The last byte picks the kind the file is opened as.
    int kind = size ? data[size - 1] % 4 : 1;
    std::memcpy(static_cast<void*>(s.before.get()), s.live.get(), offsetof(World, undo));
    if (!load_scenario_path(*s.live, s.path, kind)) {
        if (std::memcmp(s.before.get(), s.live.get(), offsetof(World, undo)) != 0)
            std::abort();  // a refused file changed the world
    }
    return 0;
}
