#include "frmInfo.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "core/moMain.h"
#include "widgets/FarbButton.h"
#include "widgets/Formelemente.h"
#include "widgets/Platzierung.h"
#include "widgets/Twips.h"

namespace {
// A card with lines of text and a folded corner: the program keeps files on its clients.
QPixmap bildKartei()
{
    QPixmap bild(64, 64);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x63, 0x63, 0xCC));
    p.drawRoundedRect(QRectF(4, 10, 48, 50), 5, 5);
    const QPolygonF blatt({QPointF(14, 4), QPointF(48, 4), QPointF(60, 16), QPointF(60, 54),
                           QPointF(14, 54)});
    p.setPen(QPen(QColor(0x40, 0x40, 0x80), 1.5));
    p.setBrush(Qt::white);
    p.drawPolygon(blatt);
    p.setBrush(QColor(0xC0, 0xC0, 0xFF));
    p.drawPolygon(QPolygonF({QPointF(48, 4), QPointF(48, 16), QPointF(60, 16)}));
    p.setPen(QPen(QColor(0x7F, 0x8F, 0xC2), 2.5, Qt::SolidLine, Qt::RoundCap));
    for (int y = 24; y <= 46; y += 7)
        p.drawLine(QPointF(21, y), QPointF(y == 46 ? 40 : 53, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xCC, 0x42, 0x42));
    p.drawEllipse(QPointF(21, 11), 3.5, 3.5);
    return bild;
}
} // namespace

frmInfo::frmInfo() : Form(QStringLiteral("frmInfo"), Fensterart::DialogImRahmen, 5895, 2775)
{
    neuesRechteck(this, QStringLiteral("Shape1"), twipsRect(600, 960, 3975, 1575));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twipsRect(240, 240, 960, 960));
    Image1->setPixmap(bildKartei());
    lblHeader = neuesLabel(this, QStringLiteral("lblHeader"), {}, twipsRect(120, 360, 5535, 375), 13.5);
    // Centred: the label spans the box, and its left end lies over the picture.
    lblHeader->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    neueLinie(this, QStringLiteral("Line1"), 240, 5640, 720, QColor(0x63, 0x63, 0xCC));
    lblText = neuesLabel(this, QStringLiteral("lblText"), {}, twipsRect(960, 1080, 3255, 1335));
    neueLinie(this, QStringLiteral("Line2"), 1320, 3840, 1920, QColor(0x80, 0x80, 0xFF));
    cmdOK = neuerButton(this, QStringLiteral("cmdOK"), QStringLiteral("OK"),
                        twipsRect(4800, 2040, 855, 495), QColor(0xFF, 0xFF, 0xFF));
    connect(cmdOK, &QPushButton::clicked, this, &frmInfo::cmdOK_Click);
}

void frmInfo::formActivate()
{
    ladeFormPosition(this);
    setzeTitel(programmTitel);
    lblHeader->setText(programmTitel);
    // The first line stays at the major and minor version, whatever the revision.
    lblText->setText(QStringLiteral("Pelnodra v1.0\n"
                                    "Dokumentation von Klienten,\n"
                                    "Betreuungen und Diagnosen\n"
                                    "in der Suchthilfe"));
}

void frmInfo::cmdOK_Click()
{
    schliesse();
}

void frmInfo::formUnload()
{
    speichereFormPosition(this);
    // The box was opened beside the page window; that window is the active one again.
    Form *seite = Navigation::aktuelleSeite();
    if (seite && seite->istSichtbar() && seite->istAktiv())
        Navigation::aktiviereNachSchliessen(seite);
}
