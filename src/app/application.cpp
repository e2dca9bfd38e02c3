#include "app/application.h"

#include "app/environment.h"
#include "app/form1.h"
#include "app/programicon.h"
#include "base/dialogs.h"
#include "base/failure.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {
constexpr int FailureExitStatus = 1;

// A run of a million names fills some 20 MB of fresh memory at once: its
// rows and the list's table of row heights. Fresh memory costs a fault per
// 4 kB page, on a virtual machine some 12 µs each: 50 ms a run. So blocks
// below 32 MB come from the heap, which keeps what a run frees for the next,
// and the heap's first hundred megabytes take huge pages, where one fault
// fills 2 MB. Nothing is touched here; only address space is set aside.
void prepareHeapForRuns()
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    constexpr int Block = 30 << 20;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    void* block = std::malloc(Block);
    if (!block)
        return;
    constexpr std::uintptr_t HugePage = std::uintptr_t(2) << 20;
    const std::uintptr_t from =
        (reinterpret_cast<std::uintptr_t>(block) + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(sbrk(0));
    // The block lies below the heap's end unless the heap could not grow
    // and it was mapped elsewhere; then nothing is advised.
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    std::free(block);
#endif
}
} // namespace

QuillaneApplication::QuillaneApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    prepareHeapForRuns();
    setOrganizationName(u"Varnholt"_s);
    setApplicationName(u"Quillane"_s);
    // No display name: the window system integration would append it to
    // every title. The desktop file still ties the windows to the program's
    // entry and icon.
    setDesktopFileName(u"quillane"_s);
    setWindowIcon(programIcon());
}

bool QuillaneApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        endOnFailure();
    }
}

void QuillaneApplication::endOnFailure()
{
    const QString description = escapeControlCharacters(describeCurrentException());
    std::fprintf(stderr, "quillane: %s\n", qUtf8Printable(description));
    if (m_dialogs) {
        m_dialogs->messageBox(u"Quillane cannot go on and will close.\n\n"_s + description,
                              ApplicationTitle, MessageIcon::Critical);
    }
    // Nothing is left to save: every setting was written when it changed,
    // and no database connection outlives its operation.
    std::fflush(nullptr);
    std::_Exit(FailureExitStatus);
}

int runProgram(QuillaneApplication& app, Environment& environment)
{
    try {
        Form1 form(environment);
        form.Form_Load();
        form.show();
        return app.exec();
    } catch (...) {
        app.endOnFailure();
    }
}
