#pragma once
// The pending-order list page CtrlDIFF.htm, the style sheet Style_CtrlDIFF.css that
// it and the order's detail page link, and the page head every such page starts with.
//
// Both files are Windows-1252 text with CR LF line ends, replaced whole on each
// write. Database text on the page is HTML-escaped, link values are escaped (enlaces::Codificar)
// in quoted attributes, and filter texts reach the statement as escaped literals.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>

class clsKaldo {
public:
    // Writes Style_CtrlDIFF.css into the folder. Failures reach the caller.
    void writeStyleCSS(const QString& strDirectorio);

    // Writes the list page. The ten filters are left unchanged; an empty text means
    // no filter. `Subtitulo` and `Estados` are accepted and not used. Failures are
    // shown in the error box ("Generar"): retry repeats the failed step (reopening
    // the page file when needed), ignore goes on, anything else leaves. A call made
    // while a list is being written (from the events it lets run) does nothing and
    // returns false.
    bool writeHTML(const QVariant& strNombreArchivo, const QVariant& Titulo, const QVariant& Subtitulo,
                   QString& Fecha_Desde, QString& Fecha_Hasta, QString& Cuenta_Desde, QString& Cuenta_Hasta,
                   QString& NombreLike, QString& Tc_Origen, QString& Suc_Origen, QString& Numero_Origen,
                   QString& Letra_Origen, const QVariant& Estados, QString& Usuario);

    // The page head as one line; ends with "<BODY>" unless `blnWithFrames`.
    QString getCabeceraHTML(const QString& Titulo, bool blnWithFrames);

    // Level routines for account codes (no caller in the program).
    QString ObtenerColorNivel(const QString& Cuenta);
    int16_t ObtenerProximaCuenta(const QString& Cuenta);
    int16_t ObtenerAnteriorCuenta(const QString& Cuenta);

    // ---- Pieces, public for the page writer's callers and tests ----------------
    struct Filtros {
        QString Fecha_Desde, Fecha_Hasta, Cuenta_Desde, Cuenta_Hasta, NombreLike, Tc_Origen, Suc_Origen,
            Numero_Origen, Letra_Origen, Usuario;
    };
    // The condition text of the list (starts with " where tc='OC' ...").
    static QString CondicionListado(const Filtros& f);
    // The list statement (row limit from gTopDefault, "1000" when blank).
    static QString SentenciaListado(const Filtros& f);
    // The 30 lines of the style sheet.
    static QStringList LineasEstilo();
    // Text as it goes into an SQL literal: between apostrophes, inner ones doubled.
    static QString Literal(const QString& texto);
    // A date filter typed dd/mm/yyyy as an unambiguous literal ('yyyy-mm-ddThh:mm:ss');
    // a text that is no date goes as an escaped literal of itself.
    static QString LiteralFecha(const QString& texto);
    // Text made safe for the page: & < > " escaped.
    static QString Html(const QString& texto);
    // True while a list is being written.
    bool Escribiendo() const { return escribiendo_; }

private:
    bool escribiendo_ = false;
};
