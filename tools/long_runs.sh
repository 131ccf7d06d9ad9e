#!/bin/sh
# The long computer-against-computer runs (not part of CI). Each run keeps its
# autoplay output and /usr/bin/time -v figures in the log folder, and the summary
# table at the end lists for each: battles, objective changes, losses, findings,
# stack growth, peak memory and time.
#
#   tools/long_runs.sh [--build DIR] [--asan-build DIR] [--logs DIR] SECTION...
#
# Sections:
#   sanitized  small sample 200 and 1000 turns under the sanitizer build
#   straight   small sample 100 turns, medium 50 turns (normal build)
#   resume     the computer's determinism battery, 100 turns with save and resume
#   quality    the computer against random orders, both ways round: 20 seeds on the
#              small sample, 10 on the medium; counts the games the computer ends
#              ahead on victory points
#   coast      the coast sample (every rule has its use there) at each intelligence level:
#              the computer on both forces for 30 turns, 3 seeds, with how often each rule
#              ran (summed); and the computer against random orders, both ways round, 20
#              seeds each, counting the games the computer ends ahead on victory points
#   maximal    maximal sample 10 turns (normal build; slow)
#   exact      the whole-game check: the medium and the maximal samples at every level,
#              the plain readings against the fast paths on 1 and 15 threads, for
#              EXACT_TURNS game turns (3; slow)
#   all        every section, maximal last
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
asan="$root/build-asan"
logs=/tmp/long_runs
quality_turns_small=${QUALITY_TURNS_SMALL:-60}
quality_turns_medium=${QUALITY_TURNS_MEDIUM:-30}
sections=""
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift 2 ;;
    --asan-build) asan=$2; shift 2 ;;
    --logs) logs=$2; shift 2 ;;
    sanitized | straight | resume | quality | coast | exact | maximal) sections="$sections $1"; shift ;;
    all) sections="sanitized straight resume quality coast exact maximal"; shift ;;
    *) echo "usage: $0 [--build DIR] [--asan-build DIR] [--logs DIR] sanitized|straight|resume|quality|coast|exact|maximal|all..." >&2; exit 2 ;;
    esac
done
[ -n "$sections" ] || { echo "$0: no section given" >&2; exit 2; }
mkdir -p "$logs"
scenarios="$build/data/Scenarios"
small="$scenarios/Border Crossing.SCE"
medium="$scenarios/Harrow Gap.SCE"
maximal="$scenarios/Grand Campaign.SCE"
coast="$scenarios/Kestrel Coast.SCE"
coast_turns=${COAST_TURNS:-30}
failed=0

# run NAME AUTOPLAY ARGS...: one game, its summary and peak memory into the table.
run() {
    name=$1; shift
    /usr/bin/time -v -o "$logs/$name.time" "$@" >"$logs/$name.out" 2>"$logs/$name.err"
    rc=$?
    [ $rc -eq 0 ] || failed=1
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$logs/$name.time")
    summary=$(grep '^summary' "$logs/$name.out" | cut -d' ' -f2-)
    echo "$name rc=$rc peak_kb=$peak $summary" | tee -a "$logs/table.txt"
}

# ahead NAME FILE TURNS SEEDS MODE [ARGS...]: the computer against random orders over
# seeds 1..SEEDS; prints how many games the computer ends ahead on victory points
# (victory_balance is force 2 minus force 1).
ahead() {
    a_name=$1 a_file=$2 a_turns=$3 a_seeds=$4 a_mode=$5
    shift 5
    a_ahead=0
    a_seed=1
    while [ $a_seed -le $a_seeds ]; do
        run "$a_name-$a_mode-$a_seed" "$build/tools/autoplay" --seed $a_seed --turns $a_turns --mode $a_mode "$@" "$a_file"
        balance=$(sed -n 's/.*victory_balance=\(-*[0-9]*\).*/\1/p' "$logs/$a_name-$a_mode-$a_seed.out")
        if [ -n "$balance" ]; then
            if [ $a_mode = computer-random ] && [ "$balance" -lt 0 ]; then a_ahead=$((a_ahead + 1)); fi
            if [ $a_mode = random-computer ] && [ "$balance" -gt 0 ]; then a_ahead=$((a_ahead + 1)); fi
        fi
        a_seed=$((a_seed + 1))
    done
    echo "$a_name $a_mode: the computer ends ahead in $a_ahead of $a_seeds games" | tee -a "$logs/table.txt"
}

for s in $sections; do
    case $s in
    sanitized)
        run small-200-asan "$asan/tools/autoplay" --seed 1 --turns 200 --mode computer "$small"
        run small-1000-asan "$asan/tools/autoplay" --seed 2 --turns 1000 --mode computer "$small"
        ;;
    straight)
        run small-100 "$build/tools/autoplay" --seed 1 --turns 100 --mode computer "$small"
        run medium-50 "$build/tools/autoplay" --seed 1 --turns 50 --mode computer "$medium"
        ;;
    exact)
        ASHFALL_WHOLE_GAME_TURNS=${EXACT_TURNS:-3} /usr/bin/time -v -o "$logs/exact.time" "$build/tests/opponent_tests" \
            --gtest_filter='WholeGame*' >"$logs/exact.out" 2>&1 || failed=1
        echo "exact $(tail -1 "$logs/exact.out")" | tee -a "$logs/table.txt"
        ;;
    resume)
        ASHFALL_BATTERY_TURNS=100 /usr/bin/time -v -o "$logs/resume.time" "$build/tests/opponent_tests" \
            --gtest_filter='*ComputerDeterminism*' >"$logs/resume.out" 2>&1 || failed=1
        echo "resume $(tail -1 "$logs/resume.out")" | tee -a "$logs/table.txt"
        ;;
    quality)
        for sample in small medium; do
            if [ $sample = small ]; then file=$small; seeds=20; turns=$quality_turns_small; else file=$medium; seeds=10; turns=$quality_turns_medium; fi
            for mode in computer-random random-computer; do
                ahead "quality-$sample" "$file" $turns $seeds $mode
            done
        done
        ;;
    coast)
        for level in weak moderate strong; do
            # How often each rule ran in the computer's own games (rules=kind:n,... summed).
            totals=""
            for seed in 1 2 3; do
                run "coast-$level-$seed" "$build/tools/autoplay" --seed $seed --turns $coast_turns --mode computer \
                    --intelligence $level "$coast"
                counts=$(sed -n 's/.* rules=\([^ ]*\).*/\1/p' "$logs/coast-$level-$seed.out")
                totals="$totals,$counts"
            done
            summed=$(echo "$totals" | tr ',' '\n' | awk -F: 'NF == 2 { n[$1] += $2; if (!($1 in seen)) { seen[$1] = 1; order[++k] = $1 } }
                END { for (i = 1; i <= k; ++i) printf "%s%s:%d", (i > 1 ? "," : ""), order[i], n[order[i]] }')
            echo "coast $level rules: $summed" | tee -a "$logs/table.txt"
            for mode in computer-random random-computer; do
                ahead "coast-$level" "$coast" $coast_turns 20 $mode --intelligence $level
            done
        done
        ;;
    maximal)
        run maximal-10 "$build/tools/autoplay" --seed 1 --turns 10 --mode computer --threads 0 "$maximal"
        ;;
    esac
done
exit $failed
