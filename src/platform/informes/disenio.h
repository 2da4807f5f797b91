#pragma once
// The report layout: what a layout file says (data source, page, bands and their
// items, formulas and their defaults), and how a layout name is found on disk.
// The file format is described in reportes/README.md.
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace informes {

// File extension of our layouts.
inline constexpr const char* kExtensionDisenio = ".json";

struct Fuente {
    QString familia = QStringLiteral("DejaVu Sans");
    double tamanio = 9.0;  // points
    bool negrita = false;
    bool cursiva = false;
};

enum class Alineacion { Izquierda, Centro, Derecha };

enum class TipoItem { Texto, Campo, Formula, Suma, Cuenta, Linea, Caja, Imagen, Subinforme };

struct Disenio;

// When an item or a band prints: a field of the current row or a formula compared
// with values (texts trimmed, letter case ignored; numbers as numbers); or a list of
// such conditions that must all hold (`Todas`).
struct Visibilidad {
    enum Operacion { Siempre, Igual, Distinto, En, Vacio, NoVacio, Todas } op = Siempre;
    QString campo;
    QString formula;
    QStringList valores;
    std::vector<Visibilidad> todas;
};

// One item of a band. Positions and sizes are millimetres from the band's top-left.
struct Item {
    TipoItem tipo = TipoItem::Texto;
    double x = 0, y = 0, ancho = 0, alto = 0;
    // Texto: the text, with {@FORMULA}, {TABLA.CAMPO}/{CAMPO} and {#PAGINA}, {#PAGINAS},
    // {#FECHA}, {#HORA} markers. Campo, Suma, Imagen: `campo`. Formula: `formula`.
    QString texto;
    QString campo;
    QString formula;
    QString formato;           // numbers "#,##0.00" / "0"; dates "dd/MM/yyyy"
    bool ocultarCero = false;  // a number that is 0 prints nothing
    // A field (or "@FORMULA") whose value, when not empty, goes before a formatted
    // number with one blank: the currency symbol of the row ("U$S 100,50").
    QString moneda;
    QHash<QString, QString> mapa;  // formula/field value -> printed text
    Fuente fuente;
    Alineacion alineacion = Alineacion::Izquierda;
    bool crecer = false;       // long text wraps and makes the band taller
    double grosor = 0.25;      // lines and box borders, mm
    QColor color = Qt::black;
    std::optional<QColor> relleno;  // boxes
    // Imagen: `campo` (binary column) or `archivo` (file in the layout's folder).
    QString archivo;
    // Subinforme: the layout and the links (sub-report field -> field of this row).
    QString disenio;
    std::vector<std::pair<QString, QString>> vinculos;
    std::shared_ptr<Disenio> sub;  // loaded with the layout
    Visibilidad si;
};

struct Banda {
    double alto = 0;  // mm
    std::vector<Item> items;
    bool nuevaPaginaDespues = false;
    Visibilidad si;
    bool existe() const { return alto > 0 || !items.empty(); }
};

struct Grupo {
    QString campo;
    Banda encabezado;
    Banda pie;
};

struct Union {
    QString tipo = QStringLiteral("LEFT");  // LEFT or INNER
    QString tabla;
    QString en;  // the join condition, in the layout's own SQL
};

struct Origen {
    QString tabla;                 // table or view read
    std::vector<Union> uniones;    // further tables joined to it
    QStringList columnas;          // select list; empty = "*"
    QStringList orden;             // ORDER BY items
    QStringList tablas() const;    // every table name the selection may name
};

struct Pagina {
    double ancho = 210, alto = 297;  // mm; alto 0 = a roll: one page as tall as its content
    double margenIzquierdo = 10, margenDerecho = 10, margenSuperior = 10, margenInferior = 10;
    bool rollo() const { return alto <= 0; }
    double anchoUtil() const { return ancho - margenIzquierdo - margenDerecho; }
};

struct Disenio {
    QString nombre;   // name of the layout (file name without extension)
    QString archivo;  // where it was read from
    QString titulo;   // document title
    Origen origen;
    Pagina pagina;
    QHash<QString, QString> formulas;  // upper-cased name -> default value
    // The separators of formatted numbers when the layout fixes them ("numeros"); a
    // layout that does not prints numbers in the program's regional form (the default
    // QLocale), like the rest of what the program prints.
    bool separadoresFijos = false;
    QChar separadorDecimal = ',';
    QChar separadorMiles = '.';
    Banda encabezadoInforme, encabezadoPagina, piePagina, pieInforme;
    std::vector<Banda> detalles;  // printed in order for every row (each may have its "si")
    std::vector<Grupo> grupos;
};

// Reads a layout file. Sub-report layouts named by its items are read from the same
// folder. Throws plataforma::ErrorVB (ErrDisenioInvalido, ErrDisenioNoEncontrado).
std::shared_ptr<Disenio> LeerDisenio(const QString& archivo);
// Parses a layout from its text; `carpeta` is where its sub-reports and its base
// layout are looked for.
std::shared_ptr<Disenio> LeerDisenioTexto(const QByteArray& texto, const QString& nombre,
                                          const QString& carpeta);

// Finds the file of a layout: `nombre` may be a bare name ("Asientos"), a name with the
// suite's ".rpt" extension (taken as the same name), or a path. Looked for, letter case
// ignored, as given, then in `carpeta`, then among the layouts built into the program.
// Returns "" when there is none.
QString BuscarDisenio(const QString& nombre, const QString& carpeta);

// Error numbers raised by the engine (component errors, vbObjectError + n).
inline constexpr long kErrorBase = -2147221504L;
inline constexpr long ErrDisenioNoEncontrado = kErrorBase + 1001;
inline constexpr long ErrDisenioInvalido = kErrorBase + 1002;
inline constexpr long ErrSeleccionInvalida = kErrorBase + 1003;
inline constexpr long ErrFormulaInvalida = kErrorBase + 1004;
inline constexpr long ErrDatos = kErrorBase + 1005;
inline constexpr long ErrDestino = kErrorBase + 1006;
inline constexpr long ErrSalida = kErrorBase + 1007;
inline constexpr long ErrConexion = kErrorBase + 1008;

}  // namespace informes
