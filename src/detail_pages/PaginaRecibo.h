#pragma once
// The page "Detalle del Recibo" of one collection receipt (CBFP, CB, CBCT) or payment
// order (PG, OPG, PGFP), as the receipt window writes it into
// "FrmControlDiferenciasRECIBODetalle.htm": company row, title, the customer's or
// supplier's block, the means of payment taken from the voucher's accounting entry
// (every line but the party's own account), the documents the receipt settles, the
// total with the amount in words, the concept, discounts and retentions, the action
// history, the business unit and the link to the accounting entry.
//
// The header is read from the sales-side table (V_MV_Cpte) or, asked for the purchase
// side, from C_MV_Cpte; the settled documents from the sales side only for a sales
// receipt, from the purchase side for every payment type. The purchase side's header
// and history carry no discounts, retentions nor database user: their cells are
// written empty.
//
// Every value read from the database or received in the key is written HTML-escaped,
// link values percent-encoded, and key values enter the statements as literals with
// their apostrophes doubled.
#include "detail_pages/MarcoDetalle.h"
#include "detail_pages/SeccionesDetalle.h"

#include <QString>
#include <QVariant>

#include <vector>

class PaginaRecibo {
public:
    PaginaRecibo(const QString& iTc, const QString& iSucursal, const QString& iNumero, const QString& iLetra,
                 bool EsVenta);

    // Writes the page file through the detail frame (GenerarPagina) under `cabecera`,
    // the page head of the window's page-support class. Failures go to the error box
    // ("Generar") step by step; nothing is raised. True when the page was written to
    // its end.
    bool Generar(const QString& rutaPagina, const QString& cabecera);
    // The page's content as the frame's steps (between the head and the end).
    std::vector<detalle::PasoPagina> Contenido() const;

    // The page id the window gives the page head.
    static QString IdPagina() { return QStringLiteral("BSC001RECIBOdetalle"); }
    static inline const QString kArchivo = QStringLiteral("FrmControlDiferenciasRECIBODetalle.htm");

    // True for a payment type (PG, OPG, PGFP; letter case and surrounding blanks ignored).
    static bool EsPago(const QString& tc);
    // True when the settled documents are read from the sales side.
    bool AplicacionesDeVenta() const { return esVenta_ && !EsPago(clave_.Tc); }

    // ---- Statements (public for the tests) --------------------------------------
    QString SentenciaTitulo() const;
    QString SentenciaCabecera() const;
    // `cuentaCabecera`: the header's CUENTA, whose line is left out.
    QString SentenciaMediosPago(const QVariant& cuentaCabecera) const;
    QString SentenciaAplicaciones() const;
    // `idComplemento`: the header's IDCOMPLEMENTO (sales side).
    QString SentenciaHistorial(const QVariant& idComplemento) const;

    // The title line: the type's description with the key, or the key alone when the
    // type has no description; the title table stays open for the header rows.
    QString LineaTitulo(const std::optional<QVariant>& descripcion) const;
    // The total line: the amount in words and the amount.
    static QString LineaTotal(const QVariant& importe);

private:
    void Escribir(detalle::Pagina& p) const;

    detalle::Clave clave_;
    bool esVenta_;
};
