/*
 * Runs the completeness check on the scenario in memory and shows its verdict and findings in a
 * box sized to fit them. The drawing function is handed to the exit button loop, which needs the
 * button position it returns.
 */
#include "screens/scenario_properties.h"

#include <bit>

#include "screens/exit_box.h"
#include "screens/list_screen.h"
#include "shell/buttons.h"
#include "shell/modal.h"
#include "shell/present.h"
#include "shell/text.h"
#include "world/completeness.h"
#include "world/helpers.h"

plat::Point draw_scenario_properties(Shell& s)
{
    Display& d = *s.display;
    const uint32_t mask = check_scenario_completeness(*s.world);
    const std::vector<std::string> findings = list_completeness_findings(mask);
    const std::string title =
        std::string(format_text("%s - %.*s", "Scenario Properties", int(field_text(s.world->header.title).size()),
                                field_text(s.world->header.title).data()));
    // The height grows by 9 for each bit set: 3 findings give (3 + 9) * 9 = 108, with the exit
    // button at y + 71.
    int x = 0, y = 0, w = 612, h = (std::popcount(mask) + 9) * 9;
    open_dialog_box(s, title, x, y, w, h, 0, 1, 1, 1);
    draw_normal_text_centred(d, get_completeness_verdict(mask), x + 306, y + 23, 1);
    for (size_t i = 0; i < findings.size(); ++i)
        draw_normal_text_centred(d, findings[i], x + 306, y + 32 + 9 * int(i), 1);
    return finish_exit_button_box(s, {x + 293, y + h - 37}, "Showing scenario properties.");
}

void show_scenario_properties(Shell& s) { show_exit_button_box(s, draw_scenario_properties); }
