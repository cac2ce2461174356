/*
 * Reads a written .xlsx back for the tests by running unzip once per part and parsing each part's
 * XML with QXmlStreamReader. The constructor does all the reading. It lists the parts, then loads
 * styles and shared strings first, because the sheet reader maps every cell through both. It then
 * walks workbook.xml for the sheet names, their part paths and the active tab, and parses each
 * sheet into a Blatt. beziehungen resolves relationship targets into package paths, both for the
 * workbook and for each sheet's comments and VML drawing.
 */
#pragma once
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

// Reads a written .xlsx back as a reader that follows the format would: the parts through
// unzip, found through their relationships, their XML with Qt; shared strings and inline
// strings. A row or a cell without its reference fails the test.
class Mappenleser {
public:
    // One cell as read: zahl is true when the cell had no t attribute, and fett when its style's
    // font has a b element.
    struct Zelle {
        QString text;
        bool zahl = false;
        bool fett = false;
    };
    struct Blatt {
        QString name;
        QMap<int, QMap<int, Zelle>> zeilen; // row, column (from 1)
        QMap<int, double> breiten;          // column (from 1)
        QMap<QString, QString> kommentare;  // cell reference, text
        // Stays true unless the sheet's VML drawing marks a comment visible, so a sheet with no
        // drawing keeps true.
        bool kommentareVersteckt = true;
        // Highest column present in the row, not a count: cells 1 and 5 give 5. A row with no
        // cells, or no such row, gives 0.
        int spalten(int zeile) const { return zeilen.value(zeile).isEmpty() ? 0 : zeilen.value(zeile).lastKey(); }
        QString text(int zeile, int spalte) const { return zeilen.value(zeile).value(spalte).text; }
        // Texts of a row from column 1 to its last cell, "" for blank cells.
        QStringList zeile(int z) const
        {
            QStringList t;
            for (int c = 1; c <= spalten(z); ++c)
                t << text(z, c);
            return t;
        }
    };

    explicit Mappenleser(const QString &pfad) : m_pfad(pfad)
    {
        // unzip -Z1 prints one part name per line. Trimming drops stray blanks and CRs so that the
        // exact-name lookup in istLesbar can match.
        m_teile = QString::fromUtf8(lies({QStringLiteral("-Z1"), m_pfad})).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString &t : m_teile)
            t = t.trimmed();
        // Must run before leseBlatt, which maps each cell's s attribute through m_stilFett.
        leseStile();
        const QMap<QString, std::pair<QString, QString>> bez = beziehungen(QStringLiteral("xl/workbook.xml"));
        for (const auto &[typ, ziel] : bez)
            if (typ.endsWith(QLatin1String("/sharedStrings")))
                leseStrings(ziel);
        QXmlStreamReader x(lies({QStringLiteral("-p"), m_pfad, QStringLiteral("xl/workbook.xml")}));
        QStringList teile;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("sheet")) {
                m_namen << x.attributes().value(QLatin1String("name")).toString();
                // The pair's second member is the part path, so teile lines up index for index
                // with m_namen.
                teile << bez.value(x.attributes().value(QLatin1String("r:id")).toString()).second;
            }
            if (x.isStartElement() && x.name() == QLatin1String("workbookView"))
                aktiv = x.attributes().value(QLatin1String("activeTab")).toInt();
        }
        for (int i = 0; i < m_namen.size(); ++i)
            blaetter << leseBlatt(m_namen[i], teile[i]);
    }

    bool istLesbar() const { return m_teile.contains(QStringLiteral("xl/workbook.xml")); }
    QStringList namen() const { return m_namen; }
    // The name must be one of namen(), since sheets are found by their position in m_namen.
    const Blatt &blatt(const QString &name) const
    {
        return blaetter[m_namen.indexOf(name)];
    }

    QList<Blatt> blaetter;
    int aktiv = 0;

