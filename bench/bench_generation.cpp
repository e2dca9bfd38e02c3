// Times generation: the whole "Start Generating" click on the shipped
// database with "Both" for 1,000,001 names, from the click to the results
// window shown, with the process's peak memory before and after, in a
// process of its own each time; and the bare generator (draws, tidying,
// rows) without any window. First the window's start, without the splash:
// a process of its own each time, from main() to the main window painted,
// and from its spawn to its end.
#include "app/application.h"
#include "app/environment.h"
#include "app/form1.h"
#include "app/form2.h"
#include "base/clock.h"
#include "base/dialogs.h"
#include "base/settings.h"
#include "base/shell.h"
#include "benchsupport.h"
#include "generate/generation.h"
#include "generate/randomsource.h"
#include "names/namelists.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace Qt::StringLiterals;

namespace {

constexpr int Names = 1000001;

// One click in a process of its own (the child of benchClick): prints the
// milliseconds to the results window shown and painted, the processor
// milliseconds, the peak kilobytes before and after, and the rows.
int clickOnce(const QString& folder)
{
    Bench::SilentDialogs dialogs;
    Settings settings;
    Bench::NoShell shell;
    SystemClock clock;
    RandomSource random;
    random.seed(20240601);
    Environment environment{dialogs, settings, shell, clock, random, folder};

    Form1 form(environment);
    form.Form_Load(); // "Both" from the built-in list: the start-up choice
    form.show();
    // Just below the bound: rounds up to 1,000,001 names.
    form.findChild<QLineEdit*>(u"Text1"_s)->setText(QLocale::system().toString(1000000.6, 'f', 1));
    QApplication::processEvents();

    const long before = Bench::peakKilobytes();
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = Bench::processorMs();
    form.findChild<QPushButton*>(u"PushButton1"_s)->click();
    const double shownMs = double(timer.nsecsElapsed()) / 1e6;
    const double shownCpuMs = Bench::processorMs() - cpuStart;
    // The first paint of the results window, with its list laid out.
    Form2* results = form.resultsWindow();
    if (results)
        results->repaint();
    QApplication::processEvents();
    const double paintedMs = double(timer.nsecsElapsed()) / 1e6;
    const long after = Bench::peakKilobytes();
    const int rows = results ? results->results().rowCount() : -1;
    std::printf("%.3f %.3f %.3f %ld %ld %d\n", shownMs, paintedMs, shownCpuMs, before, after, rows);
    return rows == Names ? 0 : 1;
}

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs the bench program itself in the mode given (its main() says what
// each does) on the folders given, runs times, the first of them only to
// fill the page cache: each later run's standard output, and the
// milliseconds from its spawn to its end. None, and a line that says so,
// when a run fails.
std::vector<std::pair<QByteArray, double>> runChildren(const char* self, const char* mode,
                                                       const QString& folder,
                                                       const QString& settingsFolder, int runs)
{
    const std::vector<QByteArray> arguments{mode, QFile::encodeName(folder),
                                            QFile::encodeName(settingsFolder)};
    std::vector<char*> argv{const_cast<char*>(self)};
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    std::vector<std::pair<QByteArray, double>> ran;
    for (int run = 0; run < runs; ++run) {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipe[0]);
        const double start = nowMs();
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        char text[256] = {};
        const ssize_t got = spawned == 0 ? ::read(pipe[0], text, sizeof text - 1) : -1;
        ::close(pipe[0]);
        int status = 0;
        if (spawned == 0)
            waitpid(pid, &status, 0);
        const double end = nowMs();
        if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("the %s failed\n", mode);
            return {};
        }
        if (run > 0)
            ran.emplace_back(QByteArray(text, got), end - start);
    }
    return ran;
}

struct Spread3 {
    double median, min, max;
};

