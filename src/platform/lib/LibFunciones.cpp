/*
 * Implements the library's general functions, most of them stateless helpers over vb:: and ado::
 * types. Field reads go through ValorCampoLeido, which returns the recordset's value when it can,
 * or otherwise the checked path that turns a missing current row into the shared empty text. Nulls
 * therefore never reach callers. The numeric readers take a value's own number when it holds one
 * and parse its text form otherwise. The error box, the date picker and the password transform are
 * handed to the dialog service and to cifrado. One program-wide instance is made on first use and
 * released by LiberarLibFunciones.
 */
#include "platform/lib/LibFunciones.h"

#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/lib/Cifrado.h"
#include "platform/lib/NumerosEnLetras.h"
#include "platform/lib/ValorTexto.h"
#include "platform/lib/vb.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <memory>

// ---- values ----

ado::Variant LibFunciones::ValorCampo(const ado::Variant& valor) const {
    // Both an invalid variant and a Null one become an empty QString; every other value, an empty
    // text included, comes back unchanged.
    if (!valor.isValid() || valor.isNull()) return ado::Variant(QString());
    return valor;
}

ado::Variant LibFunciones::ValorCampo(const ado::Field& campo) const { return ValorCampoLeido(campo); }

const ado::Variant& LibFunciones::TextoVacio() {
    // A single static empty text that every null read shares, so the reference-returning readers
    // never hand back a temporary.
    static const ado::Variant vacio{QString()};
    return vacio;
}

const ado::Variant& LibFunciones::ValorCampoLeidoComprobado(const ado::Field& campo) {
    try {
        const ado::Variant& v = campo.Value();
        return LeidoVacio(v) ? TextoVacio() : v;
    } catch (const plataforma::ErrorVB& e) {
        // No current row: an empty result, or a read past its end.
        if (e.Number == ado::adErrNoCurrentRecord) return TextoVacio();
        // Any error number other than "no current record" goes on to the caller unchanged.
        throw;
    }
}

ado::Variant LibFunciones::ValorCampo(ado::Recordset& rs, const QString& campo) const {
    return ValorCampo(rs.Fields(campo));
}

ado::Variant LibFunciones::ValorCampo(const ado::RecordsetPtr& rs, const QString& campo) const {
    // A null recordset pointer raises error 91 before any field is looked up.
    if (!rs) throw plataforma::ErrorVB(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
    return ValorCampo(*rs, campo);
}

QString LibFunciones::ValorCampoTexto(const ado::Field& campo) const { return vb::ValorTexto(ValorCampo(campo)); }
QString LibFunciones::ValorCampoTexto(const ado::Variant& valor) const { return vb::ValorTexto(ValorCampo(valor)); }

// ---- paths ----

QString LibFunciones::NormalizarCarpeta(const QString& ruta) const {
    QString r = ruta;
    // Backslashes are converted before the empty check, so "C:\datos" becomes "C:/datos/", while
    // "" stays "" rather than becoming "/".
    r.replace('\\', '/');
    if (r.isEmpty()) return r;
    if (!r.endsWith('/')) r += '/';
    return r;
}

bool LibFunciones::SepararRuta(const QString& ruta, QString& carpeta, QString& archivo, QString& extension) const {
    carpeta.clear();
    archivo.clear();
    extension.clear();
    if (ruta.isEmpty()) return false;
    // With neither separator, lastIndexOf gives -1 and the cut falls at 0: the folder is empty and
    // the file is the whole path. The separators are kept as given: "c:\a\b.tar.gz" gives "c:\a\",
    // "b.tar.gz" and "gz".
    const int corte = std::max(ruta.lastIndexOf('/'), ruta.lastIndexOf('\\'));
    carpeta = ruta.left(corte + 1);
    archivo = ruta.mid(corte + 1);
    const int punto = archivo.lastIndexOf('.');
    if (punto >= 0) extension = archivo.mid(punto + 1);
    return true;
}

// ---- fixed widths ----

QString LibFunciones::CompletarAncho(const QString& texto, int ancho) const {
    if (ancho <= 0) return QString();
    // The text is cut first and then padded: "ABCDE" at 3 gives "ABC".
    return texto.left(ancho).leftJustified(ancho, ' ');
}

QString LibFunciones::AjustarLargo(const QString& texto, int largo) const { return CompletarAncho(texto, largo); }

QString LibFunciones::AlinearDerecha(const QString& texto, int ancho) const {
    if (ancho <= 0) return QString();
    // "12" at 5 gives "   12"; "123456" at 4 gives "1234".
    return texto.left(ancho).rightJustified(ancho, ' ');
}

QString LibFunciones::LimpiarCampoFijo(const QString& valor) const {
    QString r = valor;
    const int nul = r.indexOf(QChar(0));
    // Everything from the first NUL on is dropped before the trailing blanks, so "AB  " followed
    // by NULs reads "AB".
    if (nul >= 0) r.truncate(nul);
    return vb::RTrim(r);
}

// ---- numbers ----

double LibFunciones::TextoAMoneda(const QString& texto) const {
    bool ok = false;
    const double v = vb::TextoANumero(texto, &ok);
    // A text that does not parse reads 0 instead of raising a conversion error.
    if (!ok) return 0;
    return vb::CCur(v);
}

long LibFunciones::TextoAEntero(const QString& texto) const {
    bool ok = false;
    const double v = vb::TextoANumero(texto, &ok);
    if (!ok) return 0;
    return vb::CLng(v);
}

namespace {
// A value that is a number of its own (not a text, a date or a flag).
bool EsNumero(const ado::Variant& v) {
    // Flags, texts and dates fall to the default, so the readers below send them down the text
    // path.
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float: return true;
        default: return false;
    }
}
}  // namespace

