#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Windows-1252, our own table: every byte decodes (the five undefined bytes map to the
// C1 control of the same number, so a read file is written back byte-exact).
namespace win1252 {
QString dekodiere(QByteArrayView bytes);
bool kannKodieren(QChar c);
// std::nullopt when any character has no byte.
std::optional<QByteArray> kodiere(const QString &text);
}
