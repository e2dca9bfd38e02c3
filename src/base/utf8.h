#pragma once

// Bytes that ought to be UTF-8 and may not be: names from files and from
// the command line.

#include <QByteArrayView>
#include <QString>

// How many bytes at the start are whole, valid UTF-8 characters: all of them
// when the bytes are valid UTF-8. Overlong forms, surrogates and code points
// past U+10FFFF are not valid, nor is a character cut off by the end.
qsizetype validUtf8Length(QByteArrayView bytes);

// How many bytes at the end start a character that further bytes may
// complete: a lead byte followed by fewer continuation bytes than it
// announces. Bytes that can start no character are not counted.
qsizetype cutUtf8Tail(QByteArrayView bytes);

// The text of bytes that ought to be UTF-8, losing none of them: each byte
// that is not part of a valid character becomes the lone surrogate U+DC80 to
// U+DCFF of its value, which no valid text holds: QString::isValidUtf16()
// then says false, and the bytes can still be told in a message.
QString fromUtf8KeepingBytes(QByteArrayView bytes);
