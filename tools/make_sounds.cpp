// Writes the game's sounds: 24 background tracks into the data folder and the effects into
// its "sound" folder, all made here from tones, noise and envelopes (22,050 Hz, 16-bit,
// mono). The same program always writes the same bytes.
//   make_sounds <data folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/wave.h"
#include "world/sound_names.h"

namespace {

constexpr int rate = 22050;
// The split of 18 music and 6 rumble tracks is repeated as a literal in main, so a new track means
// changing both places.
constexpr int background_tracks = 24;  // music0..17, rumble0..5
constexpr double pi = 3.14159265358979323846;
constexpr double two_pi = 2 * pi;

// xorshift64*: the noise of every sound, seeded per sound.
struct Rng {
    uint64_t s;
    // The odd multiplier spreads small neighbouring seeds over the whole 64 bits. A zero state
    // would yield zeros for ever; adding 1 gives seed 0 a usable state.
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t next()
    {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 0x2545F4914F6CDD1Dull;
    }
    // Keeps the top 53 bits, the precision of a double, so the result can be 0 but stays below 1.
    double uniform() { return double(next() >> 11) / double(1ull << 53); }  // 0..1
    double noise() { return uniform() * 2 - 1; }
    // Gives 0 to n - 1; n must be positive. For instance below(5) - 2 is a step from -2 to 2.
    int below(int n) { return int(next() % uint64_t(n)); }
};

// A mixing buffer of fixed length. The generators add their samples into it, so layers may overlap
// and exceed 1; finish brings the sum back into range.
struct Sound {
    std::vector<float> s;
    explicit Sound(double seconds) : s(size_t(seconds * rate), 0.0f) {}
    size_t size() const { return s.size(); }
    // Samples past the end are dropped, so a tail that outlasts the sound is cut off and callers
    // need no bounds check of their own.
    void add(size_t i, double v)
    {
        if (i < s.size())
            s[i] += float(v);
    }
};

// Seconds to a sample index, rounded down: 0.005 s is sample 110. Negative times become 0, because
// converting a negative double to size_t is undefined.
size_t at(double t) { return t <= 0 ? 0 : size_t(t * rate); }

// One-pole low-pass, coefficient from a cutoff in Hz.
struct LowPass {
    double a, y = 0;
    // A cutoff of 600 Hz gives a = 1 - exp(-0.171), about 0.157: each sample moves the output that
    // share of the way to the input.
    explicit LowPass(double cutoff) : a(1 - std::exp(-two_pi * cutoff / rate)) {}
    // The output is carried from call to call, so each stream needs its own filter and must pass
    // its samples in order.
    double operator()(double x) { return y += a * (x - y); }
};

// Band-pass biquad (constant peak gain).
struct BandPass {
    // The middle feed-forward coefficient of this form is zero, hence no b1. The x and y members
    // hold the last two inputs and outputs.
    double b0, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    BandPass(double centre, double q)
    {
        // A higher q makes alpha smaller, which narrows the band and lets it ring longer. Dividing
        // by a0 scales the coefficients so that the output needs no factor of its own.
        const double w = two_pi * centre / rate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    double operator()(double x)
    {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value must move down before the newer one is overwritten, or both would hold
        // the same sample.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Attack, then exponential decay with time constant `decay`.
double hit_env(double t, double attack, double decay)
{
    // The peak of 1 comes at t = attack, and one decay later the level is 0.37. With attack 0.002
    // and decay 0.035 that is at 0.037 s.
    return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

// Linear attack and release around a sustained middle.
double ar_env(double t, double dur, double attack, double release)
{
    if (t < 0 || t > dur)
        return 0;
    double e = 1;
    if (t < attack)
        e = t / attack;
    if (t > dur - release)
        e = std::min(e, (dur - t) / release);
    return e;
}

// A burst of filtered noise: the crack of a shot, a footstep, a splash.
void noise_burst(Sound& out, Rng& rng, double t0, double dur, double gain, double cutoff, double attack, double decay)
{
    // Two equal filters in series cut the highs twice as steeply as one.
    LowPass lp(cutoff), lp2(cutoff);
    const size_t n = at(dur);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        // One random number is drawn per sample, even for samples that fall past the end. A
        // changed duration therefore changes the noise of everything made later from the same
        // generator.
        out.add(at(t0) + i, gain * lp2(lp(rng.noise())) * hit_env(t, attack, decay));
    }
}

// Noise through a resonant band: hoof knocks, metal, gravel.
void band_burst(Sound& out, Rng& rng, double t0, double dur, double gain, double centre, double q, double decay)
{
    BandPass bp(centre, q);
    const size_t n = at(dur);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        out.add(at(t0) + i, gain * bp(rng.noise()) * hit_env(t, 0.002, decay));
    }
}

// A sine whose pitch falls from f0 to f1: the body of a boom or a drum.
void thump(Sound& out, double t0, double dur, double gain, double f0, double f1, double decay)
{
    // The phase is summed step by step because the pitch moves; a sine of f times t would jump in
    // phase as f changes.
    double phase = 0;
    const size_t n = at(dur);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        // The pitch falls faster than the loudness. From 120 to 60 Hz with decay 0.03, the time
        // constant is 0.012 s, and by then the pitch is about 82 Hz.
        const double f = f1 + (f0 - f1) * std::exp(-t / (decay * 0.4));
        phase += two_pi * f / rate;
        out.add(at(t0) + i, gain * std::sin(phase) * hit_env(t, 0.003, decay));
    }
}

constexpr size_t table_size = 2048;

// One period of the sum of the harmonics, made once per set.
const std::vector<double>& wave_table(const std::vector<double>& harmonics)
{
    // One cache per thread, so the track threads need no lock. A map keeps its elements in place
    // as it grows, which tone relies on while it holds references to two tables.
    thread_local std::map<std::vector<double>, std::vector<double>> tables;
    auto [it, added] = tables.try_emplace(harmonics);
    if (added) {
        std::vector<double>& table = it->second;
        table.assign(table_size + 1, 0.0);
        for (size_t h = 0; h < harmonics.size(); ++h) {
            for (size_t k = 0; k < table_size; ++k)
                table[k] += harmonics[h] * std::sin(two_pi * double(h + 1) * double(k) / table_size);
        }
        // The extra entry repeats the first, so that interpolation from the last index, 2047, can
        // read its right-hand neighbour.
        table[table_size] = table[0];
    }
    return it->second;
}

// A tone of a few harmonics with a smooth envelope and a little vibrato, read from a
// one-period table.
void tone(Sound& out, double t0, double dur, double freq, double gain, const std::vector<double>& harmonics,
          double attack, double release, double vibrato = 0)
{
    // Harmonics above the Nyquist limit are left out of the table.
    std::vector<double> used;
    // The limit of about 10,023 Hz lies a little under half the sample rate; higher partials would
    // fold back as false tones. A 3000 Hz tone keeps three harmonics, and one above the limit
    // itself gets an empty set and is silent.
    for (size_t h = 0; h < harmonics.size() && freq * double(h + 1) < rate / 2.2; ++h)
        used.push_back(harmonics[h]);
    const std::vector<double>& table = wave_table(used);
    const std::vector<double>& sine = wave_table({1.0});
    double lfo = 0;
    double phase = 0;  // in periods
    const size_t n = at(dur);
    const size_t first = at(t0);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        // The vibrato runs at 5 cycles a second, counted in periods like the phase.
        lfo += 5.0 / rate;
        lfo -= std::floor(lfo);
        // The vibrato is a share of the pitch: 0.004 moves a 440 Hz tone about 1.8 Hz either way.
        phase += freq * (1 + vibrato * sine[size_t(lfo * table_size)]) / rate;
        // Wrapping below 1 keeps the table index at 2047 or less.
        phase -= std::floor(phase);
        const double x = phase * table_size;
        const size_t k = size_t(x);
        // The position mostly falls between two entries, so the value is interpolated in a
        // straight line. At 440 Hz each sample moves on by about 41 entries.
        const double v = table[k] + (table[k + 1] - table[k]) * (x - double(k));
        out.add(first + i, gain * v * ar_env(t, dur, attack, release));
    }
}

// An engine: a pulse train at a changing firing rate through a low-pass, with rough noise.
void engine(Sound& out, Rng& rng, double t0, double dur, double gain, const std::function<double(double)>& freq,
            double cutoff, double roughness, double attack, double release)
{
    LowPass lp(cutoff), lp2(cutoff * 1.5), rough(400);
    double phase = 0;
    const size_t n = at(dur);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        // The rate is asked for at each sample, with time counted from the start of the engine,
        // and summed, so that a changing rate glides without clicks.
        phase += freq(t) / rate;
        phase -= std::floor(phase);
        // The two levels nearly cancel over a period: 0.18 * 1 - 0.82 * 0.22 is about 0. The train
        // therefore adds almost no constant offset.
        const double pulse = phase < 0.18 ? 1.0 : -0.22;
        // The noise scales the pulses before the filters, so the roughness follows the firing and
        // is dulled along with it.
        const double v = lp2(lp(pulse * (1 + roughness * rough(rng.noise()) * 4)));
        out.add(at(t0) + i, gain * v * ar_env(t, dur, attack, release));
    }
}

