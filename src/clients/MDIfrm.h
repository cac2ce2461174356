#pragma once
#include <QMainWindow>
#include <QMargins>
#include <QTimer>

#include "widgets/Rahmen.h"

class QMdiArea;

// The program's frame: holds the page windows and the dialogs that live inside it.
class MDIfrm : public QMainWindow, public Rahmen {
    Q_OBJECT
public:
    MDIfrm();

    double top() const override;
    double left() const override;
    double breite() const override;
    double hoehe() const override;
    void setzeTop(double twips) override;
    void setzeLeft(double twips) override;
    void setzeBreite(double twips) override;
    void setzeHoehe(double twips) override;
    Qt::WindowState zustand() const override;
    void setzeZustand(Qt::WindowState z) override;
    double bildschirmBreite() const override;
    double bildschirmHoehe() const override;
    double zugabeBreite() const override;
    double zugabeHoehe() const override;
    QMdiArea *mdiBereich() override { return m_area; }
    QWidget *widget() override { return this; }
    void aktualisiereMenues() override;
    void aufraeumen() override;

    bool warMaximiert = false;

signals:
    // The frame has closed: the program ends.
    void beendet();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void pruefeZustand();
    bool oeffnetMenueleiste(QObject *o, QEvent *e);
    bool oeffneMenueleiste();
    void zeigeFokus(QWidget *w);
    bool m_nurAlt = false; // Alt is down, and nothing else has happened since
    void formLoad();
    void zeigeHauptmenue();
    QMdiArea *m_area;
    QMargins rand() const;
    QRect aussen() const;
    bool m_geladen = false;
    bool m_endet = false; // the program's own end
    // Decorations the frame was last placed with: a window manager adds them after mapping.
    QMargins m_randBeimPlatzieren;
    // The state the resize logic last saw, and the one the window manager last reported.
    Qt::WindowState m_zustand = Qt::WindowNoState;
    Qt::WindowStates m_gemeldet = Qt::WindowNoState;
    // Runs while the window manager carries out a maximisation the program asked for.
    QTimer m_maximierungUnterwegs;
};
