#pragma once

#include <QByteArray>
#include <QString>

// File names are bytes, and not every name is valid UTF-8: the kernel
// takes any bytes but '/' and NUL. Qt's own conversion turns each invalid
// byte into U+FFFD, so that "caf\xe9" and "caf\xe8" become one name. Here
// an invalid byte is held in the text as the lone surrogate U+DC80..U+DCFF
// (which no valid UTF-8 can give), and turns back into the same byte: every
// name comes back exactly as it was given.
QString pathFromNative(QByteArrayView bytes);
QByteArray nativePath(const QString& path);

// The byte that pathFromNative kept at text[i], or -1 for a character.
int heldByte(QStringView text, qsizetype i);
