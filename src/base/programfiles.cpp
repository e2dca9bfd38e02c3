#include "base/programfiles.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "base/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// SQLite writes a journal beside the database, so the folder must take new
// files as well as the file being writable.
bool canWrite(const QString& file)
{
    const QByteArray path = nativePath(file);
    const QByteArray folder = nativePath(QFileInfo(file).absolutePath());
    return ::access(path.constData(), W_OK) == 0 && ::access(folder.constData(), W_OK | X_OK) == 0;
}

// Something is at the name, a broken link included.
bool taken(const QString& path)
{
    struct stat st {};
    return ::lstat(nativePath(path).constData(), &st) == 0;
}

// The package installs "packaged" beside names.mdb, naming the folder on
// its first line; a copy of the folder made elsewhere is the copier's own.
bool isPackaged(const QString& programFolder)
{
    QFile marker(QDir(programFolder).filePath(u"packaged"_s));
    if (!marker.open(QIODevice::ReadOnly))
        return false;
    const QString folder = QString::fromUtf8(marker.readLine(4096)).trimmed();
    const QString here = QFileInfo(programFolder).canonicalFilePath();
    return !here.isEmpty() && QFileInfo(folder).canonicalFilePath() == here;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool FileExists(const QString& path)
{
    struct stat info {};
    return !path.isEmpty() && !path.contains(QChar(u'\0'))
           && ::stat(nativePath(path).constData(), &info) == 0;
}

bool InDevelopment()
{
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

QString fileProblem(const QString& path)
{
    const QByteArray file = nativePath(path);
    struct stat st {};
    if (::stat(file.constData(), &st) != 0) {
        const int error = errno;
        if (error != ENOENT)
            return systemText(error);
        const QString target = QFileInfo(path).symLinkTarget();
        if (taken(path) && !target.isEmpty())
            return u"it is a link to %1, which does not exist"_s.arg(
                QDir::toNativeSeparators(target));
        return u"it does not exist"_s;
    }
    if (S_ISDIR(st.st_mode))
        return u"it is a folder, not a file"_s;
    if (S_ISFIFO(st.st_mode))
        return u"it is a named pipe (FIFO), not a file"_s;
    if (S_ISSOCK(st.st_mode))
        return u"it is a socket, not a file"_s;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return u"it is a device, not a file"_s;
    return {};
}

QString userDataFolder()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(home))
        home = QDir::homePath() + u"/.local/share"_s;
    return QDir::cleanPath(home + u"/quillane"_s);
}

NamesDatabaseChoice chooseNamesDatabase(const QString& programFolder)
{
    NamesDatabaseChoice choice;
    choice.shipped = QDir(programFolder).filePath(u"names.mdb"_s);
    choice.packaged = isPackaged(programFolder);
    if (!choice.packaged && (canWrite(choice.shipped) || !taken(choice.shipped))) {
        // A missing file is reported by the database itself, under the
        // name the user knows.
        choice.path = choice.shipped;
    } else {
        choice.path = QDir(userDataFolder()).filePath(u"names.mdb"_s);
        choice.ownCopy = true;
    }
    return choice;
}

void makeOwnCopy(const QString& shipped, const QString& copy)
{
    const QString where = QDir::toNativeSeparators(copy);
    const auto cannot = [&](const QString& why) {
        return Failure(u"Your own names list %1 cannot be made: %2"_s.arg(where, why));
    };
    if (taken(copy)) {
        // A link that leads nowhere is not followed, and not replaced.
        if (const QString problem = fileProblem(copy); !problem.isEmpty())
            throw cannot(problem);
        return;
    }
    const QString folder = QFileInfo(copy).absolutePath();
    if (!QDir().mkpath(folder))
        throw cannot(u"the folder %1 cannot be made"_s.arg(QDir::toNativeSeparators(folder)));
    QFile source(shipped);
    const auto unreadable = [&] {
        return cannot(u"%1: %2"_s.arg(QDir::toNativeSeparators(shipped), source.errorString()));
    };
    if (!source.open(QIODevice::ReadOnly))
        throw unreadable();
    try {
        // Made new, so never over a copy that another start made meanwhile;
        // with the mode of any new file, so the user may write it whatever
        // the shipped file's own mode.
        SafeFile part(copy, SafeFile::Mode::CreateNew);
        while (!source.atEnd()) {
            const QByteArray block = source.read(1 << 20);
            if (source.error() != QFileDevice::NoError)
                throw unreadable();
            part.write(block);
        }
        part.commit();
    } catch (const Failure& failure) {
        // Another start that won the race made the same copy.
        if (QFileInfo::exists(copy))
            return;
        // The writer speaks of a save; the user asked for none, so only its
        // reason is kept (a full disk, a folder that may not be written).
        const QString saving = u"The file %1 could not be saved: "_s.arg(where);
        const QString& said = failure.description();
        throw cannot(said.startsWith(saving) ? said.mid(saving.size()) : said);
    }
}

NamesDatabaseFile::NamesDatabaseFile(QString programFolder, QString given)
    : m_given(std::move(given))
    , m_choice(chooseNamesDatabase(programFolder))
{
}

QString NamesDatabaseFile::forReading() const
{
    if (!m_given.isEmpty())
        return m_given;
    if (m_choice.ownCopy && !taken(m_choice.path))
        return m_choice.shipped;
    return m_choice.path;
}

QString NamesDatabaseFile::forWriting() const
{
    if (!m_given.isEmpty())
        return m_given;
    if (m_choice.ownCopy)
        makeOwnCopy(m_choice.shipped, m_choice.path);
    return m_choice.path;
}

QString NamesDatabaseFile::describe() const
{
    const QString path = QDir::toNativeSeparators(m_given.isEmpty() ? m_choice.path : m_given);
    const QString problem = fileProblem(forReading());
    QString why;
    if (!m_given.isEmpty() || !m_choice.ownCopy) {
        why = problem;
    } else {
        why = u"your own copy of %1"_s.arg(QDir::toNativeSeparators(m_choice.shipped));
        const bool made = taken(m_choice.path);
        if (!made)
            why += u", made by the first change; until then the shipped list is read"_s;
        if (!problem.isEmpty())
            why += made ? u"; "_s + problem
                        : u"; %1: %2"_s.arg(QDir::toNativeSeparators(m_choice.shipped), problem);
    }
    // Shown as the messages show a file name: a byte that is not UTF-8 as
    // \xe9, and no control character to break the line.
    return escapeControlCharacters(why.isEmpty() ? u"names database: %1"_s.arg(path)
                                                 : u"names database: %1 (%2)"_s.arg(path, why));
}

QByteArray namesDatabaseStamp(const QString& path)
{
    // Read without waiting on a named pipe, and only from a regular file.
    QByteArray stamp = nativePath(path);
    const auto add = [&stamp](const struct stat& st) {
        for (const auto value :
             {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_mode), qint64(st.st_size),
              qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec), qint64(st.st_ctim.tv_nsec)})
            stamp.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    const int fd = ::open(stamp.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        stamp.append("?").append(QByteArray::number(errno));
    } else {
        add(st);
        // The file change counter: bytes 24 to 27 of the header, counted up
        // by every commit, however quickly two of them follow each other.
        char header[28] = {};
        if (S_ISREG(st.st_mode) && ::pread(fd, header, sizeof header, 0) == sizeof header)
            stamp.append(header + 24, 4);
    }
    if (fd >= 0)
        ::close(fd);
    // A write-ahead log holds commits the main file does not show yet.
    if (::stat(nativePath(path + u"-wal"_s).constData(), &st) == 0)
        add(st);
    return stamp;
}
