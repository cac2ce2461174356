#pragma once
#include <QColor>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// Colours of the pages that edit a part of the open episode (item forms, diagnosis form).
namespace episodenfarbe {
inline constexpr QColor HINTERGRUND{0x13, 0x0F, 0x48};
inline constexpr QColor KOPF{0x63, 0x63, 0xCC};
inline constexpr QColor GRAUBLAU{0x7F, 0x8F, 0xC2};
inline constexpr QColor HELLBLAU{0x80, 0x80, 0xFF};
inline constexpr QColor GELB{0xFF, 0xCC, 0x21};
inline constexpr QColor WEISS{0xFF, 0xFF, 0xFF};
} // namespace episodenfarbe

// The head of those pages: the client's name, the page's title and the episode's period.
struct Episodenkopf {
    QLabel *lblName = nullptr;
    QLabel *lblHeader = nullptr;
    QLabel *lblBetrBeg = nullptr;
    QLabel *lblBetrEnd = nullptr;

    // Gives the page its dark background and lays out the head; the title at titelRect.
    static Episodenkopf baue(QWidget *seite, const QString &titel, const QRect &titelRect);
    // The open client's name and the care-episode form's period.
    void zeige() const;
};
