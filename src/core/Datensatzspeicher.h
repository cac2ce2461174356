#pragma once
#include <QString>

// Record store of kernDat.txt, betrDat.txt and diagDat.txt. Every operation reads its file
// once; a change other than an append replaces the file atomically. Not-found and file
// errors are reported by critical messages; the file then stays as it was. Append, replace
// and delete return false only when a file error left the file unchanged.
QString getKernDS(qint32 idKern);
bool fuegeKernDSHinzu(const QString &ds);
bool ersetzeKernDS(qint32 idKern, const QString &ds);
bool loescheKernDS(qint32 idKern);

QString getBetrDS(qint32 idKern, qint32 idBetr);
bool fuegeBetrDSHinzu(const QString &ds);
bool ersetzeBetrDS(qint32 idKern, qint32 idBetr, const QString &ds);
bool loescheBetrDS(qint32 idKern, qint32 idBetr);

QString getDiagDS(qint32 idKern, qint32 idBetr);
bool fuegeDiagDSHinzu(const QString &ds);
bool ersetzeDiagDS(qint32 idKern, qint32 idBetr, const QString &ds);
bool loescheDiagDS(qint32 idKern, qint32 idBetr);

qint32 getMaxIdKern();
qint32 getMaxIdBetr(qint32 idKern);
QString getBetrStatus(const QString &idKern);

// Deletes every episode and diagnosis record of one client whose episode id is in
// betrIds, both files changed as one (Sammelaenderung); the messages are those of one
// deletion after the other (one per episode id not found). False when a file error
// left both files unchanged.
#include <QList>
bool loescheBetrUndDiagDSe(qint32 idKern, const QList<qint32> &betrIds);
// The same and the client record (löscheKernDS), the three files changed as one.
bool loescheKlientenUndBetreuungen(qint32 idKern, const QList<qint32> &betrIds);
