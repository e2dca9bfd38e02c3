// Times quillane-cli as a script runs it, as a whole process, on a copy of
// the shipped database: the wall time (median of several runs) and the peak
// memory of each run, and the time per name as the count grows. Big output
// files are removed after each run. First the start-up: a few names, no
// names and --version, each run in turn with the yardstick (bench/
// yardstick.cpp, the least that reading the shipped lists costs), so that
// a busy machine slows them alike.
//
// Drawing by census frequency is timed in rounds too, each of its runs
// beside the even draws of the same round.
//
//   bench_cli           every case
//   bench_cli quick     the cases up to ten million names
//   bench_cli startup   the start-up alone (BENCH_CLI=PATH: another build's;
//                       BENCH_BASELINE=PATH: that build's cases too, in the
//                       same rounds, for figures before and after a change)
//   bench_cli weighted  the rounds of --weighted alone (BENCH_BASELINE=PATH:
//                       each run beside another build's too)
#include "benchsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

namespace {

constexpr double LimitMB = 64;

struct Measure {
    double ms = 0;
    double peakMB = 0;
    int status = -1;
};

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One whole run: from the fork to the reaped exit, and the child's peak
// resident memory as the kernel kept it. Standard output goes to /dev/null.
Measure runOnce(const std::vector<QByteArray>& arguments)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    Measure measure;
    const double start = now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return measure;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    measure.ms = now() - start;
    measure.peakMB = double(usage.ru_maxrss) / 1024.0;
    measure.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return measure;
}

struct Case {
    const char* label;
    std::vector<QByteArray> options; // after "generate"
    double names;
    int runs;
    double limitMs; // 0: no limit of its own
    bool toFile;    // -o FILE, removed after each run; else standard output
};

