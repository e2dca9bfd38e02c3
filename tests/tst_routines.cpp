// The shared window routines: the file test, the skin, the hover cursor and
// its file, the progress bar's paints, the random visit at start-up, the
// hover rule on a real window, and the end of the program when its database
// is damaged before start-up or under a handler without a trap.
#include "app/form2.h"
#include "app/randomvisit.h"
#include "app/windowroutines.h"
#include "support/program.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestRoutines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A folder counts as existing: callers that need a file find out when
    // they read it.
    void fileExists()
    {
        const QString folder = QStringLiteral(QUILLANE_PROGRAM_DIR);
        QVERIFY(FileExists(cursorFilePath(folder)));
        QVERIFY(FileExists(folder));
        QVERIFY(!FileExists(folder + u"/gone.txt"_s));
        QVERIFY(!FileExists(QString()));
        QVERIFY(!FileExists(folder + QChar(0) + u"/gone.txt"_s)); // not cut at the NUL
    }

    void skin_data()
    {
        QTest::addColumn<QString>("skin"); // what is at the skin's path
        QTest::newRow("present") << u"present"_s;
        QTest::newRow("absent") << u"absent"_s;
        QTest::newRow("a folder") << u"folder"_s;
    }

    // The frames and option buttons take the button face; the push buttons,
    // panes, count box and progress bar keep their own background.
    void skin()
    {
        QFETCH(QString, skin);
        TestEnvironment env;
        const QByteArray shippedSkin = fileBytes(QStringLiteral(QUILLANE_PROGRAM_DIR "/x/o.cjs"));
        if (skin == u"present"_s)
            writeBytes(skinFilePath(env.folder()), shippedSkin);
        else if (skin == u"folder"_s)
            QDir().mkpath(skinFilePath(env.folder()));
        Form1 form(env.environment);
        const bool skinned = skin == u"present"_s;
        const QColor expected = skinned ? form.palette().color(QPalette::Button) : Qt::white;
        QCOMPARE(ApplySkin(&form, env.folder()), skinned);
        QCOMPARE(form.palette().color(QPalette::Window), expected);
        for (const QString& name : u"Frame1 Frame4 Option1 Option8"_s.split(u' '))
            QVERIFY2(control<QWidget>(form, name)->palette().color(QPalette::Window) == expected,
                     qPrintable(name));
        for (const QString& name : u"PushButton1 ListView1 Text1 ProgressBar1"_s.split(u' '))
            QVERIFY2(!control<QWidget>(form, name)->autoFillBackground(), qPrintable(name));
        QCOMPARE(form.styleSheet().toUtf8(), skinned ? shippedSkin : QByteArray());
    }

    void cursorFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loads");
        const QByteArray shipped = fileBytes(QStringLiteral(QUILLANE_PROGRAM_DIR "/HAND-M.CUR"));
        QTest::newRow("shipped") << shipped << true;
        QTest::newRow("not a cursor") << QByteArray("not a cursor") << false;
        // Anything past the picture is ignored, up to a file of one mebibyte.
        // Malformed pictures: tst_base.
        QTest::newRow("1 MiB") << shipped + QByteArray((1 << 20) - shipped.size(), '\0') << true;
        QTest::newRow("1 MiB and a byte")
            << shipped + QByteArray((1 << 20) + 1 - shipped.size(), '\0') << false;
        QTest::newRow("none") << QByteArray() << false;
    }

    void cursorFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loads);
        TestEnvironment env(false);
        createEmptyDatabase(env.databasePath());
        if (!bytes.isNull())
            writeBytes(cursorFilePath(env.folder()), bytes);
        const std::optional<QCursor> cursor = loadCursorFile(cursorFilePath(env.folder()));
        QCOMPARE(bool(cursor), loads);
        if (loads) // the hotspot on the fingertip
            QCOMPARE(cursor->hotSpot(), QPoint(7, 1));
        // Over the buttons both windows show the file's hand, or the arrow.
        const auto form = loadedForm1(env.environment);
        form->lists().firstPane().setNames({u"Ann"_s});
        form->lists().lastPane().setNames({u"Lee"_s});
        control<QAbstractButton>(*form, u"PushButton1"_s)->click();
        Form2* results = form->resultsWindow();
        form->pointer().setMousePointer(MousePointer::Custom);
        results->pointer().setMousePointer(MousePointer::Custom);
        const Qt::CursorShape hand = loads ? Qt::BitmapCursor : Qt::ArrowCursor;
        QCOMPARE(form->cursor().shape(), hand);
        QCOMPARE(results->cursor().shape(), hand);
    }

    void barPaints_data()
    {
        QTest::addColumn<QString>("styleSheet"); // the bar's
        QTest::addColumn<QString>("drawn");      // how else the bar is drawn
        QTest::newRow("the strip that moved") << QString() << QString();
        QTest::newRow("a fill that stretches: the whole bar")
            << u"QProgressBar::chunk { background: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, "
               "stop: 0 red, stop: 1 blue); }"_s
            << QString();
        for (const QString& drawn :
             {u"with its text"_s, u"inverted"_s, u"right to left"_s, u"upright"_s,
              u"in another style"_s, u"told of a value past its range first"_s,
              u"with a range of one value"_s})
            QTest::newRow(qPrintable(drawn + u": the whole bar"_s)) << QString() << drawn;
    }

    // A run's paints, one value after another, leave the window as a whole
    // paint of the bar at each value would.
    void barPaints()
    {
        QFETCH(QString, styleSheet);
        TestEnvironment env;
        const std::unique_ptr<QStyle> otherStyle(QStyleFactory::create(u"Windows"_s));
        QVERIFY(otherStyle);
        const auto form = loadedForm1(env.environment, true);
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto* bar = control<QProgressBar>(*form, u"ProgressBar1"_s);
        bar->setStyleSheet(styleSheet);
        QFETCH(QString, drawn);
        bar->setTextVisible(drawn == u"with its text"_s);
        bar->setInvertedAppearance(drawn == u"inverted"_s);
        if (drawn == u"right to left"_s)
            bar->setLayoutDirection(Qt::RightToLeft);
        if (drawn == u"upright"_s)
            bar->setOrientation(Qt::Vertical);
        if (drawn == u"in another style"_s)
            bar->setStyle(otherStyle.get());
        if (drawn == u"with a range of one value"_s)
            bar->setRange(50, 50);
        const int before = drawn.endsWith(u"first"_s) ? bar->maximum() + 1 : -1;
        bar->repaint();
        const QPoint at = bar->mapTo(form.get(), QPoint());
        const auto shown = [&] {
            return form->screen()
                ->grabWindow(form->winId(), at.x(), at.y(), bar->width(), bar->height())
                .toImage();
        };
        QList<int> wrong;
        for (int value = 1; value <= 100; ++value) {
            bar->setValue(value);
            repaintProgress(bar, value == 1 ? before : value - 1); // before: nothing shown
            const QImage painted = shown();
            bar->repaint();
            if (shown() != painted)
                wrong << value;
        }
        QCOMPARE(wrong, QList<int>());
    }

    // Moves over controls in order, starting from the pointer given: the
    // hand (99) and the default (0) follow the pointer, the busy pointer (11)
    // stays, and controls without a handler keep whatever came last. "Form2"
    // moves over the results window instead.
    void hoverRule_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("end");
        QTest::newRow("hand over a button") << 0 << u"PushButton1"_s << 99;
        QTest::newRow("busy stays") << 11 << u"PushButton1 ListView2 Frame5"_s << 11;
        QTest::newRow("keeps the hand") << 0 << u"PushButton6 Option2 Text1 ProgressBar1"_s << 99;
        QTest::newRow("default over a pane") << 99 << u"ListView1"_s << 0;
        QTest::newRow("keeps the default") << 99 << u"Frame4 Option3 ProgressBar1"_s << 0;
        QTest::newRow("results: hand over Save") << 0 << u"Form2 PushButton2"_s << 99;
        QTest::newRow("results: hand over Back") << 0 << u"Form2 PushButton8"_s << 99;
        QTest::newRow("results: default over an option") << 99 << u"Form2 Option4"_s << 0;
        QTest::newRow("results: default over a frame") << 99 << u"Form2 Frame2"_s << 0;
    }

    void hoverRule()
    {
        QFETCH(int, start);
        QFETCH(QString, path);
        TestEnvironment env;
        const auto form = loadedForm1(env.environment, true);
        QWidget* window = form.get();
        PointerOwner* pointer = &form->pointer();
        if (path.startsWith(u"Form2 "_s)) {
            control<QAbstractButton>(*form, u"PushButton1"_s)->click();
            window = form->resultsWindow();
            pointer = &form->resultsWindow()->pointer();
            path = path.mid(6);
        }
        pointer->setMousePointer(start);
        for (const QString& name : path.split(u' ')) {
            // A list view receives its mouse moves on its viewport.
            QWidget* target = control<QWidget>(*window, name);
            if (auto* view = qobject_cast<QAbstractScrollArea*>(target))
                target = view->viewport();
            QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
        }
        QTEST(pointer->mousePointer(), "end");
    }

    void randomVisit_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<bool>("opens");
        QTest::newRow("00:02:07.5") << 127.5 << true;
        QTest::newRow("00:02:07.75") << 127.75 << false;
    }

    void randomVisit()
    {
        QFETCH(double, time);
        QFETCH(bool, opens);
        TestEnvironment env;
        env.clock.now = time;
        RandomVisit(env.random, env.clock, env.shell);
        QCOMPARE(env.shell.webPages, opens ? QList<QUrl>{ProductWebPage} : QList<QUrl>{});

        // Seeded from the time of day, and one draw used up either way:
        // generation goes on from the second number.
        RandomSource replay;
        replay.seedFromTimeOfDay(time);
        replay.next();
        QCOMPARE(env.random.next(), replay.next());
    }

    // 10,000 starts spread over the day open the page about 100 times; the
    // bounds are 4 standard deviations (about 10 each) either side.
    void randomVisitOpensThePageAboutOnceInAHundred()
    {
        TestEnvironment env;
        for (int i = 0; i < 10000; ++i) {
            env.clock.now = i * 8.64 + 0.37;
            RandomVisit(env.random, env.clock, env.shell);
        }
        QCOMPARE_GE(env.shell.webPages.size(), 60);
        QCOMPARE_LE(env.shell.webPages.size(), 140);
    }

    void aDamagedDatabaseEndsTheProgram_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("before start-up") << u"--run-program"_s;
        QTest::newRow("after start-up") << u"--run-program-then-break-database"_s;
    }

    // Start-up with a damaged database fails before the window is shown,
    // and an option click whose refresh fails after start-up has no trap:
    // either way the whole program shows the failure's description in its
    // notice and ends with status 1. (A missing one fails in the same way:
    // tst_database.)
    void aDamagedDatabaseEndsTheProgram()
    {
        QFETCH(QString, when);
        TestEnvironment env;
        if (when == u"--run-program"_s)
            writeBytes(env.databasePath(), QByteArray(4096, 'x'));
        QCOMPARE(runSelf({when, env.folder()}),
                 u"notice: Quillane|The file %1 is not a Quillane names database.\nexit 1"_s.arg(
                     env.databasePath()));
    }
};

namespace {
// The child of the test above: the whole program in the folder given, which,
// once the window is up and the event loop runs, overwrites names.mdb and
// clicks "Male Only" when asked. Were the program to go on, the test would
// give up on it after a minute.
int runProgramIn(int& argc, char** argv)
{
    ChildProgram child(argc, argv);
    QTimer poll; // for the window, which start-up shows before the event loop runs
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* option = window->findChild<QWidget*>(u"Option2"_s);
                option && window->isVisible()) {
                poll.stop();
                writeBytes(child.environment.programFolder + u"/names.mdb"_s,
                           QByteArray(4096, 'x'));
                QTest::mouseClick(option, Qt::LeftButton);
            }
    });
    if (qstrcmp(argv[1], "--run-program-then-break-database") == 0)
        poll.start(10);
    return runProgram(child.app, child.environment);
}
} // namespace

QUILLANE_TEST_MAIN_WITH_CHILD(TestRoutines, "--run-program", runProgramIn)

#include "tst_routines.moc"
