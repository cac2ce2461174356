#include "moIni.h"

#include <QFileInfo>
#include <QLocale>
#include <QtMath>

#include "Zeilendatei.h"
#include "moMain.h"

QString getIniWert(const QString &schluessel)
{
    QStringList zeilen;
    if (leseZeilen(pfadIni, zeilen) != Dateiergebnis::Ok)
        return {};
    const QString gesucht = schluessel.trimmed().toLower();
    for (const QString &zeile : zeilen) {
        for (qsizetype pos = zeile.indexOf(QLatin1Char('=')); pos >= 0;
             pos = zeile.indexOf(QLatin1Char('='), pos + 1)) {
            if (zeile.left(pos).trimmed().toLower() == gesucht)
                return zeile.mid(pos + 1).trimmed();
        }
    }
    return {};
}

namespace {
// A fault of the file is said once while it lasts, not at every key of every window.
void meldeEinmal(Dateiergebnis ergebnis)
{
    static QString gemeldetFuer;
    static Dateiergebnis gemeldet = Dateiergebnis::Ok;
    if (ergebnis == Dateiergebnis::Ok) {
        gemeldetFuer.clear();
        return;
    }
    if (gemeldetFuer == pfadIni && gemeldet == ergebnis)
        return;
    meldeDateiFehler(ergebnis, pfadIni);
    gemeldetFuer = pfadIni;
    gemeldet = ergebnis;
}
} // namespace

void setIniWert(const QString &schluessel, const QString &wert)
{
    QStringList zeilen;
    const Dateiergebnis gelesen = leseZeilen(pfadIni, zeilen);
    // A file that is there but cannot be read is never replaced: its other keys would be
    // lost.
    const QFileInfo info(pfadIni);
    if (gelesen != Dateiergebnis::Ok && (info.exists() || info.isSymLink()))
        return meldeEinmal(gelesen);
    const QString gesucht = schluessel.trimmed().toLower();
    bool gefunden = false;
    for (QString &zeile : zeilen) {
        const qsizetype pos = zeile.indexOf(QLatin1Char('='));
        // Lines without "=" (an empty line included) are copied unchanged.
        if (pos < 0 || zeile.left(pos).trimmed().toLower() != gesucht)
            continue;
        zeile = zeile.left(pos + 1).trimmed() + QLatin1Char(' ') + wert;
        gefunden = true;
    }
    if (!gefunden)
        zeilen.append(schluessel + QStringLiteral(" = ") + wert);
    meldeEinmal(schreibeZeilen(pfadIni, zeilen));
}

double iniZahl(const QString &wert)
{
    bool ok = false;
    const QString t = wert.trimmed();
    double d = t.toDouble(&ok);
    if (!ok)
        d = QLocale().toDouble(t, &ok);
    // "inf", "nan" or a size no screen has would overflow the conversion to pixels.
    if (!ok || !qIsFinite(d) || qAbs(d) > 1e9)
        return 0.0;
    return d;
}

QString iniText(double twips)
{
    return QString::number(twips, 'g', 15);
}
