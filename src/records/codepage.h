#pragma once
// The stations' single-byte (ANSI) code page, Windows-1251 (Cyrillic), used
// for the texts of the action log file.
#include <QByteArray>
#include <QString>

namespace kirvo::records {

// Each character becomes one byte; characters outside the code page become
// '?' (one per character, a surrogate pair counting as one character).
QByteArray ToCodePage1251(const QString& text);

// Each byte becomes one character. The one byte with no character (0x98)
// becomes U+FFFD; CodePage1251Maps tells such bytes apart.
QString FromCodePage1251(const QByteArray& bytes);

// True when every byte has a character, so that ToCodePage1251 of
// FromCodePage1251 gives the same bytes back.
bool CodePage1251Maps(const QByteArray& bytes);

} // namespace kirvo::records
