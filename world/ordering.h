// Stable ordering: every sort of the rules and the opponent goes through here, so
// equal keys keep their index order whatever the library's sort algorithm does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

enum class sort_direction { ascending, descending };

// Sorts the items by key_of(item); ties keep the items' order as given (by index).
// The key must be totally ordered by < (integers, tuples of integers).
template <class T, class KeyOf>
void sort_by_key(std::span<T> items, KeyOf key_of, sort_direction direction = sort_direction::ascending)
{
    using Key = std::decay_t<decltype(key_of(items[0]))>;
    std::vector<std::pair<Key, std::size_t>> keyed;
    keyed.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        keyed.emplace_back(key_of(items[i]), i);
    const bool down = direction == sort_direction::descending;
    std::sort(keyed.begin(), keyed.end(), [down](const auto& a, const auto& b) {
        if (a.first < b.first)
            return !down;
        if (b.first < a.first)
            return down;
        return a.second < b.second;
    });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const auto& k : keyed)
        sorted.push_back(items[k.second]);
    std::copy(sorted.begin(), sorted.end(), items.begin());
}

template <class T, class KeyOf>
void sort_by_key(std::vector<T>& items, KeyOf key_of, sort_direction direction = sort_direction::ascending)
{
    sort_by_key(std::span<T>(items), key_of, direction);
}
