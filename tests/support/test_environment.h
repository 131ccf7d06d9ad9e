// Where tests find the source tree and the data the build generates.
#pragma once

#include <string>

inline std::string source_dir() { return ASHFALL_SOURCE_DIR; }
inline std::string data_dir() { return ASHFALL_DATA_DIR; }
