// Our implode codec against libstorm's on map-like and units-like tables.
#include <benchmark/benchmark.h>

#include <memory>

#include "interop/storm.h"
#include "support/codec_samples.h"
#include "world/implode.h"

namespace {

using codec_samples::bytes;

// Measures packing and unpacking by the project's implode codec and by the storm library on the
// same two tables. The benchmark argument picks the table through `sample`, and `report` turns the
// sizes into throughput and ratio. The explode benchmarks pack their input before the timed loop,
// each with its own codec, so packing is not in their time. Throughput counts unpacked bytes in
// both directions.
const bytes& sample(int which)
{
    static const bytes map = codec_samples::map_like();
    static const bytes units = codec_samples::units_like();
    return which == 0 ? map : units;
}

bytes our_implode(const bytes& src)
{
    // The work area is kept between calls, so it is allocated once; calls from two threads must
    // not overlap.
    static auto work = std::make_unique<implode_work>();
    // Leaves room for data that grows when packed: 1,000 source bytes get 1,000 + 250 + 64 =
    // 1,314. The resize then cuts the buffer to the packed length.
    bytes out(src.size() + src.size() / 4 + 64);
    out.resize(implode_bytes(*work, src, out));
    return out;
}

void report(benchmark::State& state, const bytes& src, size_t packed)
{
    state.SetBytesProcessed(int64_t(state.iterations() * src.size()));
    state.counters["packed_bytes"] = double(packed);
    // 400 packed bytes from 1,000 give 40, so lower is tighter.
    state.counters["ratio_pct"] = 100.0 * double(packed) / double(src.size());
}

void ours_implode(benchmark::State& state)
{
    const bytes& src = sample(int(state.range(0)));
    size_t packed = 0;
    for (auto _ : state)
        packed = our_implode(src).size();
    report(state, src, packed);
}

void storm_implode(benchmark::State& state)
{
    const bytes& src = sample(int(state.range(0)));
    size_t packed = 0;
    for (auto _ : state)
        packed = storm::implode_bytes(src).size();
    report(state, src, packed);
}

void ours_explode(benchmark::State& state)
{
    const bytes& src = sample(int(state.range(0)));
    const bytes packed = our_implode(src);
    bytes out(src.size());
    for (auto _ : state) {
        const auto r = explode_bytes(packed, out);
        if (r.written != src.size())
            state.SkipWithError("bad expansion");
        benchmark::DoNotOptimize(out.data());
    }
    report(state, src, packed.size());
}

void storm_explode(benchmark::State& state)
{
    const bytes& src = sample(int(state.range(0)));
    const bytes packed = storm::implode_bytes(src);
    // A new result buffer comes back in each iteration, whereas ours_explode writes into one made
    // before its loop.
    for (auto _ : state) {
        const bytes out = storm::explode_bytes(packed, src.size());
        if (out.size() != src.size())
            state.SkipWithError("bad expansion");
    }
    report(state, src, packed.size());
}

// Argument 0: the 4,230,000-byte map table; 1: the 1,520,000-byte units table.
BENCHMARK(ours_implode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(storm_implode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_explode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(storm_explode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
