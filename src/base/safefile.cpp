#include "base/safefile.h"

#include "base/failure.h"
#include "base/nativepath.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <linux/limits.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int MostLinks = 40;                     // as the kernel follows them
constexpr std::time_t UnheldStaleAfter = 10 * 60; // unlocked and untouched this long
constexpr std::time_t StaleAfter = 24 * 3600;     // the same where locks cannot be seen
constexpr char Prefix[] = ".quillane-";
constexpr char Suffix[] = ".part";
constexpr int RandomLength = 6;

QByteArray joined(const QByteArray& folder, const QByteArray& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith('/') ? QByteArray(folder + name) : QByteArray(folder + '/' + name);
}

// The parts of a path but the empty ones and ".".
QList<QByteArray> partsOf(const QByteArray& path)
{
    QList<QByteArray> parts;
    for (const QByteArray& part : path.split('/')) {
        if (!part.isEmpty() && part != ".")
            parts.append(part);
    }
    return parts;
}

const char* orHere(const QByteArray& folder)
{
    return folder.isEmpty() ? "." : folder.constData();
}

// A link in /proc/self/fd and its kin stands for an open file, which may
// be a pipe or a deleted file: it is no path to replace.
bool inProcessFiles(const QByteArray& folder)
{
    struct statfs info {};
    return ::statfs(orHere(folder), &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

// Whether an entry of owner in folder was put there by someone else in a
// folder that anyone may add to, such as /tmp (sticky and world-writable):
// the kernel's rule for links, which follows neither such links nor opens
// such FIFOs for a process that made its own file there.
bool planted(const QByteArray& folder, uid_t owner)
{
    struct stat shared {};
    return ::stat(orHere(folder), &shared) == 0 && (shared.st_mode & S_ISVTX)
           && (shared.st_mode & S_IWOTH) && owner != shared.st_uid && owner != ::geteuid();
}

// Whether a writer holds the lock on the file; nothing when the file
// system cannot tell.
std::optional<bool> held(int folder, const char* name)
{
    const int fd =
        ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool asked = ::fcntl(fd, F_OFD_GETLK, &lock) == 0;
    ::close(fd);
    if (!asked)
        return std::nullopt;
    return lock.l_type != F_UNLCK;
}

// Whether name is one of our temporary files whose writer is provably
// gone. A process id says nothing of a writer in another PID namespace or
// on another machine sharing the folder: only the lock does.
bool isStale(int folder, const char* name, std::time_t now)
{
    const std::size_t length = std::strlen(name);
    const std::size_t prefix = sizeof Prefix - 1, suffix = sizeof Suffix - 1;
    if (length <= prefix + suffix || std::strncmp(name, Prefix, prefix) != 0
        || std::strcmp(name + length - suffix, Suffix) != 0)
        return false;
    // PID-XXXXXX between them.
    const QByteArray middle(name + prefix, qsizetype(length - prefix - suffix));
    const qsizetype dash = middle.indexOf('-');
    if (dash <= 0 || middle.size() - dash - 1 != RandomLength)
        return false;
    bool number = false;
    if (middle.left(dash).toInt(&number) <= 0 || !number)
        return false;
    for (const char c : middle.mid(dash + 1)) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    struct stat info {};
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)
        || info.st_uid != ::geteuid())
        return false;
    // Untouched for a while as well: a writer takes its lock a moment after
    // making the file, and a writer of its own may put a new one in its place.
    const std::optional<bool> locked = held(folder, name);
    return !locked.value_or(false)
           && now - info.st_mtime > (locked ? UnheldStaleAfter : StaleAfter);
}

void removeStale(int folder)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (isStale(::dirfd(dir), entry->d_name, now))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace

// What a path leads to: the last part's folder (links resolved), its name
// there and what it is; direct for an open file of /proc.
struct SafeFile::Found {
    QByteArray folder;
    QByteArray name;
    bool exists = false;
    bool direct = false;
    struct stat info {};
};

SafeFile::SafeFile(const QString& path)
    : SafeFile(path, Mode::Replace)
{
}

