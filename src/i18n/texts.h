#pragma once
// The current text table: line n is "text n".
#include <QString>
#include <QStringList>

namespace kirvo {

// Line n of the current table, or an empty string beyond it.
QString GetTextN(int n);

// Replaces the current table (the language build and tests use it).
void SetCurrentTextTable(const QStringList& lines);
const QStringList& CurrentTextTable();

} // namespace kirvo
