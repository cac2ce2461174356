/*
 * Builds the common frame of the item pages and runs their edit cycle on a slice held by reference
 * in the editing state. The constructor lays out the head, a rule and three buttons from the page
 * size in twips. formActivate reloads the slice into the binder unless it returns from the memo
 * editor; OK checks the count boxes and then writes holeDaten into the referenced slice; Exit
 * compares holeDaten with that slice and asks before it drops a change. Both close through
 * schliesseFormular, which hands over to the care-episode form, and the helper builders let a
 * derived page add labels, captions, quick fills and yes/no rows.
 */
#include "Itemformular.h"

#include <QComboBox>
#include <QLabel>

#include "core/Meldung.h"
#include "core/moFelder.h"
#include "core/moMain.h"
#include "widgets/FarbButton.h"
#include "widgets/Formelemente.h"
#include "widgets/Platzierung.h"
#include "widgets/Twips.h"
#include "widgets/moExtras.h"
#include "widgets/moHelferleinListen.h"
#include "jovCtlJaNein.h"

namespace {
const QString EPISODENFORM = QStringLiteral("frmBetreuungA");
} // namespace

Itemformular::Itemformular(const QString &name, const QString &kopfzeile, QString &scheibe,
                           QList<Steuerzeile> tabelle, double breite, double hoehe)
    : Form(name, Fensterart::Seite, breite, hoehe), binder(this, std::move(tabelle)),
      m_scheibe(scheibe), m_kopfzeile(kopfzeile)
{
    // Item slices may hold yes/no answers in any letter case; with this on, the binder shows the
    // list's own entry but writes the stored text back while that answer is left alone.
    binder.isJaNeinInJederSchreibung = true;
    // The title is placed from the right edge, 6975 twips in and 6735 wide, so it ends 240 twips
    // inside the page, the same margin the name keeps on the left.
    kopf = Episodenkopf::baue(this, kopfzeile, twipsRect(breite - 6975, 240, 6735, 375));
    kopf.lblHeader->setAlignment(Qt::AlignRight | Qt::AlignTop);
    neueLinie(this, QStringLiteral("linKopf"), 240, breite - 240, 1000, KOPF);

    // The buttons stack upward from the bottom: OK 870, Exit 1590 and Memo 2310 twips above it,
    // each 615 high with 105 twips between them.
    const double knopfLeft = breite - 1425;
    cmdMemo = neuerButton(this, QStringLiteral("cmdMemo"), QStringLiteral("&Memo"),
                          twipsRect(knopfLeft, hoehe - 2310, 1215, 615), QColor(0x80, 0x80, 0x80));
    cmdExit = neuerButton(this, QStringLiteral("cmdExit"), QStringLiteral("&Exit"),
                          twipsRect(knopfLeft, hoehe - 1590, 1215, 615), QColor(0xB3, 0x2D, 0x29));
    cmdOK = neuerButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"),
                        twipsRect(knopfLeft, hoehe - 870, 1215, 615), KOPF);
    connect(cmdMemo, &QPushButton::clicked, this, &Itemformular::cmdMemo_Click);
    connect(cmdExit, &QPushButton::clicked, this, &Itemformular::cmdExit_Click);
    connect(cmdOK, &QPushButton::clicked, this, &Itemformular::cmdOK_Click);
}

void Itemformular::formActivate()
{
    positioniereForm(this);
    setzeTitel(programmTitel);
    kopf.lblHeader->setText(m_kopfzeile);
    // Back from the memo editor: everything stays as the user left it.
    if (memoAufgerufen) {
        memoAufgerufen = false;
        return;
    }
    kopf.zeige();
    // The lists are refilled before loading, so extra entries that ladeDaten added on an earlier
    // activation are gone and each list starts at its default.
    binder.fuelleListen();
    binder.ladeDaten(m_scheibe);
}

bool Itemformular::pruefeEingaben()
{
    const QList<Steuerzeile> &tabelle = binder.tabelle();
    for (qsizetype i = 0; i < tabelle.size(); ++i)
        if (tabelle[i].art == Steuerart::Anzahl
            && !pruefeCombo(static_cast<QComboBox *>(binder.steuerelemente()[i])))
            return false;
    return true;
}

void Itemformular::cmdOK_Click()
{
    if (!pruefeEingaben())
        return;
    // The slice is replaced only once every check passes; otherwise the form stays open and
    // m_scheibe keeps its value.
    m_scheibe = binder.holeDaten();
    schliesseFormular();
}

void Itemformular::cmdExit_Click()
{
    // Unchanged values close at once; any answer other than OK leaves the form open with its
    // edits.
    if (binder.holeDaten() != m_scheibe
        && zeigeMeldung(QStringLiteral("Sollen alle Veränderungen, die nach Aufruf dieses Fensters "
                                       "vorgenommen wurden, verworfen werden ?"),
                        Knoepfe::OKAbbrechen, Symbol::Frage, 1)
               != Antwort::OK)
        return;
    schliesseFormular();
}

void Itemformular::cmdMemo_Click()
{
    memoAufgerufen = true;
    zeigeMemo(this);
}

void Itemformular::schliesseFormular()
{
    // The care-episode form becomes visible and active once this window's close logic has run.
    schliesse(Formregister::form(EPISODENFORM));
}

void Itemformular::formUnload()
{
    speichereRahmenPosition(this);
}

QLabel *Itemformular::beschriftung(const QString &name, const QString &text, double left, double top,
                                   double breite, double hoehe, const QColor &farbe)
{
    return ::beschriftung(this, name, text, left, top, farbe, breite, hoehe);
}

QLabel *Itemformular::gruppentitel(const QString &name, const QString &text, double left, double top,
                                   double right)
{
    // Width 0 sizes the label to its plain text; making it bold widens the text, so adjustSize
    // sizes it again, and the line sits 285 twips below top, just under the 255-high label.
    QLabel *l = beschriftung(name, text, left, top, 0, 255, GRAUBLAU);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->adjustSize();
    neueLinie(this, QStringLiteral("lin") + name, left, right, top + 285, GRAUBLAU);
    return l;
}

FarbButton *Itemformular::neuerSchnellFueller(const QString &name, const QString &tooltip, double left,
                                              double top, std::function<void()> aktion)
{
    FarbButton *b = neuerButton(this, name, QStringLiteral("!"), twipsRect(left, top, 495, 300),
                                QColor(0xC0, 0xC0, 0xFF));
    b->setToolTip(tooltip);
    // The form is the connection's context, so the action is disconnected once the form is
    // destroyed.
    connect(b, &QPushButton::clicked, this, std::move(aktion));
    return b;
}

void Itemformular::setzeUnbeantworteteAufNein(const QList<jovCtlJaNein *> &reihe)
{
    for (jovCtlJaNein *jn : reihe)
        if (jn->Caption() != QStringLiteral("ja"))
            jn->setCaption(QStringLiteral("nein"));
}

jovCtlJaNein *Itemformular::jaNein(const QString &name) const
{
    return qobject_cast<jovCtlJaNein *>(binder.steuerelement(name));
}

QList<jovCtlJaNein *> Itemformular::jaNeinReihe(const QString &basis, int von, int bis) const
{
    QList<jovCtlJaNein *> reihe;
    for (int k = von; k <= bis; ++k)
        reihe.append(jaNein(QStringLiteral("%1(%2)").arg(basis).arg(k)));
    return reihe;
}