SafeFile::SafeFile(const QString& path, Mode mode)
    : m_path(path)
    , m_mode(mode)
{
    if (path.isEmpty())
        fail(ENOENT);
    const Found found = resolve(nativePath(path), mode != Mode::CreateNew);
    m_folderPath = found.folder;
    m_name = found.name;
    if (found.direct) {
        if (mode == Mode::ReplaceRegular)
            fail(u"it is not a regular file"_s);
        openDirect(found);
        return;
    }
    do {
        m_folder = ::open(orHere(m_folderPath), O_PATH | O_DIRECTORY | O_CLOEXEC);
    } while (m_folder < 0 && errno == EINTR);
    if (m_folder < 0)
        fail(errno);
    if (found.exists) {
        const mode_t kind = found.info.st_mode;
        if (mode == Mode::CreateNew)
            fail(EEXIST);
        if (S_ISDIR(kind))
            fail(EISDIR);
        if (!S_ISREG(kind)) {
            if (mode == Mode::ReplaceRegular)
                fail(u"it is not a regular file"_s);
            if (S_ISFIFO(kind) && planted(m_folderPath, found.info.st_uid))
                fail(EACCES);
            openDirect(found);
            return;
        }
        // The folder may let anyone replace the file; its own mode says
        // whether this user may change it.
        if (::faccessat(m_folder, m_name.constData(), W_OK, AT_EACCESS) != 0)
            fail(errno);
        m_existed = true;
        m_targetMode = kind;
        m_targetOwner = found.info.st_uid;
        m_targetGroup = found.info.st_gid;
    }
    openTemporary();
}

// Walks the path a part at a time, following links by hand so that the
// rule of shared folders sees each one, a folder's link as well.
SafeFile::Found SafeFile::resolve(const QByteArray& path, bool followLast) const
{
    if (path.endsWith('/'))
        fail(EISDIR);
    QByteArray done = path.startsWith('/') ? QByteArray("/") : QByteArray();
    QList<QByteArray> rest = partsOf(path);
    int links = 0;
    while (!rest.isEmpty()) {
        const QByteArray part = rest.takeFirst();
        const bool last = rest.isEmpty();
        if (part == "..") {
            // What is done holds no links: its folder is the way back.
            if (done.isEmpty() || done.endsWith(".."))
                done = joined(done, part);
            else if (done != "/")
                done = done.lastIndexOf('/') > 0 ? done.left(done.lastIndexOf('/'))
                                                 : QByteArray(done.startsWith('/') ? "/" : "");
            continue;
        }
        const QByteArray next = joined(done, part);
        Found found{done, part};
        if (::lstat(next.constData(), &found.info) != 0) {
            if (errno == ENOENT && last)
                return found; // a new name (perhaps a dangling link's target)
            fail(errno);
        }
        found.exists = true;
        if (S_ISLNK(found.info.st_mode) && (followLast || !last)) {
            if (++links > MostLinks)
                fail(ELOOP);
            if (last && inProcessFiles(done)) {
                found.direct = true;
                return found;
            }
            if (planted(done, found.info.st_uid))
                fail(EACCES);
            QByteArray target(qsizetype(found.info.st_size > 0 ? found.info.st_size : 4096) + 1,
                              '\0');
            const ssize_t length = ::readlink(next.constData(), target.data(), target.size());
            if (length < 0)
                fail(errno);
            target.truncate(length);
            if (target.startsWith('/'))
                done = "/";
            rest = partsOf(target) + rest;
            continue;
        }
        if (last)
            return found;
        if (!S_ISDIR(found.info.st_mode))
            fail(ENOTDIR);
        done = next;
    }
    fail(EISDIR); // the path names a folder: "/", "." or a link to one
}

void SafeFile::openDirect(const Found& found)
{
    // Appending, as what stands behind /dev/stdout may be a log that the
    // shell opened for appending. Only an open file of /proc is reached
    // through its link; anything else must be what was looked at.
    m_direct = true;
    const int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC;
    do {
        m_fd = found.direct ? ::open(joined(m_folderPath, m_name).constData(), flags)
                            : ::openat(m_folder, m_name.constData(), flags | O_NOFOLLOW);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
        fail(errno);
    struct stat opened {};
    if (!found.direct
        && (::fstat(m_fd, &opened) != 0 || opened.st_dev != found.info.st_dev
            || opened.st_ino != found.info.st_ino)) {
        ::close(std::exchange(m_fd, -1));
        fail(EAGAIN);
    }
}

SafeFile::~SafeFile()
{
    discard();
    if (m_folder >= 0)
        ::close(m_folder);
}

QString SafeFile::temporaryPrefix(pid_t pid)
{
    return QString::fromLatin1(Prefix) + QString::number(pid) + u'-';
}

QString SafeFile::temporaryPath() const
{
    if (m_temporary.isEmpty())
        return {};
    const QByteArray beside = joined(m_folderPath, m_temporary);
    // A folder near the longest path leaves no room for the name: the
    // folder's open handle reaches it by a short way.
    if (beside.size() < PATH_MAX)
        return pathFromNative(beside);
    return pathFromNative(
        QByteArray("/proc/self/fd/" + QByteArray::number(m_folder) + '/' + m_temporary));
}

void SafeFile::fail(int error) const
{
    fail(QString::fromLocal8Bit(std::strerror(error)));
}

void SafeFile::fail(const QString& reason) const
{
    throw Failure(
        u"The file %1 could not be saved: %2"_s.arg(QDir::toNativeSeparators(m_path), reason));
}

void SafeFile::openTemporary()
{
    removeStale(m_folder);
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // A file being replaced may be private: its contents are not shown to
    // others on the way. A new file is made as any new file is.
    const mode_t mode = m_existed ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = QFile::encodeName(temporaryPrefix(::getpid()));
        for (int i = 0; i < RandomLength; ++i)
            name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
        name += Suffix;
        m_fd = ::openat(m_folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            m_temporary = name;
            // Held until the file has its name; where locks cannot be had,
            // the day of the age rule protects the file.
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            if (::fcntl(m_fd, F_OFD_SETLK, &lock) == 0)
                m_lock = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
            return;
        }
        if (errno != EEXIST && errno != EINTR)
            fail(errno);
    }
    fail(EEXIST);
}

