#include "moHelferlein.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QRegularExpression>
#include <tuple>

#include "Meldung.h"

namespace {
struct Tag {
    int tag = 0, monat = 0, jahr = 0;
};

Tag zerlegeDatum(const QString &datum)
{
    const QStringList teile = datum.split(QLatin1Char('.'));
    auto teil = [&](int i) { return i < teile.size() ? teile[i].trimmed().toInt() : 0; };
    return {teil(0), teil(1), teil(2)};
}

void setzeHintergrund(QComboBox *combo, const QColor &farbe)
{
    QPalette p = combo->palette();
    p.setColor(QPalette::Base, farbe);
    combo->setPalette(p);
}
} // namespace

bool vergleicheDatum(const QString &datum1, const QString &op, const QString &datum2)
{
    const Tag a = zerlegeDatum(datum1);
    const Tag b = zerlegeDatum(datum2);
    const auto ordnung = std::tie(a.jahr, a.monat, a.tag) <=> std::tie(b.jahr, b.monat, b.tag);
    if (op == QLatin1String(">"))
        return ordnung > 0;
    if (op == QLatin1String("<"))
        return ordnung < 0;
    if (op == QLatin1String(">="))
        return ordnung >= 0;
    if (op == QLatin1String("<="))
        return ordnung <= 0;
    return false;
}

QDate textZuDatum(const QString &text)
{
    // Counted from the end: year after the last dot, month before it, day before that;
    // anything before a third dot from the end is dropped.
    const QStringList teile = text.split(QLatin1Char('.'));
    const qsizetype n = teile.size();
    const QString jahr = teile[n - 1];
    const QString monat = n >= 2 ? teile[n - 2] : QString();
    const QString tag = n >= 3 ? teile[n - 3] : QString();
    if (jahr.isEmpty() && monat.isEmpty() && tag.isEmpty())
        return {};
    return QDate(jahr.toInt(), monat.toInt(), tag.toInt());
}

void vervollstaendigeCombo(QComboBox *combo, int &keyAscii)
{
    QLineEdit *edit = combo->lineEdit();
    const QString text = combo->currentText();
    // Up to the caret, or to the start of a selection.
    const int caret = !edit ? int(text.size())
                      : edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    QString praefix = text.left(caret);
    if (keyAscii == 8)
        praefix.chop(1);
    else
        praefix.append(QChar(keyAscii));
    keyAscii = 0;
    for (int i = 0; i < combo->count(); ++i) {
        const QString eintrag = combo->itemText(i);
        if (eintrag.size() < praefix.size()
            || QStringView(eintrag).left(praefix.size()).compare(praefix, Qt::CaseInsensitive) != 0)
            continue;
        combo->setCurrentIndex(i);
        combo->setEditText(eintrag);
        if (edit) {
            edit->deselect();
            edit->setCursorPosition(int(praefix.size()));
        }
        return;
    }
}

bool pruefeCombo(QComboBox *combo)
{
    if (istInListe(combo))
        return true;
    setzeHintergrund(combo, QColor(0xFF, 0x00, 0x00));
    zeigeMeldung(QStringLiteral("Der Wert im markierten Feld ist falsch und muß vor dem Speichern "
                                "korrigiert werden."));
    setzeHintergrund(combo, QColor(0xFF, 0xFF, 0xFF));
    return false;
}

bool istInListe(const QComboBox *combo)
{
    const QString text = combo->currentText();
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text)
            return true;
    return false;
}

QString getVerzeichnis(const QString &pfad)
{
    // On Linux "/" alone separates folders; ":" and "\\" may be part of a name.
    const qsizetype schraegstrich = pfad.lastIndexOf(QLatin1Char('/'));
    if (schraegstrich < 0)
        return {};
    return schraegstrich == 0 ? QStringLiteral("/") : pfad.left(schraegstrich); // the root keeps its slash
}

std::optional<QDate> leseGespeichertesDatum(const QString &text)
{
    static const QRegularExpression muster(
        QStringLiteral("^([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})$"));
    const QRegularExpressionMatch m = muster.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}
