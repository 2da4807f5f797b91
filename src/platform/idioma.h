#pragma once
// The program's language and regional form. One decision, taken once at start by
// FijarLocalePrograma, says how every number and date the program shows, prints,
// mails or writes into a page is written: the workstation's regional settings when
// they are Spanish, else the Spanish of the workstation's country, and Spanish of
// Argentina when the workstation names no language at all (the C / POSIX locale).
// The standard windows (message boxes, calendar, print dialogs) get Qt's own Spanish
// translations.
#include <QFont>
#include <QLocale>

namespace plataforma {

// The locale the program works in for a workstation locale: the workstation's own when
// it is Spanish; Spanish of Argentina when it has no language (C / POSIX); else
// Spanish of the workstation's country (Spain when that country has none).
QLocale LocalePrograma(const QLocale& sistema = QLocale::system());

// Decides the program's locale from the workstation's (`LocalePrograma`) and makes it
// the default of every formatter: QLocale's default (vb::Format, the money and page
// texts, the report engine, Qt's own widgets) and the decimal separators the rest
// reads from it. The C library's numeric conversions are kept in the invariant "C"
// form, so statements, fixed-format files and numbers read back by the C library do
// not change with the workstation. Returns the locale set.
QLocale FijarLocalePrograma(const QLocale& sistema = QLocale::system());

// Installs Qt's Spanish translations (of `LocalePrograma()`) into the running
// application, with the few texts of Qt's windows they lack (a folder's kind in the
// file dialogs). True when the translation of Qt's base windows was found and
// installed; without it the standard windows stay in English.
bool InstalarIdioma();

// The font of the windows, whose layouts are drawn in twips for the suite's small
// dialog font: a face with the narrow metrics of the workstations' own (Liberation
// Sans, else a condensed face) at 11 pixels, so captions fit their boxes.
QFont FuenteVentanas();

}  // namespace plataforma
