// A game-mode world on the rules' small map with a headless display whose pictures the
// tests write themselves, and the names of the sheets it opened, in order.
#pragma once

#include <string>
#include <vector>

#include "rules/rules_fixture.h"
#include "shell/map_view_options.h"
#include "shell/terrain_tiles.h"
#include "toolkit_fixture.h"

class MapDrawTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        display = make_display(backend, folder.path);
        display->hooks.write_log_line = [this](const std::string& l) { log.push_back(l); };
        reset_view_options();
        hex_draw_queries() = HexDrawQueries{};
        int* a = view_settings().map_area_rect;
        a[0] = 0, a[1] = 0, a[2] = 400, a[3] = 300;
        set_view_metrics(d(), w, 0, 0);
        w.current_force = 0;
        w.selected_hex[0] = w.selected_hex[1] = 999;
        w.game_options[OPTION_FOG_OF_WAR] = 1;
    }
    void TearDown() override
    {
        reset_view_options();
        hex_draw_queries() = HexDrawQueries{};
        RulesTest::TearDown();
    }

    // The view options as a fresh store holds them; the view metrics are left alone.
    static void reset_view_options()
    {
        const ViewSettings fresh;
        ViewSettings& v = view_settings();
        for (int32_t ViewSettings::*f :
             {&ViewSettings::unit_visibility_view, &ViewSettings::supply_view, &ViewSettings::formation_hilight_view,
              &ViewSettings::movement_paths_view, &ViewSettings::unit_bases_view, &ViewSettings::possession_view,
              &ViewSettings::unit_icon_view, &ViewSettings::place_names_view, &ViewSettings::grid_view,
              &ViewSettings::weather_view, &ViewSettings::objectives_view, &ViewSettings::airfields_view,
              &ViewSettings::ports_view})
            v.*f = fresh.*f;
    }
    Display& d() { return *display; }
    void write_sheet(const std::string& name, const plat::Surface& s)
    {
        toolkit_test::write_picture(folder.path + name + ".bmp", s);
    }
    // Names of the pictures opened since the last call (missing files count: they were asked).
    std::vector<std::string> opened()
    {
        std::vector<std::string> names;
        const std::string head = "Bitmap loaded:" + folder.path;
        for (const std::string& l : log)
            if (l.rfind(head, 0) == 0)
                names.push_back(l.substr(head.size(), l.find(".bmp") - head.size()));
        log.clear();
        return names;
    }
    std::vector<std::string> loaded()
    {
        std::vector<std::string> names;
        const std::string head = "Bitmap loaded:" + folder.path;
        for (const std::string& l : log)
            if (l.rfind(head, 0) == 0 && l.find(" (0).") == std::string::npos)
                names.push_back(l.substr(head.size(), l.find(".bmp") - head.size()));
        log.clear();
        return names;
    }

    toolkit_test::TempFolder folder;
    plat::HeadlessBackend backend{{632, 434}};
    std::unique_ptr<Display> display;
    std::vector<std::string> log;
};