void SafeFile::write(QByteArrayView bytes)
{
    if (m_fd < 0 || m_failed)
        fail(EBADF);
    const WriteSignalsHeld held;
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, std::size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            m_failed = true;
            fail(error);
        }
        data += written;
        left -= written;
    }
}

void SafeFile::commit()
{
    if (m_fd < 0 || m_failed)
        fail(EBADF);
    const auto failAndDiscard = [this](int error) {
        m_failed = true;
        discard();
        fail(error);
    };
    if (m_direct) {
        const int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0 && errno != EINTR)
            failAndDiscard(errno);
        return;
    }

    // A writer that put a file of its own at temporaryPath(): that one goes.
    struct stat ours {
    }, there{};
    if (::fstat(m_fd, &ours) != 0
        || ::fstatat(m_folder, m_temporary.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0)
        failAndDiscard(errno);
    if (ours.st_ino != there.st_ino || ours.st_dev != there.st_dev) {
        ::close(std::exchange(m_fd, -1));
        m_fd = ::openat(m_folder, m_temporary.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (m_fd < 0 || !S_ISREG(there.st_mode))
            failAndDiscard(m_fd < 0 ? errno : EINVAL);
    }
    if (::fdatasync(m_fd) != 0)
        failAndDiscard(errno);
    if (m_existed) {
        // The special bits stay only with the owner they were set for.
        const bool sameOwner = ::fchown(m_fd, m_targetOwner, m_targetGroup) == 0;
        if (::fchmod(m_fd, m_targetMode & (sameOwner ? 07777 : 0777)) != 0)
            failAndDiscard(errno);
    }
    if (::close(std::exchange(m_fd, -1)) != 0 && errno != EINTR)
        failAndDiscard(errno);

    const char* temporary = m_temporary.constData();
    const char* name = m_name.constData();
    if (m_mode == Mode::CreateNew) {
        if (::renameat2(m_folder, temporary, m_folder, name, RENAME_NOREPLACE) != 0) {
            // A file system without the flag: a new hard link never
            // replaces either.
            if (errno != EINVAL && errno != ENOSYS)
                failAndDiscard(errno);
            if (::linkat(m_folder, temporary, m_folder, name, 0) != 0)
                failAndDiscard(errno);
            ::unlinkat(m_folder, temporary, 0);
        }
    } else if (::renameat(m_folder, temporary, m_folder, name) != 0) {
        failAndDiscard(errno);
    }
    m_temporary.clear();
    discard();
}

void SafeFile::discard()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporary.isEmpty()) {
        ::unlinkat(m_folder, m_temporary.constData(), 0);
        m_temporary.clear();
    }
    if (m_lock >= 0)
        ::close(std::exchange(m_lock, -1));
}

WriteSignalsHeld::WriteSignalsHeld()
{
    sigemptyset(&m_held);
    sigaddset(&m_held, SIGPIPE);
    sigaddset(&m_held, SIGXFSZ);
    if (sigpending(&m_pendingBefore) != 0)
        sigemptyset(&m_pendingBefore);
    pthread_sigmask(SIG_BLOCK, &m_held, &m_old);
}

WriteSignalsHeld::~WriteSignalsHeld()
{
    sigset_t pending;
    if (sigpending(&pending) == 0) {
        for (const int signal : {SIGPIPE, SIGXFSZ}) {
            if (sigismember(&pending, signal) != 1 || sigismember(&m_pendingBefore, signal) == 1)
                continue;
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, signal);
            const timespec now{};
            while (sigtimedwait(&one, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
    }
    // Only what this one blocked is let go, so that holders that end out
    // of order never leave a signal blocked.
    sigset_t release;
    sigemptyset(&release);
    for (const int signal : {SIGPIPE, SIGXFSZ}) {
        if (sigismember(&m_old, signal) != 1)
            sigaddset(&release, signal);
    }
    pthread_sigmask(SIG_UNBLOCK, &release, nullptr);
}
