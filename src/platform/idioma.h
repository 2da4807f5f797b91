#pragma once
// The language of the standard windows (message boxes, the calendar, print and page
// set-up dialogs): Qt's own Spanish translations, and the workstation's locale for
// the dates those windows show. Numbers keep the workstation's own settings.
#include <QFont>
#include <QLocale>

namespace plataforma {

// The locale the program works in: the workstation's own when it is Spanish, else
// Spanish of the workstation's country (Spain when it names none).
QLocale LocalePrograma(const QLocale& sistema = QLocale::system());

// Installs Qt's Spanish translations (of `LocalePrograma()`) into the running
// application. True when the translation of Qt's base windows was
// found and installed; without it the standard windows stay in English.
bool InstalarIdioma();

// The font of the windows, whose layouts are drawn in twips for the suite's small
// dialog font: a face with the narrow metrics of the workstations' own (Liberation
// Sans, else a condensed face) at 11 pixels, so captions fit their boxes.
QFont FuenteVentanas();

}  // namespace plataforma
