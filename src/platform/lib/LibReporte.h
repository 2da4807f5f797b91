#pragma once
// LibReporte: the suite's report class. It prints or exports one of our report
// layouts (reportes/README.md) with the record selection and formulas the caller
// gives, to the printer, the screen, a file or the e-mail hand-off.
//
// Failures are raised as plataforma::ErrorVB (numbers in platform/informes/disenio.h):
// an unknown layout, a selection or formula that cannot be read, no connection, a
// missing printer, an export that cannot be written.
#include "platform/ado/ado.h"
#include "platform/informes/documento.h"
#include "platform/informes/salida.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// One call of LibReporte::Imprimir as the class received it, with the class's state
// at that moment: what a print would have used.
struct LlamadaImprimir {
    QString archivo;                          // the layout as given
    QStringList formulas;                     // sort fields and further formulas, as given
    QString seleccion;
    QString conexion;                         // kept in memory only (it may hold a password)
    std::array<std::optional<QString>, 5> f;  // F1..F5 as given (nullopt: omitted)
    std::array<QString, 3> s;                 // S1..S3
    int16_t destino = 0;
    QString impresoraReporte, dispositivoImpresora, complementoImpresora;
    QStringList formulasAsignadas;            // the last AsignarFormulas list, blank entries included
    bool modoAsiento = false;
    int32_t parametroCierre = 0;
    QString archivoExportacion;               // option PrintFileName
    QString tipoExportacion;                  // option PrintFileType, as text
};

// The recording back end: while one is set on a LibReporte, every Imprimir is recorded
// here; with `tambienImprimir` false nothing is printed, shown or written (the call is
// checked as a print checks it first: the destination code must be known).
struct GrabacionReporte {
    std::vector<LlamadaImprimir> llamadas;
    bool tambienImprimir = false;
};

class LibReporte {
public:
    // The folder of the report layouts (the program folder), set once at start-up.
    QString CarpetaReportes;
    // Destination code of the next Imprimir (one of the Destino... codes).
    int16_t Destino = 0;
    // Set by the callers before an accounting entry is printed, and the closing code
    // they set after a print (30 after a voucher, 10 after an accounting entry). Both
    // are kept as given; they change nothing in the output.
    bool ModoAsiento = false;
    int32_t ParametroCierre = 0;
    // Printer: the device name (the CUPS queue; DispositivoImpresora first, else
    // ImpresoraReporte, else the workstation's default printer); the complement (the
    // part after "|" of a configured printer text) is kept for the record.
    QString ImpresoraReporte;
    QString DispositivoImpresora;
    QString ComplementoImpresora;

    // With it on, a print whose layout finds no row (its selection picks nothing)
    // shows, prints and writes nothing; UltimoSinDatos() then says so, for the caller
    // to tell the operator. Off, such a print goes out as an empty form.
    bool OmitirSinDatos = false;

    // Destination codes. The screen is 0, so a caller's "no destination" shows the report.
    int16_t DestinoPantalla() const { return 0; }
    int16_t DestinoImpresora() const { return 1; }
    int16_t DestinoArchivo() const { return 2; }
    int16_t DestinoMail() const { return 3; }

    // Export options: "PrintFileName" (the file's path) and "PrintFileType" (31 PDF,
    // 22 HTML, 15 RTF, 25 XLS, 7 our document file; the number or its text, or the
    // type's name; when absent, taken from the file's extension). Names are compared
    // without regard to case; other names are kept and ignored.
    void Opcion(const QString& nombre, const QVariant& valor);
    QVariant Opcion(const QString& nombre) const;

    // Formula assignments NAME = 'value' for the prints that follow (kept until the
    // next call). Blank entries are skipped. Returns true; a malformed assignment
    // raises ErrFormulaInvalida.
    bool AsignarFormulas(const QStringList& formulas);
    QStringList FormulasAsignadas() const { return formulas_; }
    // The last list handed to AsignarFormulas exactly as given (blank entries included).
    QStringList FormulasRecibidas() const { return formulasRecibidas_; }

    // Prints or exports one layout.
    // archivo: the layout's name or path ("Asientos", "/x/FC-A.rpt": the extension is
    //   the suite's; our file of that name is used).
    // formulas: sort fields "+{TABLE.FIELD}" / "-{TABLE.FIELD}" put before the layout's
    //   own order, and further formula assignments; blank entries are skipped.
    // seleccion: the record-selection formula.
    // conexion: the connection text ("DSN=<database>; UID=...; PWD=..."), used only to
    //   open a connection of our own when none was handed over with setConexion(); it
    //   is never written anywhere.
    // f1..f5: formula assignments (absent: nullopt or blank); they win over the others.
    // s1..s3: sub-reports of the layout that also take the selection.
    void Imprimir(const QString& archivo, const QStringList& formulas, const QString& seleccion,
                  const QString& conexion, const std::optional<QString>& f1 = std::nullopt,
                  const std::optional<QString>& f2 = std::nullopt, const std::optional<QString>& f3 = std::nullopt,
                  const std::optional<QString>& f4 = std::nullopt, const std::optional<QString>& f5 = std::nullopt,
                  const QString& s1 = QString(), const QString& s2 = QString(), const QString& s3 = QString());

    // While on, exports to a file made one after another under the same file name go
    // into that one file: each print's pages after the ones already
    // written (the copies of a voucher, in order). Turning it on or off starts afresh.
    void UnirExportaciones(bool unir);
    bool UnirExportaciones() const { return unir_; }

    // The recording back end (see GrabacionReporte); nullptr: the real renderer alone.
    void Grabar(std::shared_ptr<GrabacionReporte> grabacion) { grabacion_ = std::move(grabacion); }
    std::shared_ptr<GrabacionReporte> Grabacion() const { return grabacion_; }

    // The connection the layouts are read with (the program's main connection).
    void setConexion(ado::ConnectionPtr conexion) { conexionDada_ = std::move(conexion); }
    ado::ConnectionPtr Conexion() const { return conexionDada_; }

    // What the last Imprimir did: the layout file, the statement that read the rows
    // (values as literals, no connection text), the row count, the composed pages, the
    // file written (file and e-mail destinations).
    QString UltimoDisenio() const { return ultimoDisenio_; }
    QString UltimaConsulta() const { return ultimaConsulta_; }
    int UltimaCantidadFilas() const { return ultimasFilas_; }
    // The last Imprimir found no row and, with OmitirSinDatos on, put nothing out.
    bool UltimoSinDatos() const { return ultimoSinDatos_; }
    const informes::Documento& UltimoDocumento() const { return ultimoDocumento_; }
    QString UltimoArchivo() const { return ultimoArchivo_; }

private:
    ado::ConnectionPtr AbrirConexion(const QString& conexion, bool* propia) const;

    QHash<QString, QVariant> opciones_;
    QStringList formulas_;
    QStringList formulasRecibidas_;
    ado::ConnectionPtr conexionDada_;
    std::shared_ptr<GrabacionReporte> grabacion_;

    QString ultimoDisenio_, ultimaConsulta_, ultimoArchivo_;
    int ultimasFilas_ = 0;
    bool ultimoSinDatos_ = false;
    informes::Documento ultimoDocumento_;
    // The exports joined so far: the file and what it holds.
    bool unir_ = false;
    QString archivoUnido_;
    informes::TipoArchivo tipoUnido_ = informes::TipoArchivo::Pdf;
    informes::Documento documentoUnido_;
};

// The program-wide instance gReporte, created on first use, released at close-down.
LibReporte& gReporte();
void LiberarLibReporte();
bool LibReporteCreada();