// Scales to the given peak (0..1), softens the ends and writes 16-bit mono.
std::vector<uint8_t> finish(Sound& snd, double peak)
{
    double m = 0;
    for (float v : snd.s)
        m = std::max(m, double(std::fabs(v)));
    // A silent sound has no peak to divide by and stays silent.
    const double k = m > 0 ? peak / m : 0;
    // At most 110 samples, and never more than a quarter of the sound, so the two fades cannot
    // meet. Below four samples the fade is 0 and neither branch divides by it.
    const size_t fade = std::min<size_t>(snd.size() / 4, at(0.005));
    std::vector<uint8_t> data(snd.size() * 2);
    for (size_t i = 0; i < snd.size(); ++i) {
        double v = snd.s[i] * k;
        if (i < fade)
            v *= double(i) / double(fade);
        // The factor reaches exactly 0 at the last sample, so playback ends without a click.
        if (snd.size() - i <= fade)
            v *= double(snd.size() - i - 1) / double(fade);
        const int x = int(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
        // Wave files store the low byte first. A negative sample keeps its two's complement bits:
        // -2 becomes FE FF.
        data[2 * i] = uint8_t(x & 0xFF);
        data[2 * i + 1] = uint8_t((x >> 8) & 0xFF);
    }
    return data;
}

// ---------------------------------------------------------------------------
// Effects
// ---------------------------------------------------------------------------

void footsteps(Sound& s, Rng& rng, double pace, double tone_shift)
{
    // The last step starts at least 0.15 s before the end, leaving room for its tail. A sound of
    // 1.2 s at pace 0.27 gets four steps.
    for (int i = 0; i * pace + 0.05 < s.size() / double(rate) - 0.15; ++i) {
        const double t = 0.05 + i * pace + rng.uniform() * 0.01;
        // Odd steps are a fifth quieter before the random spread of a tenth either way, so the
        // steps alternate without sounding mechanical.
        const double g = (i % 2 ? 0.8 : 1.0) * (0.9 + 0.2 * rng.uniform());
        // Many boots: a dull thud and a short crunch of gravel.
        thump(s, t, 0.12, 0.5 * g, 120 * tone_shift, 60 * tone_shift, 0.03);
        band_burst(s, rng, t + 0.004, 0.12, 1.4 * g, 900 * tone_shift, 1.2, 0.035);
        band_burst(s, rng, t + 0.015, 0.10, 0.8 * g, 2200 * tone_shift, 1.5, 0.02);
    }
}

void hooves(Sound& s, Rng& rng, double bar, double pitch)
{
    // Hoof times for a bar of 0.5 s, scaled below to the real bar: at 0.42 s the last knock falls
    // at 0.277 instead of 0.33.
    const double offsets[] = {0.0, 0.09, 0.17, 0.33};
    for (double b = 0.04; b < s.size() / double(rate) - 0.2; b += bar) {
        for (double o : offsets) {
            const double t = b + o * bar / 0.5 + rng.uniform() * 0.008;
            thump(s, t, 0.08, 0.45, 260 * pitch, 140 * pitch, 0.02);
            band_burst(s, rng, t, 0.06, 1.0, 1500 * pitch, 3.0, 0.012);
        }
    }
}

// Three layers: a sharp crack, a falling body and a duller tail that starts 10 ms later. A larger
// size lengthens all three; the tail lasts 0.36 s at size 0.15 and 0.66 s at 0.9.
void gunshot(Sound& s, Rng& rng, double t, double gain, double size)
{
    noise_burst(s, rng, t, 0.02 + 0.1 * size, gain, 5000, 0.0008, 0.006 + 0.02 * size);
    thump(s, t, 0.15 + 0.25 * size, gain * 0.6, 180, 60, 0.03 + 0.06 * size);
    noise_burst(s, rng, t + 0.01, 0.3 + 0.4 * size, gain * 0.35, 900, 0.01, 0.06 + 0.12 * size);
}

void explosion(Sound& s, Rng& rng, double t, double gain, double length, double cutoff)
{
    noise_burst(s, rng, t, 0.06, gain * 0.9, 6000, 0.001, 0.012);
    thump(s, t, length, gain * 0.9, 90, 30, length * 0.3);
    noise_burst(s, rng, t + 0.005, length, gain * 0.8, cutoff, 0.01, length * 0.28);
    // A second, darker layer comes in 50 ms late and decays more slowly, so the blast grows duller
    // as it dies. A cutoff of 1200 becomes 360 Hz here.
    noise_burst(s, rng, t + 0.05, length, gain * 0.4, cutoff * 0.3, 0.05, length * 0.35);
}

void flak(Sound& s, Rng& rng, double t, double gain)
{
    // A hollow high pop with a short tail.
    noise_burst(s, rng, t, 0.03, gain, 7000, 0.0005, 0.004);
    thump(s, t, 0.2, gain * 0.5, 240, 110, 0.05);
    band_burst(s, rng, t + 0.01, 0.3, gain * 1.2, 700, 0.8, 0.07);
}

// Notes and lengths run in parallel; lengths must have at least as many entries, as it is indexed
// without a check.
void bugle(Sound& s, const std::vector<double>& notes, const std::vector<double>& lengths, double gain)
{
    const std::vector<double> brass = {1.0, 0.7, 0.5, 0.3, 0.18, 0.1, 0.05};
    double t = 0.02;
    for (size_t i = 0; i < notes.size(); ++i) {
        // Sounding 95% of each length leaves a short gap, so that repeated or neighbouring notes
        // stay apart.
        tone(s, t, lengths[i] * 0.95, notes[i], gain, brass, 0.025, 0.05, 0.004);
        t += lengths[i];
    }
}

void metal_strike(Sound& s, Rng& rng, double t, double gain)
{
    // These frequencies are not whole multiples of one another, which gives the ring of metal;
    // tone could not make them, since it builds on whole harmonics.
    const double partials[] = {820, 1290, 2110, 3050};
    const double amps[] = {1.0, 0.6, 0.4, 0.2};
    for (int i = 0; i < 4; ++i) {
        double phase = 0;
        for (size_t j = 0; j < at(0.35); ++j) {
            const double tt = double(j) / rate;
            phase += two_pi * partials[i] / rate;
            // Higher partials die sooner: the decays are 0.06, 0.04, 0.03 and 0.024 s.
            s.add(at(t) + j, gain * amps[i] * std::sin(phase) * hit_env(tt, 0.001, 0.06 / (1 + i * 0.5)));
        }
    }
    noise_burst(s, rng, t, 0.02, gain * 0.6, 4000, 0.0005, 0.004);
}

// The name becomes the file name and must be among sound_effect_files. The maker receives a silent
// Sound of the given seconds, and peak sets the final level whatever gains it used.
struct Effect {
    const char* name;
    double seconds;
    double peak;
    std::function<void(Sound&, Rng&)> make;
};

// The order of the list matters: main seeds each effect by its position, so an entry put in the
// middle changes the noise of those after it.
std::vector<Effect> effects()
{
    // Returns a maker, not a sound. The settings are captured by value because the maker runs
    // after this call has ended.
    auto truck = [](double base, double wobble) {
        return [=](Sound& s, Rng& rng) {
            const double d = s.size() / double(rate);
            engine(
                s, rng, 0, d, 1.0, [=](double t) { return base + wobble * std::sin(two_pi * 0.7 * t) + 8 * t; }, 300,
                0.3, 0.25, 0.4);
            LowPass lp(600);
            for (size_t i = 0; i < s.size(); ++i)  // road noise
                s.add(i, 0.25 * lp(rng.noise()) * ar_env(double(i) / rate, d, 0.3, 0.4));
        };
    };
    auto plane = [](double f, double detune, double sweep) {
        return [=](Sound& s, Rng& rng) {
            const double d = s.size() / double(rate);
            // Two engines a few hertz apart beat against each other; 95 and 98 Hz throb about
            // three times a second.
            for (int e = 0; e < 2; ++e) {
                // The pitch falls through the sound as if the plane were passing: 95 Hz with sweep
                // 0.12 goes from 100.7 to 89.3. The long attack and release swell and fade it to
                // match.
                engine(
                    s, rng, 0, d, 0.6, [=](double t) { return (f + e * detune) * (1 + sweep * (0.5 - t / d)); }, 900,
                    0.15, d * 0.45, d * 0.45);
            }
            LowPass lp(1500);
            for (size_t i = 0; i < s.size(); ++i)  // wind of the propellers
                s.add(i, 0.15 * lp(rng.noise()) * ar_env(double(i) / rate, d, d * 0.45, d * 0.45));
        };
    };
    return {
        {"foot1", 1.2, 0.5, [](Sound& s, Rng& r) { footsteps(s, r, 0.27, 1.0); }},
        {"foot2", 1.2, 0.5, [](Sound& s, Rng& r) { footsteps(s, r, 0.3, 0.85); }},
        {"cavalry1", 1.3, 0.5, [](Sound& s, Rng& r) { hooves(s, r, 0.42, 1.0); }},
        {"cavalry2", 1.3, 0.5, [](Sound& s, Rng& r) { hooves(s, r, 0.38, 0.85); }},
        {"troops_truck", 1.4, 0.5,
         [truck](Sound& s, Rng& r) {
             // The first call builds the maker and the second runs it on the same buffer, so the
             // footsteps are mixed over the engine.
             truck(52, 4)(s, r);
             footsteps(s, r, 0.35, 0.8);
         }},
        {"truck1", 1.3, 0.5, truck(48, 5)},
        {"truck2", 1.3, 0.5, truck(58, 3)},
        {"hvyarmor move", 1.5, 0.55,
         [](Sound& s, Rng& r) {
             engine(
                 s, r, 0, 1.5, 1.0, [](double t) { return 34 + 3 * std::sin(two_pi * 0.5 * t); }, 220, 0.4, 0.3, 0.4);
             for (double t = 0.1; t < 1.35; t += 0.11)  // track links
                 band_burst(s, r, t, 0.05, 0.35, 2600 + r.uniform() * 400, 6, 0.01);
         }},
        {"airplane med", 1.5, 0.45, plane(95, 3, 0.12)},
        {"railmv1", 1.5, 0.5,
         [](Sound& s, Rng& r) {
             for (double t = 0.05; t < 1.4; t += 0.19)  // steam chuffs
                 noise_burst(s, r, t, 0.18, 0.7, 1800, 0.01, 0.05);
             for (double t = 0.2; t < 1.4; t += 0.6) {  // rail joints
                 band_burst(s, r, t, 0.08, 0.6, 1100, 4, 0.015);
                 band_burst(s, r, t + 0.12, 0.08, 0.6, 1100, 4, 0.015);
             }
         }},
        {"navalmv5", 1.5, 0.45,
         [](Sound& s, Rng& r) {
             engine(
                 s, r, 0, 1.5, 0.5, [](double) { return 22.0; }, 160, 0.2, 0.3, 0.5);
             LowPass lp(500);
             for (size_t i = 0; i < s.size(); ++i) {  // bow wave, swelling
                 const double t = double(i) / rate;
                 // The swell moves between 0.2 and 1, so the water never falls quite silent
                 // between waves.
                 s.add(i, 0.6 * lp(r.noise()) * (0.6 + 0.4 * std::sin(two_pi * 0.9 * t)) * ar_env(t, 1.5, 0.3, 0.5));
             }
         }},
        {"multifire hvy", 1.4, 0.6,
         [](Sound& s, Rng& r) {
             const double times[] = {0.02, 0.21, 0.33, 0.58, 0.7};
             for (double t : times)
                 gunshot(s, r, t, 0.9 + 0.2 * r.uniform(), 0.9);
         }},
        {"explosion1", 1.2, 0.6, [](Sound& s, Rng& r) { explosion(s, r, 0.01, 1.0, 1.1, 1200); }},
        {"explosion2", 1.4, 0.6, [](Sound& s, Rng& r) { explosion(s, r, 0.01, 1.0, 1.3, 800); }},
        {"explosion3", 1.0, 0.6, [](Sound& s, Rng& r) { explosion(s, r, 0.01, 1.0, 0.9, 1600); }},
        {"explosion4", 1.5, 0.6,
         [](Sound& s, Rng& r) {
             explosion(s, r, 0.01, 1.0, 1.0, 1000);
             explosion(s, r, 0.35, 0.5, 1.0, 700);
         }},
        {"anti-aircraft fire", 1.1, 0.5,
         [](Sound& s, Rng& r) {
             for (int i = 0; i < 6; ++i)
                 flak(s, r, 0.02 + i * 0.13, 0.8 + 0.2 * r.uniform());
         }},
        {"advance", 1.3, 0.3,
         [](Sound& s, Rng&) {
             bugle(s, {392, 523.3, 659.3, 784}, {0.22, 0.22, 0.22, 0.6}, 1.0);
         }},
        {"airplane lg", 1.5, 0.45, plane(72, 2.5, 0.08)},
        {"airplanes2", 1.5, 0.45,
         [plane](Sound& s, Rng& r) {
             plane(88, 3, 0.15)(s, r);
             plane(104, 4, 0.2)(s, r);
         }},
        {"anti-aircraft multifire", 1.3, 0.5,
         [](Sound& s, Rng& r) {
             // The pops may overlap. The latest starts by 0.97 s and ends by 1.28 s, inside the
             // sound.
             for (int i = 0; i < 14; ++i)
                 flak(s, r, 0.02 + r.uniform() * 0.95, 0.5 + 0.5 * r.uniform());
         }},
        {"fire2", 0.9, 0.5,
         [](Sound& s, Rng& r) {
             for (int i = 0; i < 8; ++i)  // a machine-gun burst
                 gunshot(s, r, 0.02 + i * 0.085, 0.8 + 0.2 * r.uniform(), 0.15);
         }},
        {"retreat", 1.3, 0.3,
         [](Sound& s, Rng&) {
             bugle(s, {784, 659.3, 523.3, 392}, {0.22, 0.22, 0.22, 0.6}, 1.0);
         }},
        {"railrd repair", 1.2, 0.4,
         [](Sound& s, Rng& r) {
             // Strikes are 0.36 s apart and ring for 0.35 s, so each ends before the next begins.
             for (int i = 0; i < 3; ++i)
                 metal_strike(s, r, 0.02 + i * 0.36, 1.0);
         }},
        {"click", 0.1, 0.35,
         [](Sound& s, Rng& r) {
             band_burst(s, r, 0.0, 0.03, 1.0, 2400, 2, 0.004);
             thump(s, 0.0, 0.03, 0.4, 900, 500, 0.006);
         }},
        {"fire1", 0.6, 0.5, [](Sound& s, Rng& r) { gunshot(s, r, 0.01, 1.0, 0.4); }},
        {"errorbuzz", 0.45, 0.25,
         [](Sound& s, Rng&) {
             // Only odd harmonics, each at about one over its number, which approaches a square
             // wave and its harsh buzz.
             const std::vector<double> buzz = {1.0, 0.0, 0.33, 0.0, 0.2, 0.0, 0.14};
             tone(s, 0.0, 0.18, 150, 1.0, buzz, 0.01, 0.03);
             tone(s, 0.23, 0.18, 150, 1.0, buzz, 0.01, 0.03);
         }},
    };
}

// ---------------------------------------------------------------------------
// Background tracks
// ---------------------------------------------------------------------------

double midi_hz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A slow march or an air: a pad of chords, a melody over them and, for marches, a drum.
void music_track(Sound& s, int index)
{
    // Seeds from 1000 here and from 2000 for the rumbles keep the tracks apart from the effects,
    // which count up from 1.
    Rng rng(1000 + uint64_t(index));
    const double d = s.size() / double(rate);
    // Mode, metre, key and chords all follow from the index. Track 4 is a minor march on root 50 +
    // 20 % 12 = 58, with a beat of 0.5 s and the first progression.
    const bool minor = index % 3 == 1;
    const bool march = index % 2 == 0;
    const int root = 50 + (index * 5) % 12;  // keys move round the circle of fourths
    const double beat = march ? 0.5 - 0.02 * (index % 4) : 0.75 + 0.05 * (index % 3);
    const int major_scale[] = {0, 2, 4, 5, 7, 9, 11};
    const int minor_scale[] = {0, 2, 3, 5, 7, 8, 10};
    const int* scale = minor ? minor_scale : major_scale;
    // Chord degrees per bar; each track a rotation of a familiar progression.
    const int progressions[4][4] = {{0, 3, 4, 0}, {0, 5, 3, 4}, {0, 4, 5, 3}, {0, 3, 0, 4}};
    const int* prog = progressions[index % 4];
    const double bar = beat * 4;
    const std::vector<double> pad = {1.0, 0.35, 0.15, 0.06};
    const std::vector<double> lead =
        march ? std::vector<double>{1.0, 0.6, 0.45, 0.25, 0.12} : std::vector<double>{1.0, 0.25, 0.1, 0.05};
    int degree = 4;
    int bar_no = 0;
    // A bar starts only if it ends half a second before the track does. Track 4 lasts 24 s with
    // bars of 2 s, so its eleventh and last bar starts at 20 s.
    for (double t = 0.0; t + bar <= d - 0.5; t += bar, ++bar_no) {
        const int chord = prog[bar_no % 4];
        for (int k = 0; k < 3; ++k) {
            // Every other scale step makes a triad. Chord 4 gives degrees 4, 6 and 8, and degree 8
            // wraps to scale step 1 an octave higher.
            const int deg = chord + 2 * k;
            const int note = root + scale[deg % 7] + 12 * (deg / 7) - 12;
            tone(s, t, bar * 1.3, midi_hz(note), 0.16, pad, bar * 0.12, bar * 0.4);  // overlaps the next chord
        }
        tone(s, t, bar, midi_hz(root + scale[chord % 7] - 24), 0.22, pad, 0.05, bar * 0.4);
        // The melody walks the scale near the chord, with rests in every fourth bar.
        if (bar_no % 4 == 3 && !march)
            continue;
        for (int b = 0; b < 4; ++b) {
            const int step = rng.below(5) - 2;
            degree = std::clamp(degree + step, chord, chord + 7);
            // The first beat lands on a note of the chord, replacing the step just taken; later
            // beats walk on from there. The degree also carries over from bar to bar.
            if (b == 0)
                degree = chord + 2 * rng.below(3);
            const double len = (b == 3 && rng.below(2)) ? beat * 0.5 : beat;
            const int note = root + scale[degree % 7] + 12 * (degree / 7) + 12;
            tone(s, t + b * beat, len * 0.92, midi_hz(note), 0.16, lead, 0.02, len * 0.4, 0.003);
            // A halved last beat is filled by the next scale step, so the bar keeps its length.
            // The walk itself does not move on to that note.
            if (len < beat) {
                const int next = root + scale[(degree + 1) % 7] + 12 * ((degree + 1) / 7) + 12;
                tone(s, t + b * beat + len, len * 0.92, midi_hz(next), 0.14, lead, 0.02, len * 0.4, 0.003);
            }
        }
        if (march) {  // a soft field drum: beats 1 and 3 low, a roll into the next bar
            for (int b = 0; b < 4; ++b) {
                // Beats 1 and 3 weigh the thump, beats 2 and 4 the rattle.
                thump(s, t + b * beat, 0.25, b % 2 ? 0.12 : 0.2, 110, 55, 0.08);
                band_burst(s, rng, t + b * beat, 0.12, b % 2 ? 0.2 : 0.1, 1800, 0.9, 0.04);
            }
            // Every second bar ends in four quick strokes an eighth of a beat apart, filling its
            // last half beat.
            if (bar_no % 2 == 1) {
                for (int r = 0; r < 4; ++r)
                    band_burst(s, rng, t + 3.5 * beat + r * beat / 8, 0.08, 0.1, 1900, 0.9, 0.025);
            }
        }
    }
}

// Distant battle: a low rumble of far guns, single booms and now and then rifle fire.
void rumble_track(Sound& s, int index)
{
    Rng rng(2000 + uint64_t(index));
    const double d = s.size() / double(rate);
    LowPass lp1(60), lp2(60), swell(0.3);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / rate;
        // The rumble swells between 0.2 and 1 over 7 s for the first track and 12 s for the sixth.
        const double slow = 0.6 + 0.4 * std::sin(two_pi * t / (7.0 + index));
        s.add(i, 1.2 * lp2(lp1(rng.noise())) * slow * ar_env(t, d, 2.0, 2.0));
    }
    const double density = 0.9 + 0.35 * (index % 3);
    // A higher density shortens the random gap: at 0.9 booms are 0.4 to 2.8 s apart, at 1.6 at
    // most about 1.8 s. Stopping 2 s before the end leaves room for the 1.6 s thump.
    for (double t = 0.5 + rng.uniform(); t < d - 2.0; t += 0.4 + rng.uniform() * 2.2 / density) {
        const double g = 0.15 + 0.3 * rng.uniform();
        thump(s, t, 1.6, g, 55 + 20 * rng.uniform(), 28, 0.45);
        noise_burst(s, rng, t, 1.5, g * 0.6, 250 + 150 * rng.uniform(), 0.03, 0.4);
    }
    if (index % 2 == 1) {
        for (double t = 3 + rng.uniform() * 4; t < d - 3; t += 5 + rng.uniform() * 6) {
            const int shots = 3 + rng.below(6);
            // The random part of the spacing is multiplied by k, so later shots in a volley stray
            // further from an even beat.
            for (int k = 0; k < shots; ++k)
                noise_burst(s, rng, t + k * (0.09 + 0.05 * rng.uniform()), 0.15, 0.05, 1500, 0.001, 0.03);
        }
    }
}

