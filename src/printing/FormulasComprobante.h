#pragma once
// The report formulas of a voucher print: the company heading, tax data and payment
// footer that the print driver hands to the report class once per voucher, and the
// small sets it passes with each single print (copy caption, electronic-invoice
// heading, company heading of the third-party and commission settlements).
//
// A formula assignment is the formula's name, an equals sign and the value between
// apostrophes; the spacing around "=" differs from formula to formula and is kept as
// each layout knows it. Values have their apostrophes doubled (the report engine reads
// "O''Higgins SA" back as O'Higgins SA).
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace impresion {

// The formula list: an ordered list of assignments that always ends in one empty
// entry (a fresh list is that one entry, with count 0).
class ListaFormulas {
public:
    ListaFormulas() { Vaciar(); }
    void Vaciar() { lista_ = QStringList{QString()}; }
    void Agregar(const QString& asignacion) {
        lista_.last() = asignacion;
        lista_.append(QString());
    }
    int Cantidad() const { return static_cast<int>(lista_.size()) - 1; }
    const QStringList& Lista() const { return lista_; }

private:
    QStringList lista_;
};

// The Direccion, Localidad, CodigoPostal and Telefono assignments of the heading
// (empty texts for a stock voucher type): the company texts of the company-header set.
using TextosEmpresa = std::array<QString, 4>;

// The five optional formula arguments F1 to F5 of one print.
using FormulasImpresion = std::array<std::optional<QString>, 5>;

// The heading step: for a voucher type that is not a stock type, NombreEmpresa and the
// address assignments (not for "IR"), the tax condition and CUIT (not for the report
// types STK5, STK7, RMC, STK5CLIENTE, nor for "T3" and "IR") and the caller's formulas
// as they stand. Reads the settings CALLE, NUMERO, PISO, Departamento, LOCALIDAD,
// CPOSTAL, TELEFONO, CONDIVA and the description of that tax condition.
void FormulasEncabezado(ListaFormulas& lista, const QString& TC, const QString& TCReporte, bool EsStock,
                        const QString& NombreEmpresa, const QString& CuitEmpresa,
                        const QStringList& FormulasAdicionales, TextosEmpresa& textos);

// "PieDePagina = 'Su pago: ...'" of an FC or FP voucher: how it was paid, cash and card
// with their descriptions; the card amount is left out when it is 0.
QString FormulaPiePago(const QString& TC, const QString& IdComprobante);

// The caption of copy n: ORIGINAL, DUPLICADO, then TRIPLICADO for every further copy.
QString TextoCopia(int copia);

// F4 "Encabezado = '<caption>'" of a voucher that is not an electronic invoice.
FormulasImpresion FormulasCopia(const QString& textoCopia);
// The electronic-invoice heading (settings trimmed): F1 company name, F2 gross-income
// number under Localidad, F3 start of activities under Direccion, F4 the address line
// under Encabezado, F5 the caption under CodigoPostal.
FormulasImpresion FormulasElectronico(const QString& NombreEmpresa, const QString& textoCopia);
// The company-header set of "T3" and "LQ": F1 "Empresa='<Nombre setting>'", F2 to F5
// the company texts.
FormulasImpresion FormulasEmpresa(const TextosEmpresa& textos);

}  // namespace impresion
