#pragma once
// The page of one sales or purchase voucher, as the order's detail window
// (FrmKaldoDetalle, "ControlDiferenciasCBTEdetalles.htm") and the voucher window
// (FrmControlDiferenciasCBTEDetalle, "FrmControlDiferenciasCBTEDetalle.htm") write
// it: company row, title, party block, seller block, item lines, tasks,
// observations, totals, related vouchers, receipt reports, action history, business
// unit and the link to the voucher's accounting entry.
//
// The two windows write one design; they differ in their statements (the voucher
// window reads with "with(nolock)" and keys a purchase voucher by the account it was
// given, the order window by type and key alone), in the "Observaciones:" row, the
// seller block (voucher window, sales) and the account marker of the entry link.
//
// A purchase voucher that the voucher window is asked for without an account (the
// links of the stock and entry pages carry none) is read under its own account when
// its type and key name the voucher of exactly one account; given an account, or
// when several accounts hold that number, the voucher must match it as given.
#include "detail_pages/MarcoDetalle.h"
#include "detail_pages/SeccionesDetalle.h"

#include <QString>
#include <QVariant>

class PaginaComprobante {
public:
    enum Ventana {
        Orden,        // FrmKaldoDetalle
        Comprobante,  // FrmControlDiferenciasCBTEDetalle
    };

    PaginaComprobante(Ventana ventana, const QString& iTc, const QString& iSucursal, const QString& iNumero,
                      const QString& iLetra, bool EsVenta, const QString& Cuenta);

    // Writes the page file through the detail frame (GenerarPagina): `cabecera` is the
    // page head line (getCabeceraHTML of the window's page-support class with
    // "BSC001CBTEdetalle"). Failures go to the error box ("Generar") step by step;
    // nothing is raised. True when the page was written to its end.
    bool Generar(const QString& rutaPagina, const QString& cabecera);
    // The page's content as the frame's steps (between the head and the end).
    std::vector<detalle::PasoPagina> Contenido() const;

    // The page id the windows give the page head.
    static QString IdPagina() { return QStringLiteral("BSC001CBTEdetalle"); }

    // ---- Statements (public for the tests) --------------------------------------
    QString SentenciaTitulo() const;
    // `cuenta`: the account of the voucher window's purchase condition.
    QString SentenciaCabecera(const QString& cuenta) const;
    // `idComplemento`: the header's IDCOMPLEMENTO (sales); `cuenta` as above.
    QString SentenciaInsumos(const QVariant& idComplemento, const QString& cuenta) const;
    QString SentenciaTareas(const QVariant& idComplemento, const QString& cuenta) const;
    QString SentenciaObservaciones(const QVariant& idComplemento, const QString& cuenta) const;
    // `cuentaCabecera`: the header row's CUENTA (order window); `cuenta` the window's.
    QString SentenciaAplicadosPor(const QVariant& cuentaCabecera, const QString& cuenta) const;
    QString SentenciaQueAplicanA(const QVariant& cuentaCabecera, const QString& cuenta) const;
    QString SentenciaInformesRecepcion() const;
    QString SentenciaHistorial(const QVariant& idComplemento) const;
    // The voucher window's statement that finds the account of a purchase voucher
    // given without one.
    QString SentenciaCuentas() const;

    // HORAS (minutes) as hours: the value's text read up to where it stops being a
    // number (full stop as decimal point), divided by 60, "0.00"; empty for a null.
    static QString Horas(const QVariant& minutos);

    // The account the page works with: the one given, or the one found for a
    // purchase voucher given without one (voucher window). Set by Generar.
    QString CuentaUsada() const { return cuenta_; }

private:
    void Escribir(detalle::Pagina& p);
    QString Desde(const QString& vista) const;
    QString FinLineas(const QVariant& idComplemento, const QString& cuenta) const;
    QString CuentaPropia() const;

    Ventana ventana_;
    detalle::Clave clave_;
    bool esVenta_;
    QString cuentaDada_;
    QString cuenta_;
};