double LibFunciones::TextoAMoneda(const ado::Variant& valor) const {
    if (!valor.isValid() || valor.isNull()) return 0;
    // A number is converted directly, with no round trip through text, which would depend on the
    // decimal separator.
    if (EsNumero(valor)) return vb::CCur(valor.toDouble());
    return TextoAMoneda(vb::ValorTexto(valor));
}

long LibFunciones::TextoAEntero(const ado::Variant& valor) const {
    if (!valor.isValid() || valor.isNull()) return 0;
    if (EsNumero(valor)) return vb::CLng(valor.toDouble());
    return TextoAEntero(vb::ValorTexto(valor));
}

// ---- texts ----

QString LibFunciones::Reemplazar(const QString& texto, const QString& buscar, const QString& reemplazo) const {
    // Skipped because QString::replace with an empty search inserts the replacement at every
    // position.
    if (buscar.isEmpty()) return texto;
    return QString(texto).replace(buscar, reemplazo, Qt::CaseSensitive);
}

QString LibFunciones::ReemplazarTexto(const QString& texto, const QString& buscar, const QString& reemplazo) const {
    if (buscar.isEmpty()) return texto;
    return QString(texto).replace(buscar, reemplazo, Qt::CaseInsensitive);
}

QString LibFunciones::QuitarCaracteres(const QString& texto, const QString& c1, const QString& c2,
                                       const QString& c3) const {
    QString r = texto;
    // The removals run in order c1, c2, c3, and an empty argument is skipped; "1.234,5" with "."
    // and "," gives "12345".
    for (const QString* c : {&c1, &c2, &c3})
        if (!c->isEmpty()) r.remove(*c, Qt::CaseSensitive);
    return r;
}

int LibFunciones::CantidadPalabras(const QString& texto) const {
    int n = 0;
    bool enPalabra = false;
    for (QChar c : texto) {
        // Only blank, tab, CR and LF separate words: "  a\tb  c " counts 3, and an empty or
        // all-blank text counts 0.
        const bool blanco = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!blanco && !enPalabra) ++n;
        enPalabra = !blanco;
    }
    return n;
}

QString LibFunciones::DepurarTexto(const QString& texto) const {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        // The apostrophe becomes U+00B4 instead of being dropped; DEL and the control characters
        // below 32, except tab, CR and LF, are removed.
        if (c == '\'') r += QChar(0x00B4);
        else if (c.unicode() < 32 && c != '\t' && c != '\r' && c != '\n') continue;
        else if (c.unicode() == 0x7F) continue;
        else r += c;
    }
    return r;
}

QString LibFunciones::LimpiarTexto(const QString& texto) const {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        // Each of these becomes its own blank, so "a\r\nb" gives "a" and "b" with two blanks
        // between them.
        if (c == '\t' || c == '\r' || c == '\n') r += ' ';
        else if (c.unicode() < 32 || c.unicode() == 0x7F) continue;
        else r += c;
    }
    return r;
}

