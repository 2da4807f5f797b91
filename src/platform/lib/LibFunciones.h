#pragma once
// Text, number and path conversions of the suite's library, its error box, the
// date picker, the window set-up and the transform of stored passwords.
//
// One program-wide instance, gLibFunciones(), lives from its first use until the
// close-down calls LiberarLibFunciones(); some classes keep a private instance.
#include "platform/ado/ado.h"
#include "platform/error.h"
#include "platform/lib/Contenido.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

class LibFunciones {
public:
    // The value of a field (or of a value): never Null. Null reads as the empty
    // text (which reads as 0 wherever a number is taken from it); the field of a
    // recordset with no current row (an empty result, or past its end) reads as the
    // empty text too. Any other value comes back as it is.
    ado::Variant ValorCampo(const ado::Field& campo) const;
    // The same value without a copy: the recordset's own (held until it moves), or an
    // empty text for a null or when there is no current row.
    static const ado::Variant& ValorCampoLeido(const ado::Field& campo) {
        // A row read forward: no check can fail.
        if (const ado::Variant* v = campo.ValorActual()) return LeidoVacio(*v) ? TextoVacio() : *v;
        return ValorCampoLeidoComprobado(campo);
    }
    ado::Variant ValorCampo(const ado::Variant& valor) const;
    // ValorCampoLeido with every check made.
    static const ado::Variant& ValorCampoLeidoComprobado(const ado::Field& campo);
    // Whether a value read reads as the empty text: a null (a text is never null).
    // (Told from what the value keeps: no value at all, or a value that is neither
    // marked null nor a pointer, which cannot be null, are answered without a call.)
    static bool LeidoVacio(const ado::Variant& v) {
        const ado::Variant::Private& d = v.data_ptr();
        if (!d.typeInterface()) return true;
        if (!d.is_null && !(d.type().flags() & QMetaType::IsPointer)) return false;
        return !vb::Contenido<QString>(v) && v.isNull();
    }
    // The empty text a null reads as.
    static const ado::Variant& TextoVacio();
    ado::Variant ValorCampo(ado::Recordset& rs, const QString& campo) const;
    ado::Variant ValorCampo(const ado::RecordsetPtr& rs, const QString& campo) const;
    // The same value in its default text form (dates dd/mm/yyyy, numbers with the
    // workstation's decimal separator, Null empty).
    QString ValorCampoTexto(const ado::Field& campo) const;
    QString ValorCampoTexto(const ado::Variant& valor) const;

    // The folder path ending in the separator "/" ("\" is taken as a separator too
    // and becomes "/"); an empty path stays empty (the current folder).
    QString NormalizarCarpeta(const QString& ruta) const;

    // Exactly `ancho` characters: the text left-justified, filled with blanks, cut
    // when longer ("OC" at 4 is "OC" and two blanks). A width below 1 gives "".
    QString CompletarAncho(const QString& texto, int ancho) const;
    // Exactly `largo` characters, the same way (cut or filled with blanks).
    QString AjustarLargo(const QString& texto, int largo) const;
    // Exactly `ancho` characters, the text right-aligned behind blanks; a longer
    // text keeps its first `ancho` characters.
    QString AlinearDerecha(const QString& texto, int ancho) const;

    // A text read as a currency amount (four decimals) in the workstation's number
    // form; an empty or blank text, and a text that is not a number, read as 0.
    double TextoAMoneda(const QString& texto) const;
    double TextoAMoneda(const char* texto) const { return TextoAMoneda(QString::fromUtf8(texto)); }
    // A value read the same way: a number is taken as it is (rounded to four
    // decimals), a text as above, Null as 0. Pass a field's value here rather than
    // its QVariant::toString(), which writes a full stop whatever the region.
    double TextoAMoneda(const ado::Variant& valor) const;
    // A text read as a whole 32-bit number, rounded half to even; "" and a text that
    // is not a number read as 0; error 6 when it does not fit.
    long TextoAEntero(const QString& texto) const;
    long TextoAEntero(const char* texto) const { return TextoAEntero(QString::fromUtf8(texto)); }
    long TextoAEntero(const ado::Variant& valor) const;

