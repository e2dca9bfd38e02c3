#include "base/settings.h"

#include "base/dialogs.h"
#include "base/errorreport.h"
#include "base/failure.h"
#include "base/nativepath.h"
#include "base/safefile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString Section = u"Quillane/"_s;

// Where QSettings keeps the organisation's file, found without reading
// it: a store of a name that has no file reads nothing.
QString storePath()
{
    const QSettings probe(QSettings::IniFormat, QSettings::UserScope, u".Varnholt-unused"_s);
    return QFileInfo(probe.fileName()).absolutePath() + u"/Varnholt.ini"_s;
}

// Whether what the path leads to is something other than a regular file
// (or a folder, which a read passes over and a write names itself).
bool specialFile(const QString& path)
{
    struct stat info {};
    return ::stat(nativePath(path).constData(), &info) == 0 && !S_ISREG(info.st_mode)
           && !S_ISDIR(info.st_mode);
}

// Every key the file holds; none when it is not a regular file.
QMap<QString, QVariant> storedValues(const QString& path)
{
    QMap<QString, QVariant> values;
    if (specialFile(path))
        return values;
    const QSettings file(path, QSettings::IniFormat);
    for (const QString& key : file.allKeys())
        values.insert(key, file.value(key));
    return values;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why the file cannot be written, in the system's words where it has them.
QString whyNotWritable(const QString& path)
{
    const QFileInfo file(path);
    if (file.isDir())
        return systemError(EISDIR);
    if (specialFile(path))
        return u"it is not a regular file"_s;
    const QByteArray encoded = nativePath(path);
    if (file.exists() && ::access(encoded.constData(), W_OK) != 0)
        return systemError(errno);
    // A link leads to where the file would be made.
    const QString target = file.isSymLink() ? file.symLinkTarget() : file.absoluteFilePath();
    const QByteArray folder = nativePath(QFileInfo(target).absolutePath());
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return systemError(errno);
    return {};
}

} // namespace

Settings::Settings()
    : m_path(storePath())
    , m_values(storedValues(m_path))
{
}

QString Settings::read(const QString& key, const QString& defaultValue) const
{
    const auto found = m_values.constFind(Section + key);
    return found == m_values.cend() ? defaultValue : found->toString();
}

void Settings::write(const QString& key, const QString& value)
{
    // The value in memory holds for the rest of the run even when the file
    // cannot take it.
    m_values.insert(Section + key, value);
    m_written.insert(Section + key, value);
    if (save() || m_writeFailed)
        return;
    m_writeFailed = true;
    if (!m_dialogs)
        return;
    const QString reason = whyNotWritable(fileName());
    m_dialogs->messageBox(
        u"The settings file %1 cannot be written%2. Quillane goes on with your choices, but "
        "they will not be there at its next start."_s.arg(
            QDir::toNativeSeparators(fileName()), reason.isEmpty() ? QString() : u": "_s + reason),
        ErrorReportTitle, MessageIcon::Exclamation);
}

bool Settings::save()
{
    try {
        QMap<QString, QVariant> values = storedValues(m_path);
        for (auto written = m_written.cbegin(); written != m_written.cend(); ++written)
            values.insert(written.key(), written.value());
        // The configuration folder may not be there yet, in a new home.
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        SafeFile file(m_path, SafeFile::Mode::ReplaceRegular);
        {
            // The store's own format, written where SafeFile then gives it its name.
            QSettings out(file.temporaryPath(), QSettings::IniFormat);
            for (auto value = values.cbegin(); value != values.cend(); ++value)
                out.setValue(value.key(), value.value());
            out.sync();
            if (out.status() != QSettings::NoError)
                return false;
        }
        file.commit();
        m_values = values;
        return true;
    } catch (const Failure&) {
        return false;
    }
}

bool Settings::readBool(const QString& key, const QString& defaultValue) const
{
    if (const auto stored = parseStoredBool(read(key, defaultValue)))
        return *stored;
    return parseStoredBool(defaultValue).value_or(false);
}

void Settings::writeBool(const QString& key, bool value)
{
    write(key, value ? u"True"_s : u"False"_s);
}

std::optional<bool> parseStoredBool(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(u"True"_s, Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(u"False"_s, Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    double number = trimmed.toDouble(&isNumber);
    if (!isNumber)
        number = QLocale::system().toDouble(trimmed, &isNumber);
    if (!isNumber)
        return std::nullopt;
    return number != 0.0;
}