bool write_sound(const std::filesystem::path& path, Sound& snd, double peak)
{
    // In order: PCM, one channel, the sample rate, 44,100 bytes a second, 2 bytes per sample frame
    // and 16 bits.
    const plat::wave_format f{plat::wave_format_pcm, 1, rate, rate * 2, 2, 16};
    const auto data = finish(snd, peak);
    const auto file = plat::make_wave_file(f, data);
    if (!plat::write_file_atomic(path.string(), file)) {
        std::fprintf(stderr, "make_sounds: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

// Returns 2 for wrong usage, 1 for a failure and 0 when all is written. A failed write lets the
// remaining sounds go on, while an unknown effect name stops the run at once.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <data folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(root / "sound", ec);
    if (ec) {
        std::fprintf(stderr, "make_sounds: cannot make %s: %s\n", (root / "sound").string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    bool ok = true;
    const auto list = effects();
    // With the name check in the loop, equal counts mean that a list without repeats covers all
    // the expected files.
    if (list.size() != sound_effect_files().size()) {
        std::fprintf(stderr, "make_sounds: %zu effects made, %zu named\n", list.size(), sound_effect_files().size());
        return 1;
    }
    uint64_t seed = 1;
    for (const Effect& e : list) {
        const auto names = sound_effect_files();
        if (std::find(names.begin(), names.end(), e.name) == names.end()) {
            std::fprintf(stderr, "make_sounds: \"%s\" is no effect name\n", e.name);
            return 1;
        }
        Sound s(e.seconds);
        Rng rng(seed++);
        e.make(s, rng);
        // The write stands before the && so that it still runs after an earlier failure.
        ok = write_sound(root / "sound" / (std::string(e.name) + ".wav"), s, e.peak) && ok;
    }
    // The tracks are independent: one thread each.
    std::vector<std::thread> threads;
    // Chars rather than bools, because vector<bool> packs its elements into shared words that
    // threads could not write separately. The size is fixed up front, so no element moves while
    // threads run.
    std::vector<char> written(background_tracks, 0);
    for (int i = 0; i < background_tracks; ++i) {
        // The index is copied because the loop changes it; the two references stay valid because
        // the threads are joined before main returns.
        threads.emplace_back([&root, &written, i] {
            const bool music = i < 18;
            const int n = music ? i : i - 18;
            Sound s(music ? 24.0 + 2 * (n % 4) : 22.0 + 2 * n);
            if (music)
                music_track(s, n);
            else
                rumble_track(s, n);
            const std::string name = (music ? "music" : "rumble") + std::to_string(n) + ".wav";
            written[size_t(i)] = write_sound(root / name, s, music ? 0.32 : 0.35);
        });
    }
    // Joining must come before the results are read, and a thread destroyed while still joinable
    // would end the program.
    for (std::thread& t : threads)
        t.join();
    ok = ok && std::all_of(written.begin(), written.end(), [](char w) { return w != 0; });
    return ok ? 0 : 1;
}
