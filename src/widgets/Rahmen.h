#pragma once
#include <QList>
#include <QRect>
#include <Qt>

class Form;
class QMdiArea;
class QWidget;

// What core needs of the frame window. Positions and sizes in twips, outer size.
class Rahmen {
public:
    virtual ~Rahmen() = default;
    virtual double top() const = 0;
    virtual double left() const = 0;
    virtual double breite() const = 0;
    virtual double hoehe() const = 0;
    virtual void setzeTop(double twips) = 0;
    virtual void setzeLeft(double twips) = 0;
    virtual void setzeBreite(double twips) = 0;
    virtual void setzeHoehe(double twips) = 0;
    // Qt::WindowNoState, Qt::WindowMinimized or Qt::WindowMaximized.
    virtual Qt::WindowState zustand() const = 0;
    virtual void setzeZustand(Qt::WindowState z) = 0;
    // Size of the available area (without panels) of the screen the frame is on, in twips.
    virtual double bildschirmBreite() const = 0;
    virtual double bildschirmHoehe() const = 0;
    // What the frame adds around its page area: the window manager's decorations, and the
    // menu bar while it holds menus.
    virtual double zugabeBreite() const = 0;
    virtual double zugabeHoehe() const = 0;
    virtual QMdiArea *mdiBereich() = 0;
    virtual QWidget *widget() = 0;
    // The menu bar shows the menus of the active page window.
    virtual void aktualisiereMenues() = 0;
    // Ends the program: hides and closes the frame.
    virtual void aufraeumen() = 0;
};

Rahmen *rahmen();
void setzeRahmen(Rahmen *r);

#include <functional>
// main() tells core how to create the frame; Main() (Programmstart.h) creates and shows it.
void setzeRahmenFabrik(std::function<Rahmen *()> fabrik);
void zeigeRahmen();
