#include "Zeilendatei.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "Meldung.h"
#include "Win1252.h"

Dateiergebnis leseZeilen(const QString &pfad, QStringList &zeilen)
{
    zeilen.clear();
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return Dateiergebnis::NichtLesbar;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return Dateiergebnis::NichtLesbar;
    qsizetype anfang = 0;
    while (anfang < bytes.size()) {
        qsizetype ende = bytes.indexOf('\n', anfang);
        if (ende < 0)
            ende = bytes.size();
        // A CR as the file's last byte is a line end torn before its LF.
        qsizetype zeilenEnde = ende;
        if (zeilenEnde > anfang && bytes[zeilenEnde - 1] == '\r')
            --zeilenEnde;
        zeilen.append(win1252::dekodiere(QByteArrayView(bytes).sliced(anfang, zeilenEnde - anfang)));
        anfang = ende + 1;
    }
    return Dateiergebnis::Ok;
}

static Dateiergebnis kodiereZeile(const QString &zeile, QByteArray &ziel)
{
    if (zeile.contains(QLatin1Char('\r')) || zeile.contains(QLatin1Char('\n')))
        return Dateiergebnis::Zeilenumbruch;
    auto bytes = win1252::kodiere(zeile);
    if (!bytes)
        return Dateiergebnis::NichtKodierbar;
    ziel += *bytes;
    ziel += "\r\n";
    return Dateiergebnis::Ok;
}

Dateiergebnis schreibeZeilen(const QString &pfad, const QStringList &zeilen)
{
    // Unbuffered: QSaveFile::commit() overlooks a write that fails in its final flush and
    // would put a truncated file in place; the lines are collected in blocks here instead.
    QSaveFile f(pfad);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Dateiergebnis::NichtSchreibbar;
    QByteArray puffer;
    for (const QString &z : zeilen) {
        const Dateiergebnis e = kodiereZeile(z, puffer);
        if (e != Dateiergebnis::Ok) {
            f.cancelWriting();
            return e;
        }
        if (puffer.size() >= (1 << 20)) {
            if (f.write(puffer) != puffer.size()) {
                f.cancelWriting();
                return Dateiergebnis::NichtSchreibbar;
            }
            puffer.clear();
        }
    }
    if (f.write(puffer) != puffer.size() || !f.commit())
        return Dateiergebnis::NichtSchreibbar;
    return Dateiergebnis::Ok;
}

Dateiergebnis haengeZeileAn(const QString &pfad, const QString &zeile)
{
    QByteArray neu;
    const Dateiergebnis e = kodiereZeile(zeile, neu);
    if (e != Dateiergebnis::Ok)
        return e;
    // Unbuffered: a buffered QFile keeps the bytes of a failed write and writes them on
    // close, after the file has been cut back.
    QFile f(pfad);
    if (!f.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return Dateiergebnis::NichtSchreibbar;
    const qint64 alteGroesse = f.size();
    if (alteGroesse > 0) {
        if (!f.seek(alteGroesse - 1))
            return Dateiergebnis::NichtSchreibbar;
        char letztes = 0;
        if (!f.getChar(&letztes))
            return Dateiergebnis::NichtSchreibbar;
        if (letztes == '\r')
            neu.prepend('\n');
        else if (letztes != '\n')
            neu.prepend("\r\n");
    }
    if (!f.seek(alteGroesse) || f.write(neu) != neu.size() || !f.flush()) {
        f.resize(alteGroesse);
        return Dateiergebnis::NichtSchreibbar;
    }
    return Dateiergebnis::Ok;
}

QString dateiFehlerText(Dateiergebnis ergebnis, const QString &pfad)
{
    const QString name = QDir::toNativeSeparators(pfad);
    switch (ergebnis) {
    case Dateiergebnis::Ok:
        return {};
    case Dateiergebnis::NichtLesbar:
        return QStringLiteral("Die Datei ") + name + QStringLiteral(" konnte nicht gelesen werden.");
    case Dateiergebnis::NichtSchreibbar:
        return QStringLiteral("Die Datei ") + name
               + QStringLiteral(" konnte nicht geschrieben werden. Sie ist unverändert.");
    case Dateiergebnis::NichtKodierbar:
        return QStringLiteral("Ein Datensatz für ") + name
               + QStringLiteral(" enthält Zeichen, die nicht gespeichert werden können. "
                                "Die Datei ist unverändert.");
    case Dateiergebnis::Zeilenumbruch:
        return QStringLiteral("Ein Datensatz für ") + name
               + QStringLiteral(" enthält einen Zeilenumbruch und wurde nicht gespeichert. "
                                "Die Datei ist unverändert.");
    }
    return {};
}

bool meldeDateiFehler(Dateiergebnis ergebnis, const QString &pfad)
{
    if (ergebnis == Dateiergebnis::Ok)
        return true;
    zeigeMeldung(dateiFehlerText(ergebnis, pfad), Knoepfe::OK, Symbol::Kritisch);
    return false;
}
