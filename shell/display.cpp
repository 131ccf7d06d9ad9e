/*
 * Sets up the drawing state over a backend it does not own, and passes log lines to the hook when
 * one is set.
 */
#include "shell/display.h"

std::unique_ptr<Display> make_display(plat::Backend& backend, std::string graphics_directory)
{
    auto d = std::make_unique<Display>();
    d->backend = &backend;
    d->graphics_directory = std::move(graphics_directory);
    return d;
}

void create_back_buffer(Display& d)
{
    d.back_buffer = plat::Surface(d.back_buffer_size.w, d.back_buffer_size.h, 0);
    const plat::Size c = d.backend ? d.backend->window().client_size() : d.back_buffer_size;
    // A 1024 by 500 window over an 800 by 600 buffer gives 800 by 500.
    d.client_size = {std::min(c.w, d.back_buffer_size.w), std::min(c.h, d.back_buffer_size.h)};
}

void write_log_line(Display& d, const std::string& line)
{
    if (d.hooks.write_log_line)
        d.hooks.write_log_line(line);
}
