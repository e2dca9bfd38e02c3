#include "names/namesplitter.h"

#include "base/utf8.h"

#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The characters of Windows-1252 from 0x80 to 0x9F; the rest are Latin-1.
// The five bytes it leaves undefined read as the control characters of the
// same value, as Windows reads them.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// What a unit of UTF-32 that is no character reads as: a lone low
// surrogate, which no character of the text can pair with.
constexpr char16_t NoCharacter = 0xDFFF;

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = b >= 0x80 && b < 0xA0 ? QChar(Windows1252High[b - 0x80]) : QChar(char16_t(b));
    }
    return text;
}

// The bytes, after those a previous piece left over.
QByteArrayView joined(QByteArray& leftOver, QByteArrayView bytes, QByteArray& storage)
{
    if (leftOver.isEmpty())
        return bytes;
    storage = std::exchange(leftOver, {});
    storage.append(bytes);
    return storage;
}

bool startsWith(const QByteArray& head, std::initializer_list<unsigned char> mark)
{
    return head.size() >= qsizetype(mark.size())
           && std::equal(mark.begin(), mark.end(), head.cbegin(), [](unsigned char m, char b) {
                  return m == static_cast<unsigned char>(b);
              });
}

} // namespace

void NameSplitter::survey(QByteArrayView bytes)
{
    if (m_headDone) {
        surveyPiece(bytes);
        return;
    }
    // The longest byte-order mark, UTF-32's, has four bytes.
    m_head.append(bytes);
    if (m_head.size() >= 4)
        surveyHead();
}

void NameSplitter::surveyHead()
{
    m_headDone = true;
    if (startsWith(m_head, {0x00, 0x00, 0xFE, 0xFF})
        || startsWith(m_head, {0xFF, 0xFE, 0x00, 0x00})) {
        m_encoding = Encoding::Utf32;
        m_bigEndian = m_head.front() == 0;
    } else if (startsWith(m_head, {0xFE, 0xFF}) || startsWith(m_head, {0xFF, 0xFE})) {
        m_encoding = Encoding::Utf16;
        m_bigEndian = m_head.front() == '\xFE';
    } else if (startsWith(m_head, {0xEF, 0xBB, 0xBF})) {
        m_encoding = Encoding::MarkedUtf8;
    }
    surveyPiece(std::exchange(m_head, {}));
}

void NameSplitter::surveyPiece(QByteArrayView bytes)
{
    if (m_surveyFault)
        return;
    QByteArray storage;
    bytes = joined(m_tail, bytes, storage);
    if (m_encoding == Encoding::Utf16 || m_encoding == Encoding::Utf32) {
        const qsizetype width = m_encoding == Encoding::Utf16 ? 2 : 4;
        const qsizetype whole = bytes.size() - bytes.size() % width;
        static constexpr char Nul[4] = {};
        for (qsizetype at = 0; at < whole && !m_surveyFault; at += width)
            m_surveyFault = std::memcmp(bytes.data() + at, Nul, size_t(width)) == 0;
        m_tail = bytes.sliced(whole).toByteArray();
        return;
    }
    if (bytes.contains(char(0))) {
        m_surveyFault = true;
        return;
    }
    if (!m_valid)
        return;
    const qsizetype held = cutUtf8Tail(bytes);
    m_valid = validUtf8Length(bytes.first(bytes.size() - held)) == bytes.size() - held;
    m_surveyFault = !m_valid && m_encoding == Encoding::MarkedUtf8;
    m_tail = bytes.last(held).toByteArray();
}

void NameSplitter::chooseEncoding()
{
    m_started = true;
    if (!m_headDone)
        surveyHead();
    if (m_encoding == Encoding::Utf16 || m_encoding == Encoding::Utf32)
        return;
    // A character cut off by the end of the file is not valid either.
    m_valid = m_valid && m_tail.isEmpty();
    m_surveyFault = m_surveyFault || (!m_valid && m_encoding == Encoding::MarkedUtf8);
    // A file that is not text is read only to find the line that shows it:
    // any reading finds a NUL there, and Windows-1252 reads any bytes.
    if ((!m_valid || m_surveyFault) && m_encoding == Encoding::Utf8)
        m_encoding = Encoding::Windows1252;
}

void NameSplitter::decode(QByteArrayView bytes, std::vector<Name>& names)
{
    while (!bytes.isEmpty() && isText()) {
        // The start of the file is held to the stricter rule on its own.
        const qsizetype piece =
            m_fed < TextProbe ? std::min(bytes.size(), TextProbe - m_fed) : bytes.size();
        m_probing = m_fed < TextProbe;
        m_fed += piece;
        switch (m_encoding) {
        case Encoding::Windows1252:
            scan(fromWindows1252(bytes.first(piece)), names);
            break;
        case Encoding::Utf16:
        case Encoding::Utf32:
            decodeWide(bytes.first(piece), names);
            break;
        default:
            decodeUtf8(bytes.first(piece), names);
        }
        bytes = bytes.sliced(piece);
    }
}

