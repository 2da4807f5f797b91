#pragma once
// The page of one stock voucher (a voucher whose lines are rows of V_MV_STOCK), as
// the stock window FrmControlDiferenciasTCSTOCK writes it into
// "FrmControlDiferenciasTCSTOCK.htm": company row, title, date and deposit, the
// annulled banner, the item lines, related vouchers, receipt reports (orders only),
// action history, business unit and the link to the voucher's accounting entry.
//
// The sales flag only chooses the history: a sales voucher shows the actions of the
// stock rows' complement, a purchase voucher those of every complement.
#include "detail_pages/MarcoDetalle.h"
#include "detail_pages/SeccionesDetalle.h"

#include <QString>
#include <QVariant>

#include <vector>

class PaginaStock {
public:
    PaginaStock(const QString& iTc, const QString& iSucursal, const QString& iNumero, const QString& iLetra,
                bool EsVenta);

    // Writes the page file through the detail frame (GenerarPagina): `cabecera` is the
    // page head line (getCabeceraHTML of the window's page-support class with
    // IdPagina()), then the content, then "</body></html>". Failures go to the error
    // box ("Generar") step by step; nothing is raised. True when the page was written
    // to its end.
    bool Generar(const QString& rutaPagina, const QString& cabecera) const;
    // The content between the head and "</body></html>", as the frame's steps.
    std::vector<detalle::PasoPagina> Contenido() const;

    static QString IdPagina() { return QStringLiteral("BSC001CBTEdetalle"); }

    // ---- Statements (public for the tests) --------------------------------------
    QString SentenciaTitulo() const;
    QString SentenciaCabecera() const;
    QString SentenciaInsumos() const;
    QString SentenciaAplicadosPor() const;
    QString SentenciaQueAplicanA() const;
    QString SentenciaInformesRecepcion() const;
    // `idComplemento`: IDCOMPLEMENTO of the stock header row (sales vouchers).
    QString SentenciaHistorial(const QVariant& idComplemento) const;

    // The header table's lines for a stock header row.
    static QStringList LineasCabecera(const QVariant& fecha, const QVariant& idDeposito, const QVariant& descDeposito);
    // The item table's heading line and the line of one item.
    static QString LineaTituloInsumos();
    static QString LineaInsumo(const QVariant& idArticulo, const QVariant& descripcion, const QVariant& idUnidad,
                               const QVariant& cantidad, const QVariant& precio);
    // True for an ANULADO value that marks the voucher annulled (non-zero; null is not).
    static bool EsAnulado(const QVariant& anulado);

    static const QString kBannerAnulado;

private:
    void Escribir(detalle::Pagina& p) const;
    detalle::Clave clave_;
    bool esVenta_;
};