bool LibFunciones::EstaEnLista(const QString& valor, const QStringList& lista) const {
    // Both sides are trimmed, so a blank value matches an empty or blank entry.
    const QString v = valor.trimmed();
    for (const QString& e : lista)
        if (e.trimmed().compare(v, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// ---- error box ----

int LibFunciones::MostrarError(const plataforma::ErrorVB& error, const QVariant&, const QString& procedimiento) const {
    if (error.Number == 0) return 0;
    const QString texto = QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(error.Number) +
                          QStringLiteral(") ") + error.Description.trimmed();
    QString titulo = QStringLiteral("Aviso al operador");
    if (!procedimiento.trimmed().isEmpty()) titulo += QStringLiteral(" - ") + procedimiento.trimmed();
    // The flags add the Abort, Retry and Ignore buttons to the critical icon; the button pressed
    // comes back as MsgBox answers it.
    return plataforma::ServicioDialogos::Actual().MsgBox(texto, plataforma::vbAbortRetryIgnore + plataforma::vbCritical,
                                                         titulo);
}

// ---- date picker ----

QString LibFunciones::ElegirFecha(QString& fecha) const {
    QDate inicial = vb::TextoAFecha(fecha);
    // A text that vb::TextoAFecha cannot read starts the picker on the date of Entorno::Ahora.
    if (!inicial.isValid()) inicial = plataforma::Entorno::Ahora().date();
    const auto elegida = plataforma::ServicioDialogos::Actual().ElegirFecha(inicial, QStringLiteral("Seleccione la Fecha"));
    // Only a valid chosen date overwrites `fecha`; "MM" is the month, so 5 March prints as
    // "05/03/2025"-style day/month/year.
    if (elegida && elegida->isValid()) fecha = elegida->toString(QStringLiteral("dd/MM/yyyy"));
    return fecha;
}

QString LibFunciones::ElegirFecha(const QString& fecha) const {
    QString f = fecha;
    return ElegirFecha(f);
}

// ---- window set-up ----

void LibFunciones::PrepararFormulario(QWidget* formulario, const QVariant& opcion) const {
    if (!formulario) return;
    // An absent or Null option means centre; any other option goes through toBool, so False and 0
    // leave the window where it is.
    const bool centrar = !opcion.isValid() || opcion.isNull() || opcion.toBool();
    // Child widgets and maximised or full-screen windows are left in place.
    if (!centrar || !formulario->isWindow() || formulario->isMaximized() || formulario->isFullScreen()) return;
    QScreen* pantalla = formulario->screen();
    if (!pantalla) pantalla = QGuiApplication::primaryScreen();
    if (!pantalla) return;
    const QRect area = pantalla->availableGeometry();
    // The frame geometry, title bar included, is centred within the screen's available area, not
    // just the client part.
    QRect marco = formulario->frameGeometry();
    marco.moveCenter(area.center());
    formulario->move(marco.topLeft());
}

// ---- password transform ----

QString LibFunciones::Encriptar(const QString& texto) const { return cifrado::Cifrar(texto); }
QString LibFunciones::Desencriptar(const QString& texto) const { return cifrado::Descifrar(texto); }

// ---- amount in words ----

QString LibFunciones::NumeroEnLetras(const QString& importe, const QString& moneda, const QString&,
                                     bool mayusculas) const {
    // Rounded to hundredths first, so 1234.567 is spelled as 1234 and 57/100.
    const double valor = vb::Round(TextoAMoneda(importe), 2);
    const bool negativo = valor < 0;
    const double absoluto = std::fabs(valor);
    qint64 entero = static_cast<qint64>(std::floor(absoluto));
    int centavos = static_cast<int>(std::llround((absoluto - static_cast<double>(entero)) * 100));
    // A fraction that rounds to 100 hundredths is carried into the whole part.
    if (centavos >= 100) {
        ++entero;
        centavos -= 100;
    }
    // Only the whole part is spelled out; the sign goes in front as "menos", and the cents stay
    // digits, padded to two, so 5 cents print "05/100".
    QString r = numeros_en_letras::DigitosEnLetras(QString::number(entero), numeros_en_letras::EstiloBiblioteca);
    if (negativo) r = QStringLiteral("menos ") + r;
    if (!moneda.trimmed().isEmpty()) r += ' ' + moneda.trimmed();
    r += QStringLiteral(" con ") + QString::number(centavos).rightJustified(2, '0') + QStringLiteral("/100");
    // The capitals cover the currency and "con" as well as the words.
    return mayusculas ? r.toUpper() : r;
}

// ---- program-wide instance ----

namespace {
std::unique_ptr<LibFunciones>& Instancia() {
    static std::unique_ptr<LibFunciones> i;
    return i;
}
}  // namespace

LibFunciones& gLibFunciones() {
    // Made on the first call; after LiberarLibFunciones the next call makes a fresh instance.
    if (!Instancia()) Instancia() = std::make_unique<LibFunciones>();
    return *Instancia();
}
void LiberarLibFunciones() { Instancia().reset(); }
bool LibFuncionesCreada() { return Instancia() != nullptr; }
