#pragma once
// The page of a voucher's accounting entry, as the shared entry window
// FrmControlDiferenciasCBTECTABLE writes it into "FrmControlDiferenciasCBTECTABLE.htm":
// company row, the voucher's title, the entry heading, the entry's lines (MV_ASIENTOS)
// with their debit and credit amounts, the sums of both sides, the action history and
// the business unit. The page carries no links.
//
// Without an account the page shows every line the voucher put into MV_ASIENTOS and
// the voucher's whole history. With one (even a text of blanks) it shows the entry of
// the voucher that holds a line of that account (the first such line in the
// database's order decides), all lines of that entry and that entry's history; when
// no line carries the account the page ends after the voucher's title.
#include "detail_pages/MarcoDetalle.h"
#include "detail_pages/SeccionesDetalle.h"

#include <QString>
#include <QVariant>

#include <vector>

#include <optional>

class PaginaAsiento {
public:
    PaginaAsiento(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                  const QString& Cuenta = QString());

    // Writes the page file through the detail frame (GenerarPagina): `cabecera` is the
    // page head line (getCabeceraHTML of the window's page-support class with
    // IdPagina()), then the content, then "</body></html>". Failures go to the error
    // box ("Generar") step by step; nothing is raised. True when the page was written
    // to its end.
    bool Generar(const QString& rutaPagina, const QString& cabecera) const;
    // The content between the head and "</body></html>", as the frame's steps.
    std::vector<detalle::PasoPagina> Contenido() const;

    static QString IdPagina() { return QStringLiteral("ControlDiferenciasCBTEctable"); }

    // The entry a page is pinned to: the texts of Tipo_Reg, Mes_Operativo and
    // [Numero Asiento] of the account probe's first row.
    struct Identidad {
        QString tipoReg, mesOperativo, numeroAsiento;
    };

    // ---- Statements (public for the tests) --------------------------------------
    QString SentenciaTitulo() const;
    QString SentenciaSonda() const;
    // Whole voucher without an identity and without an account; by account when an
    // account is given but no identity; pinned to the entry otherwise.
    QString SentenciaCabecera(const std::optional<Identidad>& entrada) const;
    QString SentenciaLineas(const std::optional<Identidad>& entrada) const;
    QString SentenciaHistorial(const std::optional<Identidad>& entrada) const;

    // ---- Lines ----------------------------------------------------------------------
    // "Asiento N°:" with month and number zero-filled (last 2 and last 8 characters).
    QString LineaEncabezado(const QVariant& mesOperativo, const QVariant& numeroAsiento, const QVariant& fecha,
                            const QVariant& detalle) const;
    static QString LineaTituloLineas();
    static QString LineaAsiento(const QVariant& cuenta, const QVariant& descripcion, const QVariant& nroBancario,
                                const QVariant& banco, const QVariant& vencimiento, const QVariant& cuotas,
                                const QVariant& debeHaber, const QVariant& importe);
    // The totals line; a debit total without value writes nothing.
    static QString LineaTotales(const std::optional<double>& debe, double haber);

    // The sums of the lines: a "D" line (letter case ignored) adds its amount to the
    // debit, any other to the credit. The debit has a value once a line was read.
    struct Totales {
        std::optional<double> debe;
        double haber = 0;
        void Iniciar() { debe = 0.0; }
        void Sumar(const QVariant& debeHaber, const QVariant& importe);
    };

private:
    void Escribir(detalle::Pagina& p) const;
    QString Desde(const QString& columnas) const;
    QString Fijar(const Identidad& e, const QString& campoNumero, const QString& antes) const;

    detalle::Clave clave_;
    QString cuenta_;
};