struct Spread {
    double median;
    double min;
    double max;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// The start-up cases, each run once in every round beside the yardstick.
bool benchStartup(const QByteArray& database, const QByteArray& output)
{
    constexpr int Rounds = 31;
    // Another build's quillane-cli, for figures before and after a change.
    const QByteArray cli =
        qEnvironmentVariableIsSet("BENCH_CLI") ? qgetenv("BENCH_CLI") : QByteArray(QUILLANE_CLI);
    const QByteArray data(QUILLANE_DATA);
    struct Startup {
        const char* label;
        std::vector<QByteArray> arguments;
        double limitMs; // 0: compared with the yardstick
        std::vector<double> ms = {};
        std::vector<double> ratio = {}; // to the yardstick of the same round
    };
    std::vector<Startup> cases = {
        {"yardstick (read and tidy the three lists)",
         {QUILLANE_YARDSTICK, data + "/male_first_names.txt", data + "/female_first_names.txt",
          data + "/last_names.txt"},
         0},
        {"generate -n 1 -o FILE",
         {cli, "--database", database, "generate", "-n", "1", "-o", output},
         0},
        {"generate -n 0", {cli, "--database", database, "generate", "-n", "0"}, 15},
        {"--version", {cli, "--version"}, 15},
    };
    const std::size_t ours = cases.size();
    if (qEnvironmentVariableIsSet("BENCH_BASELINE")) {
        static const QByteArray baseline = qgetenv("BENCH_BASELINE");
        const char* const labels[] = {"", "baseline: generate -n 1 -o FILE",
                                      "baseline: generate -n 0", "baseline: --version"};
        for (std::size_t i = 1; i < ours; ++i) {
            Startup c = cases[i];
            c.label = labels[i];
            c.arguments[0] = baseline;
            c.limitMs = -1; // not judged
            cases.push_back(c);
        }
    }
    for (Startup& c : cases)
        runOnce(c.arguments); // into the page cache
    for (int round = 0; round < Rounds; ++round) {
        double yardstick = 0;
        for (Startup& c : cases) {
            const Measure m = runOnce(c.arguments);
            if (m.status != 0) {
                std::printf("%s: failed\n", c.label);
                return false;
            }
            if (&c == &cases.front())
                yardstick = m.ms;
            c.ms.push_back(m.ms);
            c.ratio.push_back(m.ms / yardstick);
        }
    }
    bool ok = true;
    std::printf("Start-up, %d rounds, wall ms (median, min, max) and the ratio to the "
                "yardstick of the same round (median):\n",
                Rounds);
    for (const Startup& c : cases) {
        const Spread ms = spread(c.ms);
        const double ratio = spread(c.ratio).median;
        const bool judged = &c != &cases.front() && c.limitMs >= 0;
        const bool fine = c.limitMs > 0 ? ms.median <= c.limitMs : ratio <= 1.0;
        if (judged)
            ok = ok && fine;
        std::printf("  %-42s %6.1f %6.1f %6.1f  x%.2f", c.label, ms.median, ms.min, ms.max, ratio);
        if (judged) {
            if (c.limitMs > 0)
                std::printf(" (limit %.0f ms)", c.limitMs);
            else
                std::printf(" (limit: the yardstick)");
            std::printf(": %s", fine ? "ok" : "OVER");
        }
        std::printf("\n");
    }
    std::fflush(stdout);
    QFile::remove(QFile::decodeName(output));
    return ok;
}

// Drawing by census frequency, in rounds: in each, the even draws and the
// weighted ones of this build, and of another one (BENCH_BASELINE) when given,
// so that a busy machine slows the runs of a round alike. The weighted
// lines to a file are held to 1.2 times the even ones of their round, and
// 100M weighted lines to a second.
bool benchWeighted(const QByteArray& database, const QByteArray& output, bool quick)
{
    const int rounds = quick ? 3 : 9;
    struct Paired {
        const char* label;
        std::vector<QByteArray> options; // after "generate"
        bool toFile;
        double limitMs; // 0: none of its own
    };
    std::vector<Paired> cases = {
        {"1M lines to a file", {"-n", "1000000"}, true, 0},
        {"1M --weighted lines to a file", {"-n", "1000000", "--weighted"}, true, 0},
        {"100M --weighted lines to /dev/null", {"-n", "100000000", "--weighted"}, false, 1000},
    };
    if (quick)
        cases.pop_back(); // more than ten million names
    std::vector<QByteArray> builds{QUILLANE_CLI};
    if (qEnvironmentVariableIsSet("BENCH_BASELINE"))
        builds.push_back(qgetenv("BENCH_BASELINE"));
    // By build, then case: each round's wall ms and peak memory.
    std::vector<std::vector<std::vector<double>>> ms(
        builds.size(), std::vector<std::vector<double>>(cases.size()));
    double peak = 0;
    for (int round = -1; round < rounds; ++round) { // round -1 fills the page cache
        for (std::size_t b = 0; b < builds.size(); ++b) {
            for (std::size_t c = 0; c < cases.size(); ++c) {
                std::vector<QByteArray> arguments{builds[b], "--database", database, "generate"};
                arguments.insert(arguments.end(), cases[c].options.begin(), cases[c].options.end());
                if (cases[c].toFile)
                    arguments.insert(arguments.end(), {"-o", output});
                const Measure m = runOnce(arguments);
                QFile::remove(QFile::decodeName(output));
                if (m.status != 0) {
                    std::printf("%s: %s failed\n", cases[c].label, builds[b].constData());
                    return false;
                }
                if (round >= 0)
                    ms[b][c].push_back(m.ms);
                peak = std::max(peak, m.peakMB);
            }
        }
    }
    const auto ratios = [&](std::size_t b, std::size_t c, std::size_t ob, std::size_t oc) {
        std::vector<double> r;
        for (int i = 0; i < rounds; ++i)
            r.push_back(ms[b][c][std::size_t(i)] / ms[ob][oc][std::size_t(i)]);
        return spread(r);
    };
    bool ok = peak <= LimitMB;
    std::printf("--weighted, %d rounds, wall ms (median, min, max); peak %.1f MB (limit %.0f)\n",
                rounds, peak, LimitMB);
    for (std::size_t b = 0; b < builds.size(); ++b) {
        std::printf(" %s\n", builds[b].constData());
        for (std::size_t c = 0; c < cases.size(); ++c) {
            const Spread t = spread(ms[b][c]);
            std::printf("  %-36s %7.1f %7.1f %7.1f", cases[c].label, t.median, t.min, t.max);
            if (b == 0 && cases[c].limitMs > 0) {
                ok = ok && t.median <= cases[c].limitMs;
                std::printf(" (limit %.0f): %s", cases[c].limitMs,
                            t.median <= cases[c].limitMs ? "ok" : "OVER");
            }
            if (b > 0) {
                const Spread r = ratios(0, c, b, c);
                std::printf("  this build / it: x%.2f x%.2f x%.2f", r.median, r.min, r.max);
            }
            std::printf("\n");
        }
        const Spread r = ratios(b, 1, b, 0);
        std::printf("  weighted / even to a file, by round:  x%.2f x%.2f x%.2f", r.median, r.min,
                    r.max);
        if (b == 0) {
            ok = ok && r.median <= 1.2;
            std::printf(" (limit 1.2): %s", r.median <= 1.2 ? "ok" : "OVER");
        }
        std::printf("\n");
    }
    std::fflush(stdout);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const bool quick = mode == "quick";
    QTemporaryDir folder;
    const QString database = Bench::shippedDatabaseCopy(folder);
    const QByteArray output = QFile::encodeName(folder.filePath(QStringLiteral("names.out")));

    const std::vector<Case> cases = {
        {"1M text to a file (the first benchmark)",
         {"-n", "1000000", "--format", "text"},
         1e6,
         7,
         500,
         true},
        {"1M --unique lines to a file", {"-n", "1000000", "--unique"}, 1e6, 7, 400, true},
        {"1M lines to /dev/null", {"-n", "1000000"}, 1e6, 7, 0, false},
        // Columns of their own: ids, full names and the gender of each first name.
        {"1M csv, every column, to a file",
         {"-n", "1000000", "--format", "csv", "--columns",
          "id,first_name,last_name,full_name,gender"},
         1e6,
         7,
         0,
         true},
        {"1M jsonl, id and full name, to a file",
         {"-n", "1000000", "--format", "jsonl", "--columns", "id,full_name"},
         1e6,
         7,
         0,
         true},
        {"10M lines to /dev/null", {"-n", "10000000"}, 1e7, 5, 0, false},
        {"100M lines to /dev/null", {"-n", "100000000"}, 1e8, 3, 3000, false},
        {"100M lines to a file", {"-n", "100000000"}, 1e8, 3, 6000, true},
    };

    if (mode == "weighted")
        return benchWeighted(QFile::encodeName(database), output, false) ? 0 : 1;
    bool ok = benchStartup(QFile::encodeName(database), output);
    if (mode == "startup")
        return ok ? 0 : 1;
    for (const Case& c : cases) {
        if (quick && c.names > 1e7)
            continue;
        std::vector<QByteArray> arguments{QByteArray(QUILLANE_CLI), "--database",
                                          QFile::encodeName(database), "generate"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        if (c.toFile)
            arguments.insert(arguments.end(), {"-o", output});

        if (c.names <= 1e6)
            runOnce(arguments); // the files and the program into the page cache
        std::vector<Measure> runs;
        double fileMB = 0;
        for (int i = 0; i < c.runs; ++i) {
            runs.push_back(runOnce(arguments));
            fileMB = double(QFile(QFile::decodeName(output)).size()) / 1e6;
            QFile::remove(QFile::decodeName(output));
        }
        if (std::any_of(runs.begin(), runs.end(), [](const Measure& m) { return m.status != 0; })) {
            std::printf("%s: quillane-cli failed\n", c.label);
            return 1;
        }
        std::sort(runs.begin(), runs.end(),
                  [](const Measure& a, const Measure& b) { return a.ms < b.ms; });
        const Measure& median = runs[runs.size() / 2];
        double peak = 0;
        for (const Measure& m : runs)
            peak = std::max(peak, m.peakMB);
        const bool fine = (c.limitMs == 0 || median.ms <= c.limitMs) && peak <= LimitMB;
        ok = ok && fine;
        std::printf("%-42s median %6.0f ms, best %6.0f ms", c.label, median.ms, runs.front().ms);
        if (c.limitMs > 0)
            std::printf(" (limit %.0f)", c.limitMs);
        std::printf("; %.1f ns a name; peak %.1f MB (limit %.0f)", median.ms * 1e6 / c.names, peak,
                    LimitMB);
        if (c.toFile)
            std::printf("; file %.1f MB", fileMB);
        std::printf(": %s\n", fine ? "ok" : "OVER");
        std::fflush(stdout);
    }
    return benchWeighted(QFile::encodeName(database), output, quick) && ok ? 0 : 1;
}
