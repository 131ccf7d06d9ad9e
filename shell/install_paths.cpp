/*
 * Works out where the game and its data files live. read_install_paths fills the game and CD
 * directories from the registry, or in autorun mode offers to install or to play and then returns
 * 0. The sound and graphics setters hand one file name per directory to probe_directory, which
 * searches those two directories, so read_install_paths has to run before them.
 */
#include "shell/install_paths.h"

#include "platform/files.h"

std::string with_separator(std::string dir)
{
    if (dir.empty())
        return dir;
    // The size test keeps a lone "/" from being stripped to nothing. "data//" shrinks to "data"
    // and then gains its one separator again.
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\'))
        dir.pop_back();
    if (dir.back() != '/' && dir.back() != '\\')
        dir += '/';
    return dir;
}

namespace {

std::string folder_of(const std::string& path)
{
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? std::string("./") : path.substr(0, cut + 1);
}

std::string join(const std::string& dir, const std::string& sub)
{
    return sub.empty() ? with_separator(dir) : with_separator(with_separator(dir) + sub);
}

}  // namespace

std::string probe_directory(const InstallDirs& dirs, const std::string& sub, const std::string& probe)
{
    const std::string game = join(dirs.game_directory, sub);
    // join turns an empty directory and "sound" into "sound/", which would be looked up from the
    // current directory, so an empty game_directory skips this step.
    if (!dirs.game_directory.empty() && plat::file_exists(game + probe))
        return folder_of(*plat::resolve_ci(game + probe));
    const std::string cd = join(dirs.cd_directory, sub);
    if (auto found = plat::resolve_ci(cd + probe); found && plat::file_exists(*found))
        return folder_of(*found);
    // With no probe file in either place the answer is still the CD folder, spelled as on disk if
    // it exists and as built otherwise. The caller can therefore get a folder that lacks the file.
    if (auto folder = plat::resolve_ci(cd))
        return with_separator(*folder);
    return cd;
}

void set_sound_directories(InstallDirs& dirs)
{
    dirs.music_directory = probe_directory(dirs, "", "music0.wav");
    dirs.effects_directory = probe_directory(dirs, "sound", "click.wav");
}

void set_graphics_directory(InstallDirs& dirs)
{
    dirs.graphics_directory = probe_directory(dirs, "graphics", "borders.bmp");
}

int read_install_paths(InstallDirs& dirs, const plat::Registry& registry, int autorun, const SystemBox& box,
                       plat::Processes& processes)
{
    // Cleared first, so each early return leaves it at 0, even the play offer, which ends after
    // both directories have been set.
    dirs.install_paths_found = 0;
    const plat::InstallPaths paths = plat::read_install_paths(registry);
    if (!paths.game_path && !paths.cd_path) {
        if (!autorun) {
            box(registry_error_text, plat::BoxButtons::ok, plat::BoxIcon::stop);
            return 0;
        }
        if (box("Would you like to install\nGravenholt, Ashfall?\n", plat::BoxButtons::yes_no,
                plat::BoxIcon::question) != plat::box_result::yes)
            return 0;
        // Found beside the current directory, without changing it.
        const std::string tried = with_separator(plat::current_directory()) + "Ashfall/setup.exe";
        const auto setup = plat::resolve_ci(tried);
        if (setup && plat::file_exists(*setup))
            processes.replace_process(*setup, {*setup});
        // Reached when the setup file is missing and also when replace_process returns.
        box("Could Not Install Game.\nSetup.exe no found on path:\n" + tried, plat::BoxButtons::ok,
            plat::BoxIcon::stop);
        return 0;
    }
    if (!paths.game_path || !paths.cd_path) {
        box(registry_error_text, plat::BoxButtons::ok, plat::BoxIcon::stop);
        return 0;
    }
    std::string game = *paths.game_path;
    // Separators are dropped here because "/harnox.exe" is appended to this directory below.
    while (game.size() > 1 && (game.back() == '/' || game.back() == '\\'))
        game.pop_back();
    dirs.game_directory = plat::to_native(game);
    dirs.cd_directory = with_separator(plat::to_native(*paths.cd_path));
    if (autorun) {
        if (box("Would you like to play\nGravenholt, Ashfall?\n", plat::BoxButtons::yes_no, plat::BoxIcon::question) !=
            plat::box_result::yes)
            return 0;
        const auto program = plat::resolve_ci(dirs.game_directory + "/harnox.exe");
        if (program && plat::file_exists(*program))
            processes.replace_process(*program, {*program});
        box("Can not start game.\nHarnox.exe not found in the\ninstalled directory.\n", plat::BoxButtons::ok,
            plat::BoxIcon::stop);
        return 0;
    }
    dirs.install_paths_found = 1;
    return 1;
}
