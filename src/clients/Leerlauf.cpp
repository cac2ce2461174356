#include "Leerlauf.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "widgets/Form.h"
#include "widgets/Rahmen.h"

using Uhr = std::chrono::steady_clock;

Uhr::time_point laufeBisLeerlauf(int ruheMs)
{
    QAbstractEventDispatcher *verteiler = QAbstractEventDispatcher::instance();
    Uhr::time_point ende = Uhr::now();
    for (;;) {
        bool gearbeitet = false;
        while (verteiler->processEvents(QEventLoop::AllEvents))
            gearbeitet = true;
        // The program's own loop deletes these as soon as it gets back to them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (gearbeitet)
            ende = Uhr::now();
        if (ruheMs <= 0)
            return ende;
        bool ruhig = false;
        QTimer wecker;
        wecker.setSingleShot(true);
        wecker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&wecker, &QTimer::timeout, [&ruhig] { ruhig = true; });
        wecker.start(ruheMs);
        verteiler->processEvents(QEventLoop::WaitForMoreEvents);
        if (ruhig)
            return ende;
        ende = Uhr::now(); // something else came first: more work
    }
}

void meldeStartzeitUndEnde()
{
    if (!qEnvironmentVariableIsSet("PELNODRA_STARTZEIT"))
        return;
    // From the running loop: what the user waits for ends when the main menu is on the screen
    // and nothing is left to do.
    QTimer::singleShot(0, qApp, [] {
        Uhr::time_point ende;
        for (;;) {
            ende = laufeBisLeerlauf();
            Rahmen *r = rahmen();
            const Form *hauptmenue = Formregister::vorhanden(QStringLiteral("frmHauptmenü"));
            const QWindow *fenster = r ? r->widget()->windowHandle() : nullptr;
            if (fenster && fenster->isExposed() && hauptmenue && hauptmenue->istSichtbar())
                break;
        }
        std::printf("%lld\n", static_cast<long long>(
                                  std::chrono::duration_cast<std::chrono::nanoseconds>(ende.time_since_epoch()).count()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}
