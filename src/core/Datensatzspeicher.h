#pragma once
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Record store of kernDat.txt, betrDat.txt and diagDat.txt. Every operation reads its file
// once; a change other than an append replaces the file atomically. Not-found and file
// errors are reported by critical messages; the file then stays as it was. Append, replace
// and delete return false only when a file error left the file unchanged.

// Sees each line of a file as a change leaves it, in file order, from the rewrite's own
// pass, so that what depends on the new content (a client's status, the main menu's lists)
// needs no further reading. A line comes as in the file (Windows-1252, without its line end):
// the viewer decodes only the fields it needs (dekodiereFelder). Its findings count only
// when the change returns true.
using Zeilenblick = std::function<void(QByteArrayView zeile)>;

QString getKernDS(qint32 idKern);
bool fuegeKernDSHinzu(const QString &ds);
bool ersetzeKernDS(qint32 idKern, const QString &ds);
bool loescheKernDS(qint32 idKern);
// Sets the status field (betrao) of the client's record in one pass over kernDat.txt, as
// ersetzeKernDS(setFeld(getKernDS())) does (its messages included, a file that would not
// change is not rewritten). bleibt sees every line of the file. False after a file error.
bool setzeKernStatus(qint32 idKern, const QString &status, const Zeilenblick &bleibt = {});

QString getBetrDS(qint32 idKern, qint32 idBetr);
bool fuegeBetrDSHinzu(const QString &ds);
bool ersetzeBetrDS(qint32 idKern, qint32 idBetr, const QString &ds, const Zeilenblick &bleibt = {});
bool loescheBetrDS(qint32 idKern, qint32 idBetr);

QString getDiagDS(qint32 idKern, qint32 idBetr);
bool fuegeDiagDSHinzu(const QString &ds);
bool ersetzeDiagDS(qint32 idKern, qint32 idBetr, const QString &ds);
bool loescheDiagDS(qint32 idKern, qint32 idBetr);

// std::nullopt when the file could not be read (its message has been shown): a caller
// must not take that for "no record".
std::optional<qint32> getMaxIdKern();
std::optional<qint32> getMaxIdBetr(qint32 idKern);
std::optional<QString> getBetrStatus(const QString &idKern);
// The id of a new client, or of a new episode of idKern: the highest plus 1. std::nullopt,
// after a message, when the file could not be read or the highest id is the largest key.
std::optional<qint32> naechsteIdKern();
std::optional<qint32> naechsteIdBetr(qint32 idKern);

// A client's status as getBetrStatus computes it, from the episode lines one by one:
// "o" once one of its episodes is open, "a" when it has episodes, else "". The client id
// is compared as text.
class BetrStatus {
public:
    explicit BetrStatus(const QString &idKern);
    // ds needs its first four fields only. False once the status is "o" for good.
    bool pruefe(const QString &ds);
    QString ergebnis() const;

private:
    QString m_idKern;
    QChar m_status;
};

// Deletes every episode and diagnosis record of one client whose episode id is in
// betrIds, both files changed as one (Sammelaenderung); the messages are those of one
// deletion after the other (one per episode id not found). bleibtBetr sees every episode
// line that stays. False when a file error left both files unchanged.
bool loescheBetrUndDiagDSe(qint32 idKern, const QList<qint32> &betrIds, const Zeilenblick &bleibtBetr = {});
// The same and the client record (löscheKernDS), the three files changed as one. bleibtBetr
// sees every episode line that stays (only when betrIds is not empty: else the file is not
// read), bleibtKern every client line that stays.
bool loescheKlientenUndBetreuungen(qint32 idKern, const QList<qint32> &betrIds, const Zeilenblick &bleibtBetr = {},
                                   const Zeilenblick &bleibtKern = {});
// Deletes one episode and its diagnosis records and sets the client's status (betrao) as its
// remaining episodes give it (setzeKernStatus), the three files changed as one. bleibtBetr
// sees every episode line that stays, bleibtKern every client line as the change leaves it.
// False when a file error left all three unchanged.
bool loescheBetreuung(qint32 idKern, qint32 idBetr, const Zeilenblick &bleibtBetr = {},
                      const Zeilenblick &bleibtKern = {});
