#pragma once
// What the sections of the voucher print-data builder share: the values of the call
// and of the voucher being built, the SQL literals every statement is made of, the
// statement runner that logs failures, and the rows the frame writes for the
// sections (title block, batch summary).
//
// A section is a function of ContextoComprobante& (SeccionesImpresion.h). It reads
// the voucher through `comprobante` and the derived values, writes its rows with
// Ejecutar, and wraps each row in Paso so that a failing row is logged and skipped
// while the others are written.
#include "platform/ado/ado.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace impresion {

struct ContextoComprobante {
    // ---- The call ---------------------------------------------------------------
    QString clave;                  // ClaveEstacionCruda(), untrimmed
    QString idTarea;                // one task only when not empty
    int16_t altoTitulo = 3;         // rows of a section title block
    bool noMostrarImportes = false; // NoMostrarImportesEnOT is "SI" + eight blanks
    QString posicionLogo = QStringLiteral("NO");  // "NO", "IZ" or "CE"

    // ---- The voucher being built ---------------------------------------------
    QString tc;                     // its type in the 4-character form ("FC  ")
    ado::RecordsetPtr comprobante;  // its V_MV_CPTE row (the current row)
    QString sucursal;               // characters 1-4 of the trimmed IdComprobante
    QString numero;                 // characters 5-12
    QString letra;                  // character 13
    QString idComplemento;          // IdComplemento as text ("" when Null)
    QString condicion;              // " WHERE TC = '..' AND IDCOMPROBANTE = '..' AND IDCOMPLEMENTO = n"
    QString cae;                    // electronic authorisation code ("" when none)
    bool esFacturaCredito = false;  // CodCpteAfip is a credit-invoice code
    QString moneda;                 // Moneda as text, "1" when blank
    QString importeLetras;          // the amount in words
    QString tituloSeccion;          // title of the next title block
    QString resumenLotes;           // batch summary collected by the item section

    QString IdComprobante() const { return sucursal + numero + letra; }
    // The type without its filling blanks: the form type comparisons are made on.
    QString TcRecortado() const;
    // A column of the voucher row, Null read as empty (ValorCampo).
    ado::Variant Campo(const QString& nombre) const;
    // The same in its text form (dates dd/mm/yyyy, numbers with the locale's
    // decimal separator).
    QString CampoTexto(const QString& nombre) const;
    // The key columns every row starts with, for INSERT texts:
    // Usuario, TC, IdComprobante as text literals.
    QString UsuarioSQL() const;
    QString TcSQL() const;
    QString IdComprobanteSQL() const;
    // IdComplemento as a bare number literal ("0" when it is not a number).
    QString IdComplementoSQL() const;
    // The condition on this workstation's rows of the voucher in AUX_MV_CPTE.
    QString CondicionFilas() const;
};

// ---- SQL literals -------------------------------------------------------------
// A text between apostrophes, each apostrophe inside doubled: the text is stored as
// it is and can never end the literal early.
QString Texto(const QString& valor);
// A whole number as a bare literal, or "" when `valor` (trimmed) is not one.
QString Entero(const QString& valor);

// ---- Running statements ---------------------------------------------------------
// The print rows are built column by column in gListaCampos. IniciarFila starts a row
// of the voucher with the station, the voucher's key and the row kind `tipoSQL` (a
// literal such as "'IN'"); AgregarColumna adds a column whose value is already an SQL
// literal; InsertarFila writes the row into AUX_MV_CPTE through Ejecutar.
void IniciarFila(const ContextoComprobante& c, const QString& tipoSQL);
void AgregarColumna(const char* nombre, const QString& valorSQL);
bool InsertarFila(const QString& rutina);
// Runs one statement on the main connection. A failure (an error left on the
// connection, or, with `exigeFila`, a statement that wrote no row) writes a
// QVERR.LOG line under `rutina`. Returns true when the statement went through.
bool Ejecutar(const QString& sql, const QString& rutina, bool exigeFila = true);
// Opens a forward-only, read-only reader on the main connection; a reader that
// could not be opened comes back closed (and the failure is logged).
ado::RecordsetPtr Abrir(const QString& sql, const QString& rutina);
// True when the reader is open and on a row.
bool TieneFila(const ado::RecordsetPtr& rs);
// Runs one step; an error it raises is logged under `rutina` and swallowed.
// Returns true when the step ended normally.
bool Paso(const QString& rutina, const std::function<void()>& paso);
// Appends one line to QVERR.LOG in the temporary folder: the builder's failures
// are never shown, but always leave this trace.
void RegistrarFallo(const QString& rutina, const QString& mensaje);

// ---- Rows written by the frame --------------------------------------------------
// The section title block: `altoTitulo` rows, the title row ("M", Seccion =
// `tituloSeccion`) at the middle, spacer rows ("3") around it; at least one row.
void EscribirBloqueTitulo(ContextoComprobante& c);
// The batch summary row ("ZZ", Seccion = `texto`).
void EscribirFilaResumenLotes(ContextoComprobante& c, const QString& texto);

}  // namespace impresion