    // Every occurrence of `buscar` replaced: Reemplazar matches letter case exactly,
    // ReemplazarTexto ignores it. An empty `buscar` leaves the text as it is.
    QString Reemplazar(const QString& texto, const QString& buscar, const QString& reemplazo) const;
    QString ReemplazarTexto(const QString& texto, const QString& buscar, const QString& reemplazo) const;
    // The text without every occurrence of c1, c2 and c3.
    QString QuitarCaracteres(const QString& texto, const QString& c1, const QString& c2 = QString(),
                             const QString& c3 = QString()) const;
    // The number of blank-separated words.
    int CantidadPalabras(const QString& texto) const;

    // The error box: "Ha ocurrido el Siguiente Error (<number>) <description>" with
    // Abort, Retry and Ignore under the title "Aviso al operador" and the procedure
    // name. Returns the error answer: 3 Abort, 4 Retry, 5 Ignore (what the operator
    // pressed); 0 and no box for an error number 0. `reservado` is not used.
    int MostrarError(const plataforma::ErrorVB& error, const QVariant& reservado = QVariant(),
                     const QString& procedimiento = QString()) const;

    // The date picker. It starts on the date `fecha` holds (today when it holds
    // none); a chosen date comes back as dd/mm/yyyy, in `fecha` too; a cancel leaves
    // `fecha` as it was and returns it.
    QString ElegirFecha(QString& fecha) const;
    QString ElegirFecha(const QString& fecha = QString()) const;

    // Window set-up at load: a top-level window that is not maximised is centred on
    // its screen unless `opcion` is False (or 0). Nothing is returned.
    void PrepararFormulario(QWidget* formulario, const QVariant& opcion = QVariant()) const;

    // The reversible protection of stored passwords and logins: authenticated
    // encryption (AES-256-GCM) under the workstation's key file. The result holds
    // only letters, digits, "-" and "_" (no comma, blank or line break). An empty text
    // stays empty. Desencriptar raises error 5 for a text it cannot open (not made by
    // Encriptar, altered, or made under another key).
    QString Encriptar(const QString& texto) const;
    QString Desencriptar(const QString& texto) const;

    // Splits a path at its last "/" or "\": the folder with its final separator, the
    // file name with its extension, and the extension without the point ("" when
    // none). False for an empty path.
    bool SepararRuta(const QString& ruta, QString& carpeta, QString& archivo, QString& extension) const;

    // A cleaned copy fit to go into an SQL literal and a log: control characters
    // other than tab, CR and LF removed, the apostrophe turned into "´".
    QString DepurarTexto(const QString& texto) const;
    // A cleaned single-line copy: tabs, CR and LF become blanks, other control
    // characters are removed.
    QString LimpiarTexto(const QString& texto) const;

    // True when `valor` is one of the list, compared without the surrounding blanks
    // and without regard to letter case ("OC  " is in "RMC", "OC").
    bool EstaEnLista(const QString& valor, const QStringList& lista) const;
    template <typename... Resto>
    bool EstaEnLista(const QString& valor, const QString& primero, const Resto&... resto) const {
        return EstaEnLista(valor, QStringList{primero, QString(resto)...});
    }

    // The text of a fixed-length record field without its filler: cut at the first
    // NUL character, trailing blanks removed. A field of filler alone reads as "".
    QString LimpiarCampoFijo(const QString& valor) const;

    // An amount in Spanish words with its cents as hundredths:
    // "mil doscientos treinta y cuatro con 56/100"; with `moneda`, the currency
    // after the words ("... Pesos con 56/100"); `mayusculas` gives capitals.
    // The amount is read as TextoAMoneda reads it.
    QString NumeroEnLetras(const QString& importe, const QString& moneda = QString(),
                           const QString& reservado = QString(), bool mayusculas = false) const;
};

// The program-wide instance, created on first use.
LibFunciones& gLibFunciones();
// Releases it (the close-down does this); the next use creates a new one.
void LiberarLibFunciones();
bool LibFuncionesCreada();
