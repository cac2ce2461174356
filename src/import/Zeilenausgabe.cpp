#include "Zeilenausgabe.h"

#include <QDir>

namespace {
constexpr qsizetype PUFFER = 1 << 20;
}

Zeilenausgabe::Zeilenausgabe(const QString &pfad) : m_datei(pfad)
{
    // Private: a scratch file holds the imported records.
    if (!m_datei.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        m_fehler = Dateiergebnis::NichtSchreibbar;
    m_puffer.reserve(PUFFER + 4096);
}

void Zeilenausgabe::schreibeRoh(QByteArrayView zeile)
{
    if (m_fehler != Dateiergebnis::Ok)
        return;
    if (zeile.contains('\r') || zeile.contains('\n')) {
        m_fehler = Dateiergebnis::Zeilenumbruch;
        return;
    }
    m_puffer.append(zeile.data(), zeile.size());
    m_puffer.append("\r\n", 2);
    if (m_puffer.size() >= PUFFER)
        leere();
}

void Zeilenausgabe::leere()
{
    if (!m_puffer.isEmpty() && m_datei.write(m_puffer) != m_puffer.size())
        m_fehler = Dateiergebnis::NichtSchreibbar;
    m_puffer.resize(0); // keeps the memory
}

Dateiergebnis Zeilenausgabe::schliesse()
{
    if (m_fehler == Dateiergebnis::Ok)
        leere();
    if (m_datei.isOpen()) {
        if (!m_datei.flush() && m_fehler == Dateiergebnis::Ok)
            m_fehler = Dateiergebnis::NichtSchreibbar;
        m_datei.close();
        if (m_datei.error() != QFileDevice::NoError && m_fehler == Dateiergebnis::Ok)
            m_fehler = Dateiergebnis::NichtSchreibbar;
    }
    return m_fehler;
}

QString schrittFehlerText(const QString &schritt, const QString &was)
{
    return QStringLiteral("Import, Schritt \"") + schritt + QStringLiteral("\": ") + was;
}

QString schrittFehlerText(const QString &schritt, Dateiergebnis ergebnis, const QString &pfad)
{
    const QString name = QDir::toNativeSeparators(pfad);
    switch (ergebnis) {
    case Dateiergebnis::Ok:
        return {};
    case Dateiergebnis::NichtLesbar:
        return schrittFehlerText(schritt, QStringLiteral("Die Datei ") + name
                                              + QStringLiteral(" konnte nicht gelesen werden."));
    case Dateiergebnis::NichtSchreibbar:
        return schrittFehlerText(schritt, QStringLiteral("Die Datei ") + name
                                              + QStringLiteral(" konnte nicht geschrieben werden."));
    case Dateiergebnis::NichtKodierbar:
        return schrittFehlerText(schritt, QStringLiteral("Ein Datensatz für ") + name
                                              + QStringLiteral(" enthält Zeichen, die nicht gespeichert werden können."));
    case Dateiergebnis::Zeilenumbruch:
        return schrittFehlerText(schritt, QStringLiteral("Ein Datensatz für ") + name
                                              + QStringLiteral(" enthält einen Zeilenumbruch."));
    case Dateiergebnis::AenderungOffen:
        return schrittFehlerText(schritt, dateiFehlerText(ergebnis, pfad));
    }
    return {};
}
