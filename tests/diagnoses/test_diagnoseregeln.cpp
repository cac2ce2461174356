/*
 * Checks the diagnosis rules as plain functions, without any window. It covers which texts each of
 * the twelve further-diagnosis boxes accepts, how a dialog answer is cut down to the text stored
 * for its field, and how a stored field 4 number is found again in its option list. Each test runs
 * a table of cases through one function.
 */
#include <gtest/gtest.h>

#include "core/Optionslisten.h"
#include "core/Zeichen.h"
#include "diagnoses/Diagnoseregeln.h"

TEST(Diagnoseregeln, MusterDerWeiterenDiagnosen)
{
    struct Fall { QString text; bool fg; bool andere; };
    // Boxes 1 to 8 take "" or two digits with an optional point and one or two decimals, so "10"
    // and "10.25" pass while "1", "10." and "10.253" fail. Boxes 9 to 12 take one leading
    // character before the same digits, as in "A10", "z10.2" or "100". That character may not be a
    // control character, the separator, or one the code page lacks.
    const Fall faelle[] = {
        {"", true, true},
        {"10", true, false},
        {"10.2", true, false},
        {"10.25", true, false},
        {"A10", false, true},
        {"z10.2", false, true},
        {QString::fromUtf8("ä10.25"), false, true},
        {" 10", false, true},      // a blank is a character like any other
        {"F10.2", false, true},
        {"1", false, false},
        {"100", false, true},      // a third digit before the point; "?##" for the others
        {"10.", false, false},
        {"10.253", false, false},
        {"10,2", false, false},
        {"1a", false, false},
        {"A1", false, false},
        {"A10.", false, false},
        {"AB10", false, false},
        {QString::fromUtf8("١٠"), false, false},        // digits of another script
        {QString::fromUtf8("A١٠"), false, false},
        {";10.2", false, false},   // the export's column separator
        {QString(TRENNER) + "10", false, false},
        {"\t10", false, false},
        {"\r10", false, false},
        {"\n10", false, false},
        {QString(QChar(0x7F)) + "10", false, false},
        {QString(QChar(0x20AC)) + "10", false, true},  // the euro sign has a byte
        {QString(QChar(0x0100)) + "10", false, false}, // no Windows-1252 byte
        {QString(QChar(0x00BF)) + "10", false, true},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.text.toStdString());
        // fg is the expectation for boxes 1 to 8 and andere for boxes 9 to 12; every box is
        // checked against its column.
        for (int box = 1; box <= 12; ++box)
            EXPECT_EQ(istAndereDiagnoseErlaubt(box, f.text), box <= 8 ? f.fg : f.andere) << box;
    }
}

TEST(Diagnoseregeln, GespeicherteAntworten)
{
    struct Fall { int k; const char *text; const char *gespeichert; };
    // k is the group field number. Each field's own no-answer text is stored as empty: "keine
    // Angaben" for field 1, "k.A." for fields 2, 4, 5 and 6. Another field's no-answer text is
    // kept as typed. Blanks around the text are trimmed, and field 4 keeps only the number before
    // its bracketed description, e.g. "21 (…)" becomes "21".
    const Fall faelle[] = {
        {1, "keine Angaben", ""},
        {1, "  Injektion ", "Injektion"},
        {1, "k.A.", "k.A."},                    // stored elsewhere: kept, not another field's "no answer"
        {6, "keine Angaben", "keine Angaben"},
        {2, " keine Angaben ", "keine Angaben"},
        {2, "k.A.", ""},
        {2, " 7 ", "7"},
        {2, "0", "0"},
        {3, "30", "30"},
        {5, "k.A.", ""},
        {6, "nein", "nein"},
        {6, "k.A.", ""},
        {7, "99", "99"},
        {4, "k.A.", ""},
        {4, "ja", "ja"},
        {4, "nein", "nein"},
        {4, "21 (Abhängigkeit: gegenwärtig abstinent in schützender Umgebung)", "21"},
        {4, "0 (Anorexia nervosa)", "0"},
        {4, "8 (sonstige / n.n.b. Essstörungen)", "8"},
        {4, "10 (Schädlicher Gebrauch)", "10"},
        {4, "", ""},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(reduziereAntwort(f.k, QString::fromUtf8(f.text)), QString::fromUtf8(f.gespeichert))
            << f.k << " " << f.text;
}

TEST(Diagnoseregeln, GespeichertesFeld4FindetSeinenEintrag)
{
    const QStringList abhaengigkeit = optionsliste(Liste::Abhaengigkeit).texte();
    const QStringList essstoerung = optionsliste(Liste::Essstoerung).texte();
    struct Fall { const QStringList *liste; const char *s; int index; };
    // The stored text is compared as a number after trimming, so " 021 " finds the same entry as
    // "21"; a decimal, a non-number or an empty text gives −1 and leaves the preset.
    const Fall faelle[] = {
        {&abhaengigkeit, "21", 3},
        {&abhaengigkeit, " 021 ", 3},
        {&abhaengigkeit, "10", 1},
        {&abhaengigkeit, "26", 8},
        {&abhaengigkeit, "11", -1},    // not in the list: the preset stays
        {&abhaengigkeit, "2.5", -1},
        {&essstoerung, "0", 1},
        {&essstoerung, "8", 7},
        {&essstoerung, "9", -1},
        {&essstoerung, "abc", -1},     // no number at all is no "0"
        {&essstoerung, "", -1},
    };
    for (const Fall &f : faelle)
        EXPECT_EQ(sucheICDEintrag(*f.liste, QString::fromUtf8(f.s)), f.index) << f.s;
}