void NameSplitter::decodeUtf8(QByteArrayView bytes, std::vector<Name>& names)
{
    // A character cut between two reads waits for the rest.
    QByteArray storage;
    bytes = joined(m_partial, bytes, storage);
    const qsizetype held = cutUtf8Tail(bytes);
    const QByteArrayView whole = bytes.first(bytes.size() - held);
    const qsizetype valid = validUtf8Length(whole);
    const QString text = m_utf8.decode(whole.first(valid));
    scan(text, names);
    if (valid < whole.size()) {
        notUtf8();
        return;
    }
    m_partial = bytes.last(held).toByteArray();
}

void NameSplitter::notUtf8()
{
    // Unmarked, the file was all valid UTF-8 when it was surveyed.
    notText(m_encoding == Encoding::MarkedUtf8
                ? u"is not text: it starts with the byte-order mark of UTF-8, but line %1 holds "
                  u"bytes that are not UTF-8."_s.arg(m_line)
                : u"changed while it was read."_s);
}

void NameSplitter::decodeWide(QByteArrayView bytes, std::vector<Name>& names)
{
    QByteArray storage;
    bytes = joined(m_partial, bytes, storage);
    const qsizetype width = m_encoding == Encoding::Utf16 ? 2 : 4;
    const qsizetype whole = bytes.size() - bytes.size() % width;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    QString text;
    text.reserve(whole / 2);
    for (qsizetype at = 0; at < whole; at += width) {
        char32_t unit = 0;
        for (qsizetype k = 0; k < width; ++k)
            unit |= char32_t(p[at + k]) << (8 * (m_bigEndian ? width - 1 - k : k));
        // Lone surrogates of UTF-16 stay as they are.
        if (width == 2)
            text += QChar(char16_t(unit));
        else if (unit > 0x10FFFF || QChar::isSurrogate(unit))
            text += QChar(NoCharacter);
        else if (QChar::requiresSurrogates(unit))
            text.append(QChar(QChar::highSurrogate(unit))).append(QChar(QChar::lowSurrogate(unit)));
        else
            text += QChar(char16_t(unit));
    }
    m_partial = bytes.sliced(whole).toByteArray();
    scan(text, names);
}

void NameSplitter::feed(QByteArrayView bytes, std::vector<Name>& names)
{
    if (!m_started)
        chooseEncoding();
    decode(bytes, names);
}

void NameSplitter::finish(std::vector<Name>& names)
{
    if (!m_started)
        chooseEncoding();
    // A character or a unit cut off by the end of the file.
    if (!m_partial.isEmpty() && isText()) {
        if (m_encoding == Encoding::Utf16 || m_encoding == Encoding::Utf32)
            scan(QString(QChar(NoCharacter)), names);
        else
            notUtf8();
    }
    if (m_surveyFault && isText())
        notText(u"changed while it was read."_s);
    endName(names);
}

std::vector<NameSplitter::Name> NameSplitter::split(QByteArrayView bytes)
{
    NameSplitter splitter;
    std::vector<Name> names;
    splitter.survey(bytes);
    splitter.feed(bytes, names);
    splitter.finish(names);
    return names;
}

void NameSplitter::scan(QStringView text, std::vector<Name>& names)
{
    if (m_atStart && !text.isEmpty()) {
        m_atStart = false;
        if (text.front() == QChar(0xFEFF))
            text = text.sliced(1);
    }
    for (const QChar c : text) {
        const bool afterCr = std::exchange(m_afterCr, false);
        switch (c.unicode()) {
        case u'\r':
            m_afterCr = true;
            ++m_line;
            endName(names);
            break;
        case u'\n':
            m_line += afterCr ? 0 : 1;
            endName(names);
            break;
        case u'\'':
            break;
        case u'\0':
            notText(u"is not text: line %1 holds a NUL character."_s.arg(m_line));
            return;
        default:
            if (m_probing && c != u'\t' && c.category() == QChar::Other_Control) {
                notText(u"is not text: line %1 holds a control character."_s.arg(m_line));
                return;
            }
            if (m_length < MaxNameLength)
                m_current.append(c);
            ++m_length;
        }
    }
}

void NameSplitter::endName(std::vector<Name>& names)
{
    if (m_length == 0)
        return;
    // A file that is not text gives no names.
    if (!m_surveyFault && isText())
        names.push_back({std::move(m_current), m_length});
    m_current = QString();
    m_length = 0;
}

void NameSplitter::notText(const QString& what)
{
    if (m_problem.isEmpty())
        m_problem = what;
}
