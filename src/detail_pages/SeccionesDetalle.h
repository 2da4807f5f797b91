#pragma once
// Pieces shared by the detail pages of vouchers, stock vouchers, receipts and
// accounting entries: the page file with its step-by-step error handling, the
// value forms, the company row and voucher title, the sections of related
// vouchers, receipt reports and action history, and the closing lines.
//
// Every value read from the database or received in a link is written HTML-escaped;
// link values are percent-encoded (so an address never holds a blank, quote or
// angle bracket); values that enter a statement's quoted text have their
// apostrophes doubled.
#include "platform/ado/ado.h"
#include "platform/error.h"
#include "platform/lib/Texto1252.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace detalle {

// The voucher key as a detail window's Mostrar receives it.
struct Clave {
    QString Tc, Sucursal, Numero, Letra;
    // Point of sale, number and letter run together.
    QString Id() const { return Sucursal + Numero + Letra; }
};

// ---- Values -------------------------------------------------------------------

// A value in its default text form (vb::ValorTexto), HTML-escaped.
QString Html(const QVariant& valor);
// The same with leading and trailing blanks removed.
QString HtmlRecortado(const QVariant& valor);
// A value as it goes into a link address (percent-encoded, "_" included).
QString Enlace(const QVariant& valor);
// A text as it goes between the apostrophes of a statement: inner apostrophes doubled.
QString Sql(const QString& texto);
// The text at exactly `ancho` characters (CompletarAncho), ready for a statement.
QString SqlAncho(const QString& texto, int ancho);
// A value that a statement compares without quotes (a number): its digits with a
// full stop as decimal point; "NULL" for a null or a value that is no number.
QString SqlNumero(const QVariant& valor);
// A field of the current row (letter case of the name ignored).
QVariant Campo(const ado::RecordsetPtr& rs, const QString& nombre);
// The statement opened forward-only and read-only on the main connection, with the
// Oracle rewrite allowed.
ado::RecordsetPtr Abrir(QString sql);

// ---- Writing a page's content ------------------------------------------------------

// The lines of a detail page written step by step, either into the page file that
// the detail frame (GenerarPagina) keeps open, or into a page file of its own
// (Abrir ... Cerrar). A step that fails shows the error box ("Generar") with the
// file still open: retry runs the step again, continue goes on with the next one,
// any other answer leaves the page (every later step does nothing; a page file of
// its own is closed with the lines written so far).
class Pagina {
public:
    // Content written into the frame's open page file.
    explicit Pagina(texto1252::Escritor& escritor) : escritor_(&escritor) {}
    // A page file of its own at `ruta`: Abrir creates (or empties) it, Cerrar ends it.
    explicit Pagina(const QString& ruta) : ruta_(ruta), escritor_(&propio_) {}
    ~Pagina();
    Pagina(const Pagina&) = delete;
    Pagina& operator=(const Pagina&) = delete;

    bool Abrir();
    void Cerrar();
    // One step; false when the user chose to leave (now or before).
    bool Paso(const std::function<void()>& paso);
    // One step that writes one line (built inside the step).
    bool Linea(const QString& linea);
    bool Linea(const std::function<QString()>& linea);
    // One step per line.
    bool Lineas(const QStringList& lineas);
    // A condition evaluated as a step; false when it fails and the user goes on.
    bool Condicion(const std::function<bool()>& condicion);
    bool Activa() const { return activa_; }
    texto1252::Escritor& Escritor() { return *escritor_; }

private:
    QString ruta_;
    texto1252::Escritor propio_;
    texto1252::Escritor* escritor_;
    bool activa_ = true;
};

// ---- Lines ----------------------------------------------------------------------

// The company row: company name ("NOMBRE" setting) and today's date.
QString LineaEmpresa();
// The voucher title line for the type's description (a null description when the
// type has none), in its two forms: with the description the title table stays
// open for the sections below it, without it the table is closed at once.
QString LineaTitulo(const Clave& clave, const std::optional<QVariant>& descripcion);
// Writes the title from its statement (one column DESCRIPCION); true when the type
// had a description (the table stays open).
bool Titulo(Pagina& p, const QString& sql, const Clave& clave);

// A voucher link: "_TC_" type "_SUCURSAL_" ... "_LETRA_" letter, followed by
// "_CUENTA_" and the account when one is given.
QString EnlaceComprobante(const QVariant& tc, const QVariant& sucursal, const QVariant& numero,
                          const QVariant& letra, const std::optional<QString>& cuenta = std::nullopt);
// The line of the entry link "[VER ASIENTO]"; `marcaCuenta` ("_CUENTA_",
// "_CABCUENTA_") and the account follow the letter when the marker is not empty.
QString LineaVerAsiento(const Clave& clave, const QString& marcaCuenta = QString(),
                        const QString& cuenta = QString());
// The business-unit line.
QString LineaUnidadNegocio(const QVariant& unegocio, const QVariant& descripcion);

// ---- Sections of related vouchers, receipt reports and history --------------------
// Each opens its statement, writes nothing when it finds no row, and otherwise its
// heading line, one line per row and "</TABLE>".

// "COMPROBANTES APLICADOS POR": rows of MV_APLICACION read by the applying voucher
// (TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, IDCOMPROBANTE_ORIGEN,
// IMPORTE). `cuentaEnlace`: the account the links carry (none: no "_CUENTA_").
void AplicadosPor(Pagina& p, const QString& sql, const Clave& clave, const std::optional<QString>& cuentaEnlace);
// "COMPROBANTES QUE APLICAN A": rows read by the origin (TC, SUCURSAL, NUMERO, LETRA,
// IDCOMPROBANTE, IMPORTE).
void QueAplicanA(Pagina& p, const QString& sql, const Clave& clave, const std::optional<QString>& cuentaEnlace);
// "INFORMES DE RECEPCION": stock vouchers (FECHA, TC, IDCOMPROBANTE).
void InformesRecepcion(Pagina& p, const QString& sql);
// "HISTORIAL DE ACCIONES" (TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER).
void Historial(Pagina& p, const QString& sql);
// The action word of a TIPO_ACCION code: ALTA, BAJA, MODIFICACION or the code itself.
QString PalabraAccion(const QVariant& tipo);
// True when the key's type asks for the receipt reports ("OC" in any letter case).
bool TieneInformesRecepcion(const QString& tc);

// Statements of those sections, in the form of the pages that key them by the
// voucher alone ("with(nolock)" after the first table when `nolock`).
QString SentenciaAplicadosPor(const Clave& clave, bool nolock);
QString SentenciaQueAplicanA(const Clave& clave, bool nolock);
QString SentenciaInformesRecepcion(const Clave& clave, bool nolock);
// `idComplemento` null: every complement.
QString SentenciaHistorial(const Clave& clave, bool nolock, const std::optional<QVariant>& idComplemento);

}  // namespace detalle