Spread3 spread3(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// The click varies much from process to process on a virtual machine (the
// kernel's pages, the caches), so it is timed in several.
void benchClick(const char* self, const QString& folder, const QString& settingsFolder)
{
    const auto ran = runChildren(self, "click", folder, settingsFolder, 10);
    if (ran.empty())
        return;
    std::vector<double> shown, painted, cpu, more;
    double before = 0, after = 0;
    for (const auto& [text, ms] : ran) {
        const QList<QByteArray> fields = text.simplified().split(' ');
        shown.push_back(fields.value(0).toDouble());
        painted.push_back(fields.value(1).toDouble());
        cpu.push_back(fields.value(2).toDouble());
        before = std::max(before, fields.value(3).toDouble() / 1024);
        after = std::max(after, fields.value(4).toDouble() / 1024);
        more.push_back((fields.value(4).toDouble() - fields.value(3).toDouble()) / 1024);
    }
    const Spread3 s = spread3(shown), p = spread3(painted), c = spread3(cpu), m = spread3(more);
    std::printf("Start Generating, built-in list, Both, %d names, a process each, %zu runs "
                "(median, min, max):\n"
                "  click to results window shown: %.1f, %.1f, %.1f ms (goal 80 ms); "
                "processor time %.1f, %.1f, %.1f ms\n"
                "  click to results window painted: %.1f, %.1f, %.1f ms\n"
                "  peak memory: at most %.1f MB before, %.1f MB after; %.1f, %.1f, %.1f MB more "
                "(goal 48 MB)\n",
                Names, ran.size(), s.median, s.min, s.max, c.median, c.min, c.max, p.median, p.min,
                p.max, before, after, m.median, m.min, m.max);
}

void benchCore(const QString& databasePath)
{
    NameLists lists(databasePath);
    lists.RefreshLists(ListChoice{true, false, true, false, false});
    RandomSource random;
    random.seed(7);
    NameGenerator generator(lists.firstPane().names(), lists.lastPane().names(), random);

    std::vector<double> seconds;
    std::vector<double> cpuSeconds;
    std::size_t rows = 0;
    int updates = 0;
    for (int run = 0; run < 7; ++run) {
        updates = 0;
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = Bench::processorMs();
        const GeneratedNames names = generator.generate(Names, [&updates](int) { ++updates; });
        seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
        cpuSeconds.push_back((Bench::processorMs() - cpuStart) / 1e3);
        rows = names.rows.size();
    }
    std::sort(seconds.begin(), seconds.end());
    std::sort(cpuSeconds.begin(), cpuSeconds.end());
    const double median = seconds[seconds.size() / 2];
    const double cpuMedian = cpuSeconds[cpuSeconds.size() / 2];
    std::printf("Generator alone, %zu names, %d progress updates: median %.1f ms wall, %.1f "
                "million names a second; %.1f ms of processor time, %.1f million names a second "
                "(goal 10)\n",
                rows, updates, median * 1e3, double(rows) / median / 1e6, cpuMedian * 1e3,
                double(rows) / cpuMedian / 1e6);
}

// The child of benchStart: the program's start in the folder given, timed
// from main(); prints the milliseconds.
int startWindow(int argc, char** argv, const QElapsedTimer& sinceMain)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromLocal8Bit(argv[3]));
    QuillaneApplication app(argc, argv);
    Bench::SilentDialogs dialogs;
    Settings settings;
    Bench::NoShell shell;
    SystemClock clock;
    RandomSource random;
    Environment environment{dialogs, settings, shell,
                            clock,   random,   QString::fromLocal8Bit(argv[2])};
    Form1 form(environment);
    form.Form_Load();
    form.show();
    form.repaint();
    QApplication::processEvents();
    std::printf("%.3f\n", double(sinceMain.nsecsElapsed()) / 1e6);
    return form.lists().lastPane().count() > 0 ? 0 : 1;
}

void benchStart(const char* self, const QString& folder, const QString& settingsFolder)
{
    const auto ran = runChildren(self, "start", folder, settingsFolder, 12);
    if (ran.empty())
        return;
    std::vector<double> painted, whole;
    for (const auto& [text, ms] : ran) {
        painted.push_back(text.trimmed().toDouble());
        whole.push_back(ms);
    }
    const Spread3 p = spread3(painted), w = spread3(whole);
    std::printf("Start, built-in list, Both, no splash, %zu runs (median, min, max):\n"
                "  main() to the main window painted: %.1f, %.1f, %.1f ms\n"
                "  spawn to the process's end: %.1f, %.1f, %.1f ms\n",
                ran.size(), p.median, p.min, p.max, w.median, w.min, w.max);
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    const QByteArrayView mode = argc == 4 ? QByteArrayView(argv[1]) : QByteArrayView();
    if (mode == "start")
        return startWindow(argc, argv, sinceMain);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (mode == "click") {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QString::fromLocal8Bit(argv[3]));
        // The program's own application object: the click runs on its heap.
        QuillaneApplication app(argc, argv);
        return clickOnce(QString::fromLocal8Bit(argv[2]));
    }
    QTemporaryDir settingsFolder;
    {
        // The splash's pause is the greeting's, not the start's.
        QSettings ini(settingsFolder.filePath(u"Varnholt.ini"_s), QSettings::IniFormat);
        ini.setValue(u"Quillane/ShowAgain"_s, u"1"_s);
    }
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
    // The program's own application object: the generator alone runs on
    // the heap it prepares, as the window's runs do.
    QuillaneApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = Bench::shippedDatabaseCopy(folder);

    benchStart(argv[0], folder.path(), settingsFolder.path());
    benchClick(argv[0], folder.path(), settingsFolder.path());
    benchCore(path);
    return 0;
}
