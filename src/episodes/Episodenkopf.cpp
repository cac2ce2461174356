/*
 * Builds and fills the shared head of the episode pages. baue runs once while a page is laid out:
 * it paints the page background and creates four labels, whose pointers it hands back in the
 * struct. zeige reads the open client's record and the registered care-episode form each time it
 * is called, so the head shows whatever those hold at that moment.
 */
#include "Episodenkopf.h"

#include <QLabel>
#include <QPalette>

#include "core/moFelder.h"
#include "core/moMain.h"
#include "widgets/Form.h"
#include "widgets/Formelemente.h"
#include "widgets/Twips.h"
#include "frmBetreuungA.h"

using namespace episodenfarbe;

Episodenkopf Episodenkopf::baue(QWidget *seite, const QString &titel, const QRect &titelRect)
{
    QPalette p = seite->palette();
    p.setColor(QPalette::Window, HINTERGRUND);
    seite->setPalette(p);
    // A child widget paints its palette's Window colour only when autofill is on, so the dark
    // background would not appear without this line.
    seite->setAutoFillBackground(true);

    Episodenkopf k;
    k.lblName = neuesLabel(seite, QStringLiteral("lblName"), {}, twipsRect(240, 240, 5415, 375), 13.5);
    faerbeText(k.lblName, KOPF);
    k.lblHeader = neuesLabel(seite, QStringLiteral("lblHeader"), titel, titelRect, 13.5);
    faerbeText(k.lblHeader, KOPF);
    // Further right than the legacy places, where the begin covered the caption's colon.
    beschriftung(seite, QStringLiteral("Label1"), QStringLiteral("Betreuungszeitraum von:"), 240, 660, GRAUBLAU);
    k.lblBetrBeg = beschriftung(seite, QStringLiteral("lblBetrBeg"), {}, 2160, 660, GELB, 900, 255);
    beschriftung(seite, QStringLiteral("Label2"), QStringLiteral("bis:"), 3180, 660, GRAUBLAU);
    k.lblBetrEnd = beschriftung(seite, QStringLiteral("lblBetrEnd"), {}, 3540, 660, GELB, 900, 255);
    return k;
}

void Episodenkopf::zeige() const
{
    lblName->setText(getFeld(aktKernDS, KernFeld::nachname) + QStringLiteral(", ")
                     + getFeld(aktKernDS, KernFeld::vorname));
    // When there is no episode form, both period labels are emptied rather than keep the dates of
    // an earlier episode.
    const auto *episode = Formregister::get<frmBetreuungA>(QStringLiteral("frmBetreuungA"));
    lblBetrBeg->setText(episode ? episode->aktVon : QString());
    lblBetrEnd->setText(episode ? episode->aktBis : QString());
}