private:
    // Waits for unzip without a timeout and returns only its standard output; neither stderr nor
    // the exit status is looked at.
    QByteArray lies(const QStringList &argumente) const
    {
        QProcess p;
        p.start(QStringLiteral("unzip"), argumente);
        p.waitForFinished(-1);
        return p.readAllStandardOutput();
    }

    // The relationships of a part: id -> (type, target as a path in the package).
    QMap<QString, std::pair<QString, QString>> beziehungen(const QString &teil) const
    {
        // For xl/workbook.xml, schnitt is 2, ordner is xl/ and the relationships part is
        // xl/_rels/workbook.xml.rels. A name without a slash gives schnitt -1 and an empty ordner.
        const qsizetype schnitt = teil.lastIndexOf(QLatin1Char('/'));
        const QString ordner = teil.left(schnitt + 1);
        QXmlStreamReader x(lies({QStringLiteral("-p"), m_pfad, ordner + QStringLiteral("_rels/") + teil.mid(schnitt + 1)
                                                               + QStringLiteral(".rels")}));
        QMap<QString, std::pair<QString, QString>> b;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship")) {
                const auto a = x.attributes();
                QString ziel = a.value(QLatin1String("Target")).toString();
                // A leading slash means the package root. Otherwise the target is relative to the
                // part's folder: ../comments1.xml from xl/worksheets/ becomes xl/comments1.xml.
                ziel = ziel.startsWith(QLatin1Char('/')) ? ziel.mid(1) : QDir::cleanPath(ordner + ziel);
                b[a.value(QLatin1String("Id")).toString()] = {a.value(QLatin1String("Type")).toString(), ziel};
            }
        }
        return b;
    }

    void leseStrings(const QString &teil)
    {
        QXmlStreamReader x(lies({QStringLiteral("-p"), m_pfad, teil}));
        while (!x.atEnd()) {
            x.readNext();
            // Each si starts a new entry, and every t inside it is appended, so rich-text runs
            // join into one string. An entry's position is the index a cell's v refers to.
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                m_strings << QString();
            else if (x.isStartElement() && x.name() == QLatin1String("t"))
                m_strings.last() += dekodiere(x.readElementText());
        }
    }

    void leseStile()
    {
        QXmlStreamReader x(lies({QStringLiteral("-p"), m_pfad, QStringLiteral("xl/styles.xml")}));
        QList<bool> fontFett;
        QString bereich;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                // bereich records the open section so that xf elements of cellStyleXfs are not
                // counted. Only cellXfs entries fill m_stilFett, in the order that a cell's s
                // attribute indexes.
                if (x.name() == QLatin1String("fonts") || x.name() == QLatin1String("cellXfs")
                    || x.name() == QLatin1String("cellStyleXfs"))
                    bereich = x.name().toString();
                else if (bereich == QLatin1String("fonts") && x.name() == QLatin1String("font"))
                    fontFett << false;
                else if (bereich == QLatin1String("fonts") && x.name() == QLatin1String("b"))
                    fontFett.last() = true;
                else if (bereich == QLatin1String("cellXfs") && x.name() == QLatin1String("xf"))
                    m_stilFett << fontFett.value(x.attributes().value(QLatin1String("fontId")).toInt());
            } else if (x.isEndElement() && x.name().toString() == bereich) {
                bereich.clear();
            }
        }
    }

    // A text as a reader that follows the format sees it: _xHHHH_ is the character HHHH,
    // read from left to right.
    static QString dekodiere(const QString &t)
    {
        // Matches are taken left to right without overlap. In _x005F_x0041_, the first mask gives
        // _ and the scan resumes after it, so x0041_ stays literal and the result is _x0041_.
        static const QRegularExpression maske(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
        QString aus;
        qsizetype von = 0;
        for (auto it = maske.globalMatch(t); it.hasNext();) {
            const auto m = it.next();
            // Copies the text between the previous match and this one, then appends the decoded
            // character.
            aus += QStringView(t).mid(von, m.capturedStart() - von);
            aus += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
            von = m.capturedEnd();
        }
        return aus += QStringView(t).mid(von);
    }

    static int spalteVon(QStringView ref)
    {
        int c = 0;
        for (QChar ch : ref) {
            if (!ch.isLetter())
                break;
            // Letters form a base-26 number with A as 1. For AB12 this gives 1, then 1*26+2 = 28.
            // The first digit ends the scan, and an empty reference gives 0.
            c = c * 26 + (ch.unicode() - 'A' + 1);
        }
        return c;
    }

    Blatt leseBlatt(const QString &name, const QString &teil) const
    {
        Blatt b;
        b.name = name;
        QXmlStreamReader x(lies({QStringLiteral("-p"), m_pfad, teil}));
        int zeile = 0, spalte = 0;
        QString typ;
        Zelle z;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const auto a = x.attributes();
                if (x.name() == QLatin1String("row")) {
                    // Readers differ on a row or a cell without its reference: ours are refused.
                    if (!a.hasAttribute(QLatin1String("r")))
                        ADD_FAILURE() << "row without its reference after row " << zeile << " in " << qPrintable(teil);
                    // After a failure the reading goes on, with a missing r read as 0.
                    zeile = a.value(QLatin1String("r")).toInt();
                } else if (x.name() == QLatin1String("c")) {
                    if (!a.hasAttribute(QLatin1String("r")))
                        ADD_FAILURE() << "cell without its reference in row " << zeile << " of " << qPrintable(teil);
                    spalte = spalteVon(a.value(QLatin1String("r")));
                    z = Zelle();
                    typ = a.value(QLatin1String("t")).toString();
                    // A cell without a t attribute counts as a number, while any t value, such as
                    // s or inlineStr, makes it text.
                    z.zahl = typ.isEmpty();
                    z.fett = m_stilFett.value(a.value(QLatin1String("s")).toInt());
                } else if (x.name() == QLatin1String("t")) {
                    // Inline text, possibly in several runs, is appended decoded, whereas v below
                    // is kept as it stands.
                    z.text += dekodiere(x.readElementText());
                } else if (x.name() == QLatin1String("v")) {
                    z.text = x.readElementText();
                    if (typ == QLatin1String("s"))
                        z.text = m_strings.value(z.text.toInt());
                } else if (x.name() == QLatin1String("col")) {
                    // One col element sets the same width for every column from min through max.
                    for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                        b.breiten[c] = a.value(QLatin1String("width")).toDouble();
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                // The cell is stored only at its end tag, after its v or t has been read. A later
                // cell with the same row and column replaces it.
                b.zeilen[zeile][spalte] = z;
            }
        }
        for (const auto &[typ, ziel] : beziehungen(teil)) {
            if (typ.endsWith(QLatin1String("/comments"))) {
                QXmlStreamReader k(lies({QStringLiteral("-p"), m_pfad, ziel}));
                QString ref;
                while (!k.atEnd()) {
                    k.readNext();
                    if (k.isStartElement() && k.name() == QLatin1String("comment"))
                        ref = k.attributes().value(QLatin1String("ref")).toString();
                    else if (k.isStartElement() && k.name() == QLatin1String("t"))
                        b.kommentare[ref] += dekodiere(k.readElementText());
                }
            } else if (typ.endsWith(QLatin1String("/vmlDrawing"))) {
                const QByteArray vml = lies({QStringLiteral("-p"), m_pfad, ziel});
                // Judged on the raw bytes: any x:Visible element or visibility:visible style marks
                // all comments of the sheet as shown.
                b.kommentareVersteckt = !vml.contains("<x:Visible") && !vml.contains("visibility:visible");
            }
        }
        return b;
    }

    QString m_pfad;
    // Part names as unzip lists them, used only by istLesbar.
    QStringList m_teile;
    QStringList m_namen;
    // Bold flag per cellXfs entry, in file order.
    QList<bool> m_stilFett;
    // Shared strings in file order.
    QStringList m_strings;
};
