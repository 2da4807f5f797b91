#pragma once
// Comanderas.cfg, the ticket printers of each workstation: a file in the program folder
// of fixed-length records of 910 bytes (no header, no separators), every field a
// Windows-1252 text left-aligned and filled with blanks up to its width.
//
// The program only reads the file (BuscarComandera); the writer below prepares it for
// the demo company and the tests.
#include <QByteArray>
#include <QString>
#include <vector>

// One printer of one workstation. Each field holds its text as stored, filler included
// once read from the file (LimpiarCampoFijo takes it away).
struct RegComandera {
    static constexpr int Largo = 910;

    QString Estacion;             // 254  computer name + "|" + second workstation identifier
    QString NombreImpresora;      // 150  a record without a name is never chosen
    QString Puerto;               //   5  "COMn"
    QString Reservado1;           //   2
    QString ImprimeLinea1;        //   1  "S": header line 1
    QString TextoLinea1;          // 150  empty: the NOMBRE setting
    QString ImprimeLinea2;        //   1  "S": header line 2
    QString TextoLinea2;          // 150  empty: the address settings
    QString ImprimeComprobante;   //   1  "S": the voucher line
    QString ImprimeCliente;       //   1  "S": the customer line
    QString ImprimePie;           //   1  "S": the footer
    QString TextoPie;             // 150
    QString Reservado2;           //   1
    QString Reservado3;           //  20
    QString Reservado4;           //  20
    QString PrecioEnLineaAparte;  //   1  "S": quantity and price on a line of their own
    QString Reservado5;           //   2

    // The record read from its 910 bytes (fewer bytes read as blanks).
    static RegComandera DesdeBytes(const QByteArray& bytes);
    // Its 910 bytes: every field cut or filled with blanks to its width.
    QByteArray ABytes() const;
};

// The record of this workstation's ticket printer, loaded by BuscarComandera.
extern RegComandera gComandera;

// The path of Comanderas.cfg: the program folder and the file name.
QString ArchivoComanderas();

// Loads into gComandera the first record of this workstation (its station field equal,
// letter case aside, to the computer name, "|" and the second workstation identifier)
// that has a printer name and, unless `NombreComandera` is "", whose printer name is
// `NombreComandera` (letter case aside); sets `Encontrada` to true when one is taken and
// never sets it to false. A missing file is created empty. Errors are ignored: a file
// that cannot be read or created yields no record. When nothing is taken gComandera
// keeps the last record read.
void BuscarComandera(bool& Encontrada, const QString& NombreComandera);

// A flag field: "S" in either case.
bool MarcaComandera(const QString& campo);

// Writes `registros` as the whole file `ruta` (replacing it). Raises plataforma::ErrorVB
// (75) when the file cannot be written.
void EscribirComanderas(const QString& ruta, const std::vector<RegComandera>& registros);
