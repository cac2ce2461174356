/*
 * Holds the one frame and the factory that can make it for zeigeRahmen.
 */
#include "Rahmen.h"

#include <QWidget>

static Rahmen *derRahmen = nullptr;
static std::function<Rahmen *()> rahmenFabrik;

Rahmen *rahmen() { return derRahmen; }
void setzeRahmen(Rahmen *r) { derRahmen = r; }
void setzeRahmenFabrik(std::function<Rahmen *()> fabrik) { rahmenFabrik = std::move(fabrik); }

void zeigeRahmen()
{
    // A frame already set is shown as it is; with neither frame nor factory nothing shows.
    if (!derRahmen && rahmenFabrik)
        derRahmen = rahmenFabrik();
    if (derRahmen)
        derRahmen->widget()->show();
}
