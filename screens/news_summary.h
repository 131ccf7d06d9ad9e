// The "NEWS SUMMARY" screen: the dated news lines of the game, 16 at a time over the
// "news" picture, opened at the newest and scrolled toward older or newer news.
#pragma once

#include "shell/shell.h"

inline constexpr int NEWS_ROWS = 16;

// The first line shown when the screen opens: the newest 16.
int news_summary_first_top(const World& w);
// The furthest the list scrolls down.
int news_summary_max_top(const World& w);

void show_news_summary(Shell& s);
