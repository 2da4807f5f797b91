#pragma once
// The lookup mask file consultas.qvx: a plain sequence of fixed records of 1202
// bytes (no header), each naming a table or view, the columns its lookup shows and
// an optional condition. Start-up writes the default records when the file is
// missing; the lookup controller reads the records in order and takes the first
// whose table matches.
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

// One record. Texts are held as read (blank-filled to their field's length when
// read from a file); Bytes() cuts or fills each to its field.
struct RegMascaraConsulta {
    static constexpr int kLargoNombre = 100;
    static constexpr int kLargoTabla = 100;
    static constexpr int kLargoCampos = 500;
    static constexpr int kLargoCondicion = 500;
    static constexpr int kLargo = 1202;

    QString NombreConsulta;     // the lookup's name (ARTICULOS, CLIENTES ...)
    QString TablaConsulta;      // the table or view; records are found by this field
    QString CamposConsulta;     // "|COL1|COL2|"; the first column is searched by default
    QString CondicionConsulta;  // a filter condition
    QString FinRegistro = QStringLiteral("\r\n");

    // The record's 1202 bytes in the system's 8-bit code page.
    QByteArray Bytes() const;
    // A record from its bytes; fewer than 1202 bytes are filled with zero bytes.
    static RegMascaraConsulta DesdeBytes(const QByteArray& bytes);
};

// The eleven default records, in file order.
std::vector<RegMascaraConsulta> MascarasPredeterminadas();

// Appends the default records to the file at `ruta` (created when missing), each
// after the last whole record. A file that cannot be created or written raises
// plataforma::ErrorVB (75).
void EscribirMascarasConsultas(const QString& ruta);

// Start-up's writer: the default records at the lookup settings' path
// (gAjustesConsultas.gRutaMascaraConsultas). When that file cannot be created or
// written (a read-only program folder, for instance) the records go to
// RutaMascarasAlternativa() instead, the lookup settings are pointed there and
// handed on again; start-up is never stopped by this file. Returns the path the
// lookups will read ("" when neither place could be written).
QString CrearMascarasConsultas();

// The per-user copy of the mask file: consultas.qvx in the data folder.
QString RutaMascarasAlternativa();

// Reads the records of the file at `ruta` from the first on and stops at the first
// for which `coincide` is true, which is left in `registro`. False when none
// matches, and also when the file is missing or cannot be opened or read.
bool BuscarMascaraConsulta(const QString& ruta, const std::function<bool(const RegMascaraConsulta&)>& coincide,
                           RegMascaraConsulta& registro);

// A field's text as the lookups compare it: without the characters of code 0 and
// 255, trimmed.
QString LimpiarCampoMascara(const QString& texto);
