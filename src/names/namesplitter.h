#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <vector>

// The names of a text file, one per line, from its bytes handed over in
// pieces of any size; memory stays bounded however long the file or a line
// is. The bytes go through twice: survey() sees all of them first and
// chooses how they are read, then feed() and finish() split them.
//
// - The text is read in UTF-16 or UTF-32 when the file starts with their
//   byte-order mark, in UTF-8 when it starts with UTF-8's or when all of it
//   is valid UTF-8, and otherwise as Windows-1252 throughout, the code page
//   that such lists are saved in on Windows. A leading byte-order mark is
//   never part of the first name.
// - A file is not text when it holds a NUL anywhere, a control character
//   other than tab, CR and LF within its first TextProbe bytes, or, marked as
//   UTF-8, bytes that are not: isText() says so and problem() tells the line.
//   The names given before it are not to be kept; when the survey has
//   already seen it (a NUL, such bytes), none are given at all.
// - A line ends at CR, LF or CR LF; every CR and every LF separates names.
// - Apostrophes are removed.
// - What is left is the name exactly as written, spaces included; an empty
//   piece is no name. A unit of UTF-16 or UTF-32 that is no character (a
//   lone surrogate, a value past U+10FFFF, a unit cut off by the end) stays
//   in the name as a lone surrogate, for the name's own refusal.
// - A name longer than MaxNameLength keeps only its first MaxNameLength
//   characters in text, and length tells how long it really was.
class NameSplitter {
public:
    // The longest name a list stores, in UTF-16 code units.
    static constexpr qsizetype MaxNameLength = 255;
    // How much of the start of a file must be free of control characters.
    static constexpr qsizetype TextProbe = 64 * 1024;

    struct Name {
        QString text;
        qsizetype length = 0;
        bool overlong() const { return length > MaxNameLength; }
        friend bool operator==(const Name&, const Name&) = default;
    };

    // The first pass over the bytes, before any is fed.
    void survey(QByteArrayView bytes);
    // True once the survey needs no more bytes: the file is not text.
    bool surveyed() const { return m_surveyFault; }

    // Decodes the next bytes and appends every name they complete.
    void feed(QByteArrayView bytes, std::vector<Name>& names);
    // The end of the input: appends the last name when no line end follows it.
    void finish(std::vector<Name>& names);

    // The whole of a text at once, both passes.
    static std::vector<Name> split(QByteArrayView bytes);

    // False once the input has shown that it is not text.
    bool isText() const { return m_problem.isEmpty(); }
    // What shows it, after "The file NAME ", ending in a full stop.
    const QString& problem() const { return m_problem; }

private:
    enum class Encoding { Utf8, MarkedUtf8, Windows1252, Utf16, Utf32 };

    void surveyHead();
    void surveyPiece(QByteArrayView bytes);
    void chooseEncoding();
    void decode(QByteArrayView bytes, std::vector<Name>& names);
    void decodeUtf8(QByteArrayView bytes, std::vector<Name>& names);
    void notUtf8();
    void decodeWide(QByteArrayView bytes, std::vector<Name>& names);
    void scan(QStringView text, std::vector<Name>& names);
    void endName(std::vector<Name>& names);
    void notText(const QString& what);

    // The survey.
    QByteArray m_head;          // the first bytes, until they show a byte-order mark or none
    QByteArray m_tail;          // a character or a unit cut off at the end of the last piece
    bool m_valid = true;        // every byte so far is valid UTF-8
    bool m_surveyFault = false; // a NUL, or bytes that are not the UTF-8 the mark says
    bool m_headDone = false;

    // The names.
    bool m_started = false;
    Encoding m_encoding = Encoding::Utf8;
    bool m_bigEndian = false;
    QByteArray m_partial; // a character or a unit cut off at the end of the last bytes
    // Whole characters at a time, a byte-order mark kept wherever it stands
    // (scan() drops the one at the very start).
    QStringDecoder m_utf8{QStringConverter::Utf8, QStringConverter::Flag::Stateless
                                                      | QStringConverter::Flag::ConvertInitialBom};
    qsizetype m_fed = 0;
    bool m_probing = false; // splitting the first TextProbe bytes
    qsizetype m_line = 1;
    bool m_afterCr = false;
    bool m_atStart = true;
    QString m_current;
    qsizetype m_length = 0;
    QString m_problem;
};
