// The news list: dated lines, oldest first, with `news_count` lines in use.
#pragma once

#include "world/world.h"

// Appends "date: message" (the message cut to 63 characters); a full list drops
// its oldest line. Messages that mention "debug" are not posted.
void add_news_line(World& w, const char* message);
// Posts only in the debug news mode, which nothing switches on.
void add_debug_news_line(World& w, const char* message);
void clear_news(World& w);
