#pragma once
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QMenu;
class QMdiSubWindow;
class QDialog;

// Page windows fill the frame at its top-left corner without border; dialogs inside the
// frame have a title bar without buttons; modal windows live outside the frame.
enum class Fensterart { Seite, DialogImRahmen, Modal };

// Base of every form. A form exists once per program run (see Formregister); its
// variables keep their values after it closes. The navigation calls formActivate() when
// the form is shown, when a window it opened gives it back, when it is shown again after
// being hidden and when the user brings it to the front; never from Qt's own activation.
class Form : public QWidget {
    Q_OBJECT
public:
    // name keeps its umlauts ("frmHauptmenü"); breite/hoehe: client area in twips.
    Form(const QString &name, Fensterart art, double breite, double hoehe);
    ~Form() override;

    QString name() const { return objectName(); }
    Fensterart art() const { return m_art; }

    // Shows the form (modeless) and runs its activation. A modal form runs its event
    // loop and returns when it has closed.
    void zeige();
    void verstecke();
    // The program's own closing: runs formUnload(), then hides the window. When
    // zurueck is given, it is made visible, enabled and activated afterwards.
    void schliesse(Form *zurueck = nullptr);
    bool istSichtbar() const;
    void setzeAktiv(bool enabled);
    bool istAktiv() const;
    // Runs the activation handler as the navigation does.
    void aktiviere();
    // Gives the keyboard focus to the control that had it last in this form.
    void fokussiere();

    // The window's own position in twips (dialogs); for page windows: inside the frame.
    double top() const;
    double left() const;
    void setzeTop(double twips);
    void setzeLeft(double twips);
    // Outer size of the window in twips.
    double breite() const;
    double hoehe() const;
    void setzeTitel(const QString &titel);
    QString titel() const;

    // Menus shown in the frame's menu bar while this page window is the active one.
    virtual QList<QMenu *> menues() { return {}; }

    // The window that holds the form: a QMdiSubWindow or a QDialog; created on first show.
    QWidget *fenster() const;

    // The user closed the window through the window system (Esc on a dialog, the window
    // manager's close): runs the form's Exit logic. Page windows ignore it by default.
    virtual void formSchliessenDurchBenutzer() {}

protected:
    virtual void formActivate() {}
    virtual void formUnload() {}

signals:
    void zustandGeaendert(); // shown, hidden, enabled or disabled

private:
    friend class Navigation;
    void erzeugeFenster();
    void merkeFokus();
    void gibFokusZurueck();
    Fensterart m_art;
    double m_breite, m_hoehe;
    QPointer<QMdiSubWindow> m_sub;
    QPointer<QDialog> m_dialog;
    QString m_titel;
    // Qt moves the focus off a window that hides or is disabled; it comes back here.
    QPointer<QWidget> m_fokus;
};

// A modal window outside the frame that the window manager minimises comes straight back:
// the frame it blocks offers no way back to it.
void bleibtSichtbar(QWidget *fenster);

// Holds the one instance of every form, created on first use.
class Formregister {
public:
    static void registriere(const QString &name, std::function<Form *()> fabrik);
    static bool istRegistriert(const QString &name);
    static QStringList namen();
    static Form *form(const QString &name);
    template <class T> static T *get(const QString &name) { return qobject_cast<T *>(form(name)); }
    // Whether the form has been created already (without creating it).
    static Form *vorhanden(const QString &name);
    // Deletes every created form (tests and the end of the program).
    static void leere();
};

// Which form the navigation activated last, and which page window is current.
class Navigation {
public:
    static Form *aktivesForm();
    static Form *aktuelleSeite();
    // Runs f's activation now, or, while a window is closing, once its close logic ends.
    static void aktiviereNachSchliessen(Form *f);
};
