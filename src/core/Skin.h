#pragma once
// The frame of a window's life: the look chosen for the workstation and database
// (`AplicarSkin`), the suite's icon (`EstablecerIconoFormulario`), and the program's
// close-down (`FinalizarSistema`).
#include <QString>

class QWidget;

// The skin number configured in "orvimen.ini", section <STATION USER>_<DATABASE>Styles,
// key "Styles" (4 when missing; anything but 1 to 4 is 5, the default look).
int NumeroSkin();

// The style-sheet file of a skin number, under the program folder:
// 1 "Styles/Vista.qss", 2 "Styles/WinXP.Luna.qss", 3 "Styles/WinXP.Royale.qss",
// 4 "Styles/iTunes/Normalitunes.qss", any other "Styles/Office2007.qss".
QString ArchivoSkin(int numero);

// Applies the configured skin's style sheet to `form`. A missing style-sheet file
// raises error 53 (File not found) to the caller, which decides what to do.
void AplicarSkin(QWidget* form);

// Gives `form` the program's icon: the resource ":/ICONQUORVAN.ico", else, when the
// form has no icon of its own, "quorvan.ico" in the current folder. Every failing
// step is skipped. Pending window events are then processed.
void EstablecerIconoFormulario(QWidget* form);

// The close-down: the exit time on this run's access-log row, then the shared
// objects are released (settings-file reader, library functions, progress display,
// control handling, main database, system services, report class). The lookup
// controller and the statistics database stay until the program ends.
void FinalizarSistema();
