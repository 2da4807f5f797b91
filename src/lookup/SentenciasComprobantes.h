#pragma once
// The statements of the voucher lookup dialog, by voucher-type group, and the
// search condition taken from its two search boxes.
#include <QDate>
#include <QString>

// The prompts that the two search boxes show until something is typed.
inline constexpr const char* kPromptNombre = "Buscar por nombre...";
inline constexpr const char* kPromptNumero = "Buscar por Numero...";

// The search condition of the two boxes: for each box that holds neither "" nor its
// prompt, "AND NOMBRE LIKE '%text%' " or "AND IDCOMPROBANTE LIKE '%text%' " (the
// text trimmed, its apostrophes doubled; "%" and "_" stay patterns). Both boxes
// filled: both conditions, the name's first. Empty when neither box has a text.
QString CondicionBusquedaCptes(const QString& nombre, const QString& numero);

// The date limit of the pending budgets: " and fecha >= '<date>' " with the date
// `dias` days before `hoy` written as an ISO date and time (read alike by every
// server language setting), or "" when `dias` is 0 or less.
QString LimiteFechaPresupuestos(const QDate& hoy, int dias);

// The number of days of the setting VigenciaPresupuestos: its numeric value rounded
// to the nearest whole number (halves to the even one); 0 when it is not a number.
int DiasVigencia(const QString& valor);

// The statement that lists the vouchers of the plain type `TC` (an alias already
// resolved). `filtro` is the caller's condition; for the purchase orders, the
// FP group and the transport selection every "where" is removed from it first, and
// it keeps the shortened text. Reads the settings UsaRemitoContado,
// EntregaParcialRemito, VigenciaPresupuestos and NPSinAprobar (and the server date)
// when its branch needs them.
QString SentenciaConsultaCptes(const QString& TC, bool Pendientes, bool Transporte, QString& filtro,
                               const QString& nombre, const QString& numero);
