/*
 * Checks the resource string table: ladeResText returns the text stored under a number, or
 * "<leer>" for numbers outside the table, including zero and negative ones, and ladeResListe
 * expands a list whose head text gives its length.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/Stringtabelle.h"
#include "core/Zeichen.h"

TEST(Stringtabelle, TexteNachNummer)
{
    const struct { qint32 id; QString text; } faelle[] = {
        {1000, QStringLiteral("165")},
        {1001, QStringLiteral("EGY·Aegypten")},
        {1032, QStringLiteral("DNK·Dänemark")},
        {1165, QStringLiteral("YYY·staatenlos")},
        {1166, QStringLiteral("<leer>")},
        {2000, QStringLiteral("<leer>")},
        {0, QStringLiteral("<leer>")},
        {-1000, QStringLiteral("<leer>")},
    };
    for (const auto &f : faelle)
        EXPECT_EQ(ladeResText(f.id), f.text) << f.id;
}

TEST(Stringtabelle, NationenlisteInIhrerReihenfolge)
{
    const QStringList liste = ladeResListe(1000);
    // Entry 1000 holds "165", so the list is the texts numbered 1001 through 1165.
    ASSERT_EQ(liste.size(), 165);
    // Each entry is a three-letter upper-case code, the separator TRENNER, then a name that begins
    // with a non-space character.
    const QRegularExpression form(QStringLiteral("^[A-Z]{3}") + TRENNER + QStringLiteral("\\S.*$"));
    for (const QString &eintrag : liste)
        EXPECT_TRUE(form.match(eintrag).hasMatch()) << eintrag.toStdString();
    // Neither sorted by code nor strictly by name.
    const auto nach = [&](const char *eintrag) { return liste.value(liste.indexOf(QString::fromUtf8(eintrag)) + 1); };
    EXPECT_EQ(nach("DEU·Deutschland"), QStringLiteral("DNK·Dänemark"));
    EXPECT_EQ(nach("LKA·Sri Lanka"), QStringLiteral("ZAF·Südafrika"));
    EXPECT_EQ(nach("ZAF·Südafrika"), QStringLiteral("SDN·Sudan"));
    EXPECT_EQ(nach("MLT·Malta"), QStringLiteral("MAR·Marokko"));
    EXPECT_EQ(liste.mid(163), (QStringList{QStringLiteral("XXX·andere Staaten"), QStringLiteral("YYY·staatenlos")}));
}

TEST(Stringtabelle, ListeOhneKopfIstLeer)
{
    EXPECT_TRUE(ladeResListe(2000).isEmpty());
    EXPECT_TRUE(ladeResListe(1001).isEmpty()); // head text is not a count
}
