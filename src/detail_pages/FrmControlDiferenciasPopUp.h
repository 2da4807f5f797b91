#pragma once
// The account's window "Detalle de cuenta": shows the account page
// FrmControlDiferenciasPopUp.htm that another component places in the work folder,
// follows its account links within the page and its voucher links out of it (to the
// shared detail windows), and sends the page by mail.
#include "detail_pages/MarcoDetalle.h"
#include "detail_pages/clsCtrlDiff_HTM.h"

#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

class FrmControlDiferenciasPopUp : public detalle::MarcoDetalle {
    Q_OBJECT
public:
    static inline const QString kPagina = QStringLiteral("FrmControlDiferenciasPopUp.htm");

    static FrmControlDiferenciasPopUp* Nueva();
    static FrmControlDiferenciasPopUp* Instancia();
    static bool Cargado();
    static void Liberar();

    // Stores the listing's values, writes the style sheet and shows the page file.
    void Mostrar(const QString& NombreArchivo, const QVariant& Titulo, const QString& Cuenta, const QVariant& EsHoja,
                 const QString& FhInicio, const QString& FhTope, int16_t eTipoListado,
                 const QStringList& eUnidadesNegocio, const QStringList& eCentrosCostos, bool eNormal,
                 const QVariant& eCantidadNiveles);

    // The mail button hands (account, page path) to the sending window through this.
    using EnviarPagina = std::function<void(const QString& cuenta, const QString& archivo)>;
    static void FijarEnviarPagina(EnviarPagina f);

    // The listing values of the last Mostrar.
    QString NombreArchivo, Cuenta, FhInicio, FhTope;
    QVariant Titulo, EsHoja, eCantidadNiveles;
    int16_t eTipoListado = 0;
    QStringList eUnidadesNegocio, eCentrosCostos;
    bool eNormal = false;

    // The statement an account link runs for its code.
    static QString SentenciaCuenta(const QString& codigo);

protected:
    void ManejarEnlace(const detalle::Vinculo& enlace) override;
    void EnviarMail() override;
    void OlvidarCompartida() override;

private:
    FrmControlDiferenciasPopUp();
    std::unique_ptr<clsCtrlDiff_HTM> html_;
};
