// Times generation: the whole "Start Generating" click on the shipped
// database with "Both" for 1,000,001 names, from the click to the results
// window shown, with the process's peak memory before and after; and the bare
// generator (draws, tidying, rows) without any window. First the window's
// start, without the splash: a process of its own each time, from main() to
// the main window painted, and from its spawn to its end.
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

void benchClick(const QString& folder)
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
    std::printf("Start Generating, built-in list, Both, %d names (%d rows, %lld + %lld in the "
                "panes):\n",
                Names, rows, static_cast<long long>(form.lists().firstPane().count()),
                static_cast<long long>(form.lists().lastPane().count()));
    std::printf("  click to results window shown: %.1f ms wall, %.1f ms of processor time "
                "(goal 80 ms)\n",
                shownMs, shownCpuMs);
    std::printf("  click to results window painted: %.1f ms\n", paintedMs);
    std::printf("  peak memory: %.1f MB before, %.1f MB after, %.1f MB more (goal 48 MB)\n",
                before / 1024.0, after / 1024.0, (after - before) / 1024.0);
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

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void benchStart(const char* self, const QString& folder)
{
    QTemporaryDir settingsFolder;
    {
        // The splash's pause is the greeting's, not the start's.
        QSettings ini(settingsFolder.filePath(u"Varnholt.ini"_s), QSettings::IniFormat);
        ini.setValue(u"Quillane/ShowAgain"_s, u"1"_s);
    }
    const QByteArray program(self), where = QFile::encodeName(folder),
                                    settings = QFile::encodeName(settingsFolder.path());
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>("start"),
                    const_cast<char*>(where.constData()), const_cast<char*>(settings.constData()),
                    nullptr};
    std::vector<double> painted, whole;
    for (int run = 0; run < 12; ++run) {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipe[0]);
        const double start = nowMs();
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        char text[64] = {};
        const ssize_t got = spawned == 0 ? ::read(pipe[0], text, sizeof text - 1) : -1;
        ::close(pipe[0]);
        int status = 0;
        if (spawned == 0)
            waitpid(pid, &status, 0);
        const double end = nowMs();
        if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("the window's start failed\n");
            return;
        }
        if (run == 0)
            continue; // the files and the program into the page cache
        painted.push_back(std::atof(text));
        whole.push_back(end - start);
    }
    std::sort(painted.begin(), painted.end());
    std::sort(whole.begin(), whole.end());
    std::printf("Start, built-in list, Both, no splash, %zu runs (median, min, max):\n"
                "  main() to the main window painted: %.1f, %.1f, %.1f ms\n"
                "  spawn to the process's end: %.1f, %.1f, %.1f ms\n",
                painted.size(), painted[painted.size() / 2], painted.front(), painted.back(),
                whole[whole.size() / 2], whole.front(), whole.back());
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (argc == 4 && QByteArrayView(argv[1]) == "start")
        return startWindow(argc, argv, sinceMain);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());

    // The program's own application object: the click runs on its heap.
    QuillaneApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = Bench::shippedDatabaseCopy(folder);

    benchStart(argv[0], folder.path());
    // The click first, so its memory figures are not raised by the core runs.
    benchClick(folder.path());
    benchCore(path);
    return 0;
}
