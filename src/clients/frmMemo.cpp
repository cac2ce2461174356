/*
 * The modal editor for the client memo and the episode memo, both kept in the shared strings
 * memoKern and memoBetr. formActivate converts them from stored form to display text. OK converts
 * the boxes back and writes them; Exit asks before discarding. A caller sets isAusStamm, and
 * stammKernDS with it, before showing the box; OK and Exit both clear isAusStamm.
 */
#include "frmMemo.h"

#include <QLabel>

#include "core/Meldung.h"
#include "core/Zeichen.h"
#include "core/moFelder.h"
#include "core/moMain.h"
#include "widgets/Eingabefilter.h"
#include "widgets/FarbButton.h"
#include "widgets/Formelemente.h"
#include "widgets/Platzierung.h"
#include "widgets/Twips.h"
#include "widgets/moExtras.h"

namespace {
// Builds a multi-line box whose vertical scroll bar stays shown even while the text fits.
Mehrzeilenfeld *neuesMemofeld(QWidget *eltern, const QString &name, const QRect &geo)
{
    auto *tb = new Mehrzeilenfeld(eltern);
    tb->setObjectName(name);
    tb->setGeometry(geo);
    tb->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return tb;
}
} // namespace

frmMemo::frmMemo() : Form(QStringLiteral("frmMemo"), Fensterart::Modal, 5850, 8145)
{
    lblHeader = neuesLabel(this, QStringLiteral("lblHeader"), {}, twipsRect(1320, 240, 4335, 375), 13.5);
    neueLinie(this, QStringLiteral("Line1"), 240, 5640, 600, QColor(0x7F, 0x8F, 0xC2));
    neuesLabel(this, QStringLiteral("Label1"), QStringLiteral("Klientenebene:"), twipsRect(240, 840, 4335, 255));
    tbMemoK = neuesMemofeld(this, QStringLiteral("tbMemoK"), twipsRect(240, 1080, 4335, 1695));
    neuesLabel(this, QStringLiteral("Label2"), QStringLiteral("Betreuungenebene:"), twipsRect(240, 3000, 4335, 255));
    tbMemoB = neuesMemofeld(this, QStringLiteral("tbMemoB"), twipsRect(240, 3240, 4335, 4695));
    // Same geometry as tbMemoB: while isAusStamm is set this button stands in the episode memo's
    // place and says no episode is chosen.
    cmdDummy = neuerButton(this, QStringLiteral("cmdDummy"), QStringLiteral("Es wurde keine Betreuung ausgewählt"),
                           twipsRect(240, 3240, 4335, 4695), QColor(0x00, 0x00, 0x4A));
    // Without focus the cover is never a Tab stop; the tab order below leaves it out as well.
    cmdDummy->setFocusPolicy(Qt::NoFocus);
    cmdOK = neuerButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"),
                        twipsRect(4800, 1080, 855, 375), QColor(0x63, 0x63, 0xCC));
    cmdExit = neuerButton(this, QStringLiteral("cmdExit"), QStringLiteral("&Exit"),
                          twipsRect(4800, 1560, 855, 375), QColor(0xCC, 0x42, 0x42));
    setzeTabReihenfolge({tbMemoK, tbMemoB, cmdOK, cmdExit});

    connect(cmdOK, &QPushButton::clicked, this, &frmMemo::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmMemo::cmdExit_Click);
}

// Every MEMO_UMBRUCH becomes one '\n', so "a" + MEMO_UMBRUCH + "b" shows as two lines.
QString frmMemo::memoZuText(const QString &text)
{
    QString ergebnis = text;
    ergebnis.replace(MEMO_UMBRUCH, QLatin1Char('\n'));
    return ergebnis;
}

// Example: "a\r\nb\rc\nd" gives a, b, c and d joined by three MEMO_UMBRUCH, one per break. Unicode
// line and paragraph separators count as breaks too.
QString frmMemo::textZuMemo(const QString &text)
{
    // Whatever line end the box hands over (CR LF, CR or LF) is one break.
    QString ergebnis;
    ergebnis.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r')) {
            ergebnis.append(MEMO_UMBRUCH);
            // The LF of a CR LF pair is skipped, so the pair gives one break, not two.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            ergebnis.append(MEMO_UMBRUCH);
        } else {
            ergebnis.append(c);
        }
    }
    return ergebnis;
}

void frmMemo::formActivate()
{
    ladeFormPosition(this);
    setzeTitel(programmTitel + QStringLiteral(" - Memo"));
    // Both boxes are refilled on every activation, so text left from an earlier opening that was
    // not confirmed is dropped.
    tbMemoB->setPlainText(memoZuText(memoBetr));
    tbMemoK->setPlainText(memoZuText(memoKern));
    // In stamm mode the client record handed over by the client form names the client; otherwise
    // it is the one in aktKernDS.
    const QString &ds = isAusStamm ? stammKernDS : aktKernDS;
    lblHeader->setText(QStringLiteral("memo: ") + getFeld(ds, KernFeld::vorname) + QLatin1Char(' ')
                       + getFeld(ds, KernFeld::nachname));
    // Hidden rather than covered, so that neither mouse nor Tab reaches the episode memo.
    cmdDummy->setVisible(isAusStamm);
    tbMemoB->setVisible(!isAusStamm);
    // The cover is raised above tbMemoB in the stacking order.
    cmdDummy->raise();
    tbMemoK->setFocus();
}

void frmMemo::cmdOK_Click()
{
    // The memo is stored as a field of a record whose fields are joined by trenner, so a memo
    // containing it would split that record. The box stays open and nothing is written.
    if (tbMemoK->text().contains(trenner) || tbMemoB->text().contains(trenner)) {
        zeigeMeldung(QStringLiteral("Es ist das Zeichen >") + trenner
                     + QStringLiteral("< nicht erlaubt. Bitte korrigieren"));
        return;
    }
    // Both memos are written even in stamm mode; the hidden episode box then hands back the text
    // it was filled with.
    memoKern = textZuMemo(tbMemoK->text());
    memoBetr = textZuMemo(tbMemoB->text());
    // Cleared so that the next opening from an episode shows the episode memo again.
    isAusStamm = false;
    schliesse();
}

void frmMemo::cmdExit_Click()
{
    // Compared in stored form, so text that differs only in its line-end style does not count as a
    // change. Any answer but OK keeps the box open.
    if ((textZuMemo(tbMemoK->text()) != memoKern || textZuMemo(tbMemoB->text()) != memoBetr)
        && zeigeMeldung(QStringLiteral("Veränderungen werden verworfen"), Knoepfe::OKAbbrechen,
                        Symbol::Information, 1)
               != Antwort::OK)
        return;
    isAusStamm = false;
    schliesse();
}

void frmMemo::formUnload()
{
    speichereFormPosition(this);
    reaktiviereMemoAufrufer();
}
