/*
 * Failure keeps its description together with a UTF-8 copy of it. describeCurrentException turns
 * the exception in flight into text, and escapeControlCharacters makes text printable on a single
 * line.
 */
#include "base/failure.h"

#include "base/nativepath.h"

#include <new>

using namespace Qt::StringLiterals;

Failure::Failure(QString description)
    : m_description(std::move(description))
    , m_utf8(m_description.toUtf8())
{
}

QString describeCurrentException()
{
    try {
        // This rethrow must run inside a catch handler; with no exception in flight, the language
        // calls std::terminate.
        throw;
    } catch (const Failure& failure) {
        return failure.description();
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so it has to be caught first to get its own
        // message.
        return u"Out of memory"_s;
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return u"Unknown error"_s;
    }
}

QString escapeControlCharacters(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A byte of a file name that is not UTF-8, as the command line gave it.
        if (const int byte = heldByte(text, i); byte >= 0) {
            shown.append(u"\\x%1"_s.arg(byte, 2, 16, QChar(u'0')));
            continue;
        }
        // Line and paragraph separators break lines as a line feed does.
        const bool control = c.category() == QChar::Other_Control
                             || c.category() == QChar::Separator_Line
                             || c.category() == QChar::Separator_Paragraph;
        if (!control || c == u'\n') {
            shown.append(c);
            continue;
        }
        switch (c.unicode()) {
        case u'\t':
            shown.append(u"\\t"_s);
            break;
        case u'\r':
            shown.append(u"\\r"_s);
            break;
        default:
            shown.append(c.unicode() < 0x100 ? u"\\x%1"_s.arg(c.unicode(), 2, 16, QChar(u'0'))
                                             : u"\\u%1"_s.arg(c.unicode(), 4, 16, QChar(u'0')));
        }
    }
    return shown;
}
