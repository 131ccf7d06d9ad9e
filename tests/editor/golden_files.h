// Golden files of the editor's tests in tests/editor/golden: a text compared whole, the first
// differing line shown. ASHFALL_UPDATE_GOLDEN=1 writes them anew (review them before committing).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/test_tools.h"
#include "test_environment.h"

inline std::string golden_path(const std::string& name) { return source_dir() + "/tests/editor/golden/" + name; }

// A text against its golden file; the first differing line is shown.
inline void expect_golden(const std::string& dump, const std::string& name)
{
    const std::string path = golden_path(name);
    if (std::getenv("ASHFALL_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << dump;
    }
    const std::string want = plat::testing::read_text(path);
    ASSERT_FALSE(want.empty()) << path;
    if (dump == want)
        return;
    std::istringstream a(dump), b(want);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool ga = bool(std::getline(a, la)), gb = bool(std::getline(b, lb));
        if (!ga && !gb)
            break;
        if (!ga || !gb || la != lb) {
            ADD_FAILURE() << name << " differs at line " << line << ":\n  got:  " << la << "\n  want: " << lb;
            return;
        }
    }
    ADD_FAILURE() << name << " differs";
}
