/*
 * Reads a JSON report layout into a Disenio tree and stops at the first problem with a
 * plataforma::ErrorVB. LeerDisenio and LeerDisenioTexto each build a Lector from the layout's name
 * and folder. Lector::Leer parses the text and overlays it on its chain of base layouts (ConBase).
 * It then reads the data source, page, formulas, number separators, bands and groups, and checks
 * that the page bands fit. Sub-report items load their own layout right away through BuscarDisenio
 * and a child Lector, which carries the upper-cased names already in progress so that a cycle is
 * refused. BuscarDisenio looks in the path as given, then in the caller's folder, then among the
 * built-in resources, which are registered on first use.
 */
#include "platform/informes/disenio.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

// The built-in layouts live in a static library: make sure they are linked in.
static void IniciarRecursosInformes() {
    // The lambda runs only once, on the first call, because it initialises a function-local
    // static; C++ makes that initialisation thread-safe, so later calls just read the flag.
    static bool hecho = [] {
        Q_INIT_RESOURCE(informes);
        return true;
    }();
    (void)hecho;
}

namespace informes {
namespace {

using plataforma::ErrorVB;

// Every reading helper ends here on bad input, so the first invalid key aborts the whole read with
// ErrDisenioInvalido and the layout's name in the message.
[[noreturn]] void Invalido(const QString& nombre, const QString& motivo) {
    throw ErrorVB(ErrDisenioInvalido,
                  QStringLiteral("El diseño de informe \"%1\" no es válido: %2").arg(nombre, motivo),
                  QStringLiteral("LibReporte"));
}

// Holds the reading context. `nombre` names the layout in error messages, and `carpeta` is where
// sub-reports and base layouts are looked for. A sub-report gets a new Lector with its own copy of
// `enCurso`, so sibling sub-reports never see each other's names.
struct Lector {
    QString nombre;
    QString carpeta;
    QSet<QString> enCurso;  // sub-report chain, to refuse a layout that includes itself

    // An absent or null key gives the default; any other non-number throws, so "x": "5" is refused
    // instead of being read as 5.
    double Numero(const QJsonObject& o, const char* clave, double defecto) {
        QJsonValue v = o.value(QLatin1String(clave));
        if (v.isUndefined() || v.isNull()) return defecto;
        if (!v.isDouble()) Invalido(nombre, QStringLiteral("\"%1\" debe ser un número").arg(clave));
        return v.toDouble();
    }
    // Numbers are also accepted and turned into text with QString::number's default form, so
    // "formato": 0 reads as "0" and 12.5 reads as "12.5".
    QString Texto(const QJsonObject& o, const char* clave, const QString& defecto = QString()) {
        QJsonValue v = o.value(QLatin1String(clave));
        if (v.isUndefined() || v.isNull()) return defecto;
        if (v.isDouble()) return QString::number(v.toDouble());
        if (!v.isString()) Invalido(nombre, QStringLiteral("\"%1\" debe ser un texto").arg(clave));
        return v.toString();
    }
    bool Logico(const QJsonObject& o, const char* clave, bool defecto = false) {
        QJsonValue v = o.value(QLatin1String(clave));
        if (v.isUndefined() || v.isNull()) return defecto;
        if (!v.isBool()) Invalido(nombre, QStringLiteral("\"%1\" debe ser true o false").arg(clave));
        return v.toBool();
    }
    // An absent, null or empty text gives the default; otherwise QColor::fromString must accept
    // the text (a colour name or a "#RRGGBB" form), or the read fails.
    QColor Color(const QJsonObject& o, const char* clave, const QColor& defecto) {
        QString t = Texto(o, clave);
        if (t.isEmpty()) return defecto;
        QColor c = QColor::fromString(t);
        if (!c.isValid()) Invalido(nombre, QStringLiteral("color \"%1\" desconocido").arg(t));
        return c;
    }

    // Starts from the inherited font and overrides only the keys given, so root, band and item
    // fonts cascade. The size is checked after the merge and must satisfy 0 < tamanio <= 200.
    Fuente LeerFuente(const QJsonObject& o, const Fuente& base) {
        Fuente f = base;
        QJsonValue v = o.value(QLatin1String("fuente"));
        if (v.isUndefined()) return f;
        if (!v.isObject()) Invalido(nombre, QStringLiteral("\"fuente\" debe ser un objeto"));
        QJsonObject fo = v.toObject();
        f.familia = Texto(fo, "familia", f.familia);
        f.tamanio = Numero(fo, "tamanio", f.tamanio);
        f.negrita = Logico(fo, "negrita", f.negrita);
        f.cursiva = Logico(fo, "cursiva", f.cursiva);
        if (f.tamanio <= 0 || f.tamanio > 200) Invalido(nombre, QStringLiteral("tamaño de fuente fuera de rango"));
        return f;
    }

    // A list of conditions becomes Todas. An empty list falls back to Siempre, so "si": [] prints
    // always. A single object is read as one condition.
    Visibilidad LeerSi(const QJsonObject& o) {
        Visibilidad v;
        QJsonValue sv = o.value("si");
        if (sv.isUndefined() || sv.isNull()) return v;
        if (sv.isArray()) {
            // Every condition of the list must hold.
            v.op = Visibilidad::Todas;
            for (const QJsonValue& c : sv.toArray()) {
                if (!c.isObject()) Invalido(nombre, QStringLiteral("cada condición de \"si\" debe ser un objeto"));
                v.todas.push_back(LeerCondicion(c.toObject()));
            }
            if (v.todas.empty()) v.op = Visibilidad::Siempre;
            return v;
        }
        if (!sv.isObject()) Invalido(nombre, QStringLiteral("\"si\" debe ser un objeto o una lista de objetos"));
        return LeerCondicion(sv.toObject());
    }

    Visibilidad LeerCondicion(const QJsonObject& so) {
        Visibilidad v;
        v.campo = Texto(so, "campo");
        v.formula = Texto(so, "formula");
        // Exactly one of "campo" and "formula" must be given; both empty or both set are refused.
        if (v.campo.isEmpty() == v.formula.isEmpty())
            Invalido(nombre, QStringLiteral("\"si\" necesita \"campo\" o \"formula\""));
        auto valor = [&](const QJsonValue& x) {
            // Numbers use 15 significant digits, so 1234567.89 stays "1234567.89" instead of the
            // six-digit "1.23457e+06".
            if (x.isDouble()) return QString::number(x.toDouble(), 'g', 15);
            if (x.isString()) return x.toString();
            Invalido(nombre, QStringLiteral("los valores de \"si\" son textos o números"));
        };
        // Each present operator overwrites `op`, so the count is what stops, for example, "igual"
        // and "distinto" from both being given with only the last one kept.
        int ops = 0;
        if (so.contains("igual")) { v.op = Visibilidad::Igual; v.valores << valor(so.value("igual")); ++ops; }
        if (so.contains("distinto")) { v.op = Visibilidad::Distinto; v.valores << valor(so.value("distinto")); ++ops; }
        if (so.contains("en")) {
            if (!so.value("en").isArray()) Invalido(nombre, QStringLiteral("\"en\" debe ser una lista"));
            v.op = Visibilidad::En;
            for (const QJsonValue& x : so.value("en").toArray()) v.valores << valor(x);
            ++ops;
        }
        // "vacio": true means print when empty; false means print when not empty.
        if (so.contains("vacio")) { v.op = Logico(so, "vacio") ? Visibilidad::Vacio : Visibilidad::NoVacio; ++ops; }
        if (ops != 1)
            Invalido(nombre, QStringLiteral("\"si\" lleva una sola de \"igual\", \"distinto\", \"en\", \"vacio\""));
        return v;
    }

    // Reads one item over the font of its band. The type name is lower-cased before lookup, so
    // "Campo" is accepted; a missing "tipo" reads as "" and is refused.
    Item LeerItem(const QJsonObject& o, const Fuente& fuenteBase) {
        static const QHash<QString, TipoItem> tipos = {
            {"texto", TipoItem::Texto},     {"campo", TipoItem::Campo},   {"formula", TipoItem::Formula},
            {"suma", TipoItem::Suma},       {"cuenta", TipoItem::Cuenta}, {"linea", TipoItem::Linea},
            {"caja", TipoItem::Caja},       {"imagen", TipoItem::Imagen}, {"subinforme", TipoItem::Subinforme}};
        Item it;
        QString tipo = Texto(o, "tipo").toLower();
        if (!tipos.contains(tipo)) Invalido(nombre, QStringLiteral("tipo de elemento \"%1\" desconocido").arg(tipo));
        it.tipo = tipos.value(tipo);
        it.x = Numero(o, "x", 0);
        it.y = Numero(o, "y", 0);
        it.ancho = Numero(o, "ancho", 0);
        it.alto = Numero(o, "alto", 0);
        it.texto = Texto(o, "texto");
        it.campo = Texto(o, "campo");
        it.formula = Texto(o, "formula");
        it.formato = Texto(o, "formato");
        it.moneda = Texto(o, "moneda").trimmed();
        it.ocultarCero = Logico(o, "ocultarCero");
        it.fuente = LeerFuente(o, fuenteBase);
        // "alinear" defaults to "izquierda" and is compared lower-cased.
        QString al = Texto(o, "alinear", QStringLiteral("izquierda")).toLower();
        if (al == "izquierda") it.alineacion = Alineacion::Izquierda;
        else if (al == "centro") it.alineacion = Alineacion::Centro;
        else if (al == "derecha") it.alineacion = Alineacion::Derecha;
        else Invalido(nombre, QStringLiteral("alineación \"%1\" desconocida").arg(al));
        it.crecer = Logico(o, "crecer");
        it.grosor = Numero(o, "grosor", it.grosor);
        it.color = Color(o, "color", Qt::black);
        // The fill stays unset unless the key is present; a present but null or empty value gives
        // white.
        if (o.contains("relleno")) it.relleno = Color(o, "relleno", Qt::white);
        it.archivo = Texto(o, "archivo");
        it.si = LeerSi(o);
        it.disenio = Texto(o, "disenio");
        if (o.contains("mapa")) {
            if (!o.value("mapa").isObject()) Invalido(nombre, QStringLiteral("\"mapa\" debe ser un objeto"));
            QJsonObject m = o.value("mapa").toObject();
            for (auto i = m.begin(); i != m.end(); ++i) it.mapa.insert(i.key(), i.value().toString());
        }
        if (o.contains("vinculos")) {
            if (!o.value("vinculos").isObject()) Invalido(nombre, QStringLiteral("\"vinculos\" debe ser un objeto"));
            QJsonObject m = o.value("vinculos").toObject();
            for (auto i = m.begin(); i != m.end(); ++i) {
                if (!i.value().isString()) Invalido(nombre, QStringLiteral("un vínculo debe nombrar un campo"));
                it.vinculos.emplace_back(i.key(), i.value().toString());
            }
        }
        // Per-type requirements are checked after every key is read, so the message names the
        // missing key for that type.
        switch (it.tipo) {
            case TipoItem::Campo:
            case TipoItem::Suma:
                if (it.campo.isEmpty()) Invalido(nombre, QStringLiteral("un elemento \"%1\" necesita \"campo\"").arg(tipo));
                break;
            case TipoItem::Formula:
                if (it.formula.isEmpty()) Invalido(nombre, QStringLiteral("un elemento \"formula\" necesita \"formula\""));
                break;
            case TipoItem::Imagen:
                if (it.campo.isEmpty() && it.archivo.isEmpty())
                    Invalido(nombre, QStringLiteral("una imagen necesita \"campo\" o \"archivo\""));
                break;
            // The sub-report is loaded now, with the layout, so a missing or invalid sub-report
            // fails the read of the parent and not the printing.
            case TipoItem::Subinforme: {
                if (it.disenio.isEmpty()) Invalido(nombre, QStringLiteral("un subinforme necesita \"disenio\""));
                QString clave = it.disenio.toUpper();
                if (enCurso.contains(clave))
                    Invalido(nombre, QStringLiteral("el subinforme \"%1\" se incluye a sí mismo").arg(it.disenio));
                QString ruta = BuscarDisenio(it.disenio, carpeta);
                if (ruta.isEmpty())
                    throw ErrorVB(ErrDisenioNoEncontrado,
                                  QStringLiteral("No se encuentra el subinforme \"%1\" del diseño \"%2\"")
                                      .arg(it.disenio, nombre),
                                  QStringLiteral("LibReporte"));
                QFile f(ruta);
                if (!f.open(QIODevice::ReadOnly))
                    throw ErrorVB(ErrDisenioNoEncontrado, QStringLiteral("No se puede leer el subinforme \"%1\"").arg(ruta),
                                  QStringLiteral("LibReporte"));
                // The child is named after the file found and keeps the parent's folder, so nested
                // sub-reports are searched in the same place. Its chain is the parent's plus the
                // parent's name.
                Lector sub{QFileInfo(ruta).completeBaseName(), carpeta, enCurso};
                sub.enCurso.insert(nombre.toUpper());
                it.sub = sub.Leer(f.readAll(), ruta);
                break;
            }
            default: break;
        }
        // Only a line may have a negative height; every type refuses a negative width.
        if (it.ancho < 0 || (it.tipo != TipoItem::Linea && it.alto < 0))
            Invalido(nombre, QStringLiteral("medidas negativas en un elemento"));
        return it;
    }

    // An absent or null band gives an empty Banda (alto 0, no items), for which existe() is false.
    // The band's font becomes the base for its items.
    Banda LeerBanda(const QJsonObject& raiz, const char* clave, const Fuente& fuenteBase) {
        Banda b;
        QJsonValue v = raiz.value(QLatin1String(clave));
        if (v.isUndefined() || v.isNull()) return b;
        if (!v.isObject()) Invalido(nombre, QStringLiteral("la banda \"%1\" debe ser un objeto").arg(clave));
        QJsonObject o = v.toObject();
        b.alto = Numero(o, "alto", 0);
        if (b.alto < 0) Invalido(nombre, QStringLiteral("alto negativo en la banda \"%1\"").arg(clave));
        b.nuevaPaginaDespues = Logico(o, "nuevaPaginaDespues");
        b.si = LeerSi(o);
        Fuente fb = LeerFuente(o, fuenteBase);
        QJsonValue items = o.value("items");
        if (!items.isUndefined()) {
            if (!items.isArray()) Invalido(nombre, QStringLiteral("\"items\" debe ser una lista"));
            for (const QJsonValue& i : items.toArray()) {
                if (!i.isObject()) Invalido(nombre, QStringLiteral("cada elemento debe ser un objeto"));
                b.items.push_back(LeerItem(i.toObject(), fb));
            }
        }
        return b;
    }

    // Without "pagina" the Pagina defaults stay (A4 portrait, 10 mm margins). The size name is
    // upper-cased and its blanks are removed, so "80 mm" matches "80MM".
    void LeerPagina(const QJsonObject& raiz, Pagina& p) {
        QJsonValue v = raiz.value("pagina");
        if (v.isUndefined()) return;
        if (!v.isObject()) Invalido(nombre, QStringLiteral("\"pagina\" debe ser un objeto"));
        QJsonObject o = v.toObject();
        QString t = Texto(o, "tamanio", QStringLiteral("A4")).toUpper().remove(' ');
        struct Medida { const char* n; double a, h; };
        static const Medida medidas[] = {{"A4", 210, 297},      {"A5", 148, 210},     {"A3", 297, 420},
                                         {"CARTA", 215.9, 279.4}, {"LETTER", 215.9, 279.4},
                                         {"OFICIO", 215.9, 355.6}, {"LEGAL", 215.9, 355.6},
                                         {"80MM", 80, 0},       {"58MM", 58, 0},      {"PERSONALIZADO", 0, 0}};
        bool hallada = false;
        for (const Medida& m : medidas) {
            // The names are distinct, so at most one entry matches. The roll sizes set alto 0, and
            // PERSONALIZADO sets 0 × 0, so it needs an explicit "ancho" or it fails the width
            // check below.
            if (t == QLatin1String(m.n)) { p.ancho = m.a; p.alto = m.h; hallada = true; }
        }
        if (!hallada) Invalido(nombre, QStringLiteral("tamaño de página \"%1\" desconocido").arg(t));
        p.ancho = Numero(o, "ancho", p.ancho);
        p.alto = Numero(o, "alto", p.alto);
        QString orient = Texto(o, "orientacion", QStringLiteral("vertical")).toLower();
        // Turning the page swaps the final width and height; a roll (alto 0) cannot be turned.
        if (orient == "horizontal") {
            if (p.alto <= 0) Invalido(nombre, QStringLiteral("un rollo no puede ser horizontal"));
            std::swap(p.ancho, p.alto);
        } else if (orient != "vertical") {
            Invalido(nombre, QStringLiteral("orientación \"%1\" desconocida").arg(orient));
        }
        // The default margins are 3 mm on a roll and 10 mm on a paged size. They are set after the
        // orientation, and a bare number applies to all four sides.
        double porDefecto = p.alto <= 0 ? 3 : 10;
        p.margenIzquierdo = p.margenDerecho = p.margenSuperior = p.margenInferior = porDefecto;
        QJsonValue m = o.value("margenes");
        if (m.isObject()) {
            QJsonObject mo = m.toObject();
            p.margenIzquierdo = Numero(mo, "izquierdo", porDefecto);
            p.margenDerecho = Numero(mo, "derecho", porDefecto);
            p.margenSuperior = Numero(mo, "superior", porDefecto);
            p.margenInferior = Numero(mo, "inferior", porDefecto);
        } else if (m.isDouble()) {
            p.margenIzquierdo = p.margenDerecho = p.margenSuperior = p.margenInferior = m.toDouble();
        } else if (!m.isUndefined()) {
            Invalido(nombre, QStringLiteral("\"margenes\" debe ser un número o un objeto"));
        }
        // Example: A4 with 10 mm margins leaves 210 − 10 − 10 = 190 mm of width. The height check
        // applies only to paged sizes, since a roll has alto 0.
        if (p.ancho <= 0 || p.anchoUtil() <= 0) Invalido(nombre, QStringLiteral("página sin ancho útil"));
        if (p.alto > 0 && p.alto - p.margenSuperior - p.margenInferior <= 0)
            Invalido(nombre, QStringLiteral("página sin alto útil"));
    }

    // Accepts one string as a one-item list, or a list made only of strings; an absent key gives
    // an empty list.
    QStringList Lista(const QJsonObject& o, const char* clave) {
        QStringList l;
        QJsonValue v = o.value(QLatin1String(clave));
        if (v.isUndefined()) return l;
        if (v.isString()) return {v.toString()};
        if (!v.isArray()) Invalido(nombre, QStringLiteral("\"%1\" debe ser una lista de textos").arg(clave));
        for (const QJsonValue& e : v.toArray()) {
            if (!e.isString()) Invalido(nombre, QStringLiteral("\"%1\" debe ser una lista de textos").arg(clave));
            l << e.toString();
        }
        return l;
    }

    // A layout made from another one ("base"): the base's keys, with the ones this
    // layout gives in their place; the formulas are merged name by name. A base may
    // have its own base; a chain that comes back to a layout is refused.
    QJsonObject ConBase(const QJsonObject& raiz, QSet<QString> cadena) {
        // The set is taken by value, so each step of the chain adds its base without changing the
        // set the caller holds.
        const QJsonValue bv = raiz.value(QLatin1String("base"));
        if (bv.isUndefined() || bv.isNull()) return raiz;
        if (!bv.isString() || bv.toString().trimmed().isEmpty())
            Invalido(nombre, QStringLiteral("\"base\" debe nombrar un diseño"));
        const QString base = bv.toString().trimmed();
        const QString ruta = BuscarDisenio(base, carpeta);
        if (ruta.isEmpty())
            throw ErrorVB(ErrDisenioNoEncontrado,
                          QStringLiteral("No se encuentra el diseño base \"%1\" del diseño \"%2\"").arg(base, nombre),
                          QStringLiteral("LibReporte"));
        // The cycle key is the found file's base name, upper-cased, so "Asientos" and
        // "asientos.rpt" are the same layout.
        const QString clave = QFileInfo(ruta).completeBaseName().toUpper();
        if (cadena.contains(clave))
            Invalido(nombre, QStringLiteral("el diseño base \"%1\" se incluye a sí mismo").arg(base));
        cadena.insert(clave);
        QFile f(ruta);
        if (!f.open(QIODevice::ReadOnly))
            throw ErrorVB(ErrDisenioNoEncontrado, QStringLiteral("No se puede leer el diseño base \"%1\"").arg(ruta),
                          QStringLiteral("LibReporte"));
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
        if (doc.isNull() || !doc.isObject())
            Invalido(nombre, QStringLiteral("el diseño base \"%1\" no es JSON válido (%2, posición %3)")
                                 .arg(base, pe.errorString())
                                 .arg(pe.offset));
        // The base's own base is resolved first; this layout's keys then go over the result.
        QJsonObject r = ConBase(doc.object(), cadena);
        for (auto i = raiz.begin(); i != raiz.end(); ++i) {
            if (i.key() == QLatin1String("base")) continue;
            // Example: base formulas {IVA: 22, Total: 0} and own formulas {iva: 10} give {Total:
            // 0, iva: 10}. Every other key, bands included, replaces the base's value whole.
            // "formulas" is merged only when both sides are objects.
            if (i.key() == QLatin1String("formulas") && i.value().isObject() && r.value(i.key()).isObject()) {
                QJsonObject fo = r.value(i.key()).toObject();
                const QJsonObject propias = i.value().toObject();
                for (auto j = propias.begin(); j != propias.end(); ++j) {
                    // Names are compared without regard to case: the layout's own
                    // spelling replaces the base's.
                    for (const QString& k : fo.keys())
                        if (k.trimmed().compare(j.key().trimmed(), Qt::CaseInsensitive) == 0) fo.remove(k);
                    fo.insert(j.key(), j.value());
                }
                r.insert(i.key(), fo);
            } else {
                r.insert(i.key(), i.value());
            }
        }
        // A layout whose "base" is null comes back from ConBase unchanged, key included; this
        // removal drops that key.
        r.remove(QLatin1String("base"));
        return r;
    }

    // Works in a fixed order: parse, apply the bases, then data source, page, formulas,
    // separators, bands and groups, and finally the checks that cover several parts. The starting
    // chain holds the layout's own name, so a base that points back to it is refused.
    std::shared_ptr<Disenio> Leer(const QByteArray& texto, const QString& archivo) {
        QJsonParseError pe;
        QJsonDocument doc = QJsonDocument::fromJson(texto, &pe);
        if (doc.isNull() || !doc.isObject())
            Invalido(nombre, QStringLiteral("JSON mal formado (%1, posición %2)").arg(pe.errorString()).arg(pe.offset));
        QJsonObject raiz = ConBase(doc.object(), QSet<QString>{nombre.toUpper()});
        auto d = std::make_shared<Disenio>();
        d->nombre = nombre;
        d->archivo = archivo;
        d->titulo = Texto(raiz, "titulo", nombre);

        QJsonValue ov = raiz.value("origen");
        if (!ov.isObject()) Invalido(nombre, QStringLiteral("falta el objeto \"origen\""));
        QJsonObject oo = ov.toObject();
        // A table name is a single word of letters, digits, _, @, # and $ that does not start with
        // a digit or $; "Asientos" passes and "dbo.Asientos" is refused.
        static const QRegularExpression reTabla(QStringLiteral("^[A-Za-z_@#][A-Za-z0-9_@#$]*$"));
        d->origen.tabla = Texto(oo, "tabla");
        if (!reTabla.match(d->origen.tabla).hasMatch())
            Invalido(nombre, QStringLiteral("\"origen.tabla\" debe nombrar una tabla o vista"));
        QJsonValue uv = oo.value("uniones");
        if (!uv.isUndefined()) {
            if (!uv.isArray()) Invalido(nombre, QStringLiteral("\"uniones\" debe ser una lista"));
            for (const QJsonValue& u : uv.toArray()) {
                // An entry that is not an object reads as empty and is then refused by the table
                // check.
                QJsonObject uo = u.toObject();
                Union un;
                // The join type defaults to LEFT and is upper-cased. The condition in "en" is kept
                // as written; only a blank one is refused.
                un.tipo = Texto(uo, "tipo", QStringLiteral("LEFT")).toUpper();
                un.tabla = Texto(uo, "tabla");
                un.en = Texto(uo, "en");
                if (un.tipo != "LEFT" && un.tipo != "INNER")
                    Invalido(nombre, QStringLiteral("unión \"%1\" desconocida").arg(un.tipo));
                if (!reTabla.match(un.tabla).hasMatch() || un.en.trimmed().isEmpty())
                    Invalido(nombre, QStringLiteral("cada unión necesita \"tabla\" y \"en\""));
                d->origen.uniones.push_back(un);
            }
        }
        d->origen.columnas = Lista(oo, "columnas");
        d->origen.orden = Lista(oo, "orden");

        LeerPagina(raiz, d->pagina);

        QJsonValue fv = raiz.value("formulas");
        if (fv.isObject()) {
            QJsonObject fo = fv.toObject();
            for (auto i = fo.begin(); i != fo.end(); ++i) {
                QJsonValue v = i.value();
                // Keys are trimmed and upper-cased, so " Iva " and "IVA" land on the same entry.
                // Number values are stored as text.
                d->formulas.insert(i.key().trimmed().toUpper(), v.isDouble() ? QString::number(v.toDouble()) : v.toString());
            }
        } else if (!fv.isUndefined()) {
            Invalido(nombre, QStringLiteral("\"formulas\" debe ser un objeto"));
        }
        QJsonValue nv = raiz.value("numeros");
        if (nv.isObject()) {
            // The decimal separator must be exactly one character, and the thousands separator one
            // character or none. An empty thousands separator is stored as a null QChar. Only a
            // given "numeros" object sets separadoresFijos.
            QString dec = Texto(nv.toObject(), "decimal", QStringLiteral(","));
            QString mil = Texto(nv.toObject(), "miles", QStringLiteral("."));
            if (dec.size() != 1 || mil.size() > 1) Invalido(nombre, QStringLiteral("separadores de números inválidos"));
            d->separadoresFijos = true;
            d->separadorDecimal = dec.at(0);
            d->separadorMiles = mil.isEmpty() ? QChar() : mil.at(0);
        }

        // The root font goes over the Fuente defaults and is then passed on to every band.
        Fuente base = LeerFuente(raiz, Fuente{});
        d->encabezadoInforme = LeerBanda(raiz, "encabezadoInforme", base);
        d->encabezadoPagina = LeerBanda(raiz, "encabezadoPagina", base);
        QJsonValue dv = raiz.value("detalle");
        // A list gives one band per entry; each entry is wrapped in a one-key object so that
        // LeerBanda can read it. Otherwise one band is read, and it is empty when "detalle" is
        // absent, so `detalles` always has at least one band.
        if (dv.isArray()) {
            for (const QJsonValue& b : dv.toArray()) {
                if (!b.isObject()) Invalido(nombre, QStringLiteral("cada banda de \"detalle\" debe ser un objeto"));
                d->detalles.push_back(LeerBanda(QJsonObject{{"detalle", b}}, "detalle", base));
            }
        } else {
            d->detalles.push_back(LeerBanda(raiz, "detalle", base));
        }
        d->piePagina = LeerBanda(raiz, "piePagina", base);
        d->pieInforme = LeerBanda(raiz, "pieInforme", base);
        QJsonValue gv = raiz.value("grupos");
        if (!gv.isUndefined()) {
            if (!gv.isArray()) Invalido(nombre, QStringLiteral("\"grupos\" debe ser una lista"));
            for (const QJsonValue& g : gv.toArray()) {
                // An entry that is not an object reads with an empty field and is then refused.
                QJsonObject go = g.toObject();
                Grupo gr;
                gr.campo = Texto(go, "campo");
                if (gr.campo.isEmpty()) Invalido(nombre, QStringLiteral("cada grupo necesita \"campo\""));
                gr.encabezado = LeerBanda(go, "encabezado", base);
                gr.pie = LeerBanda(go, "pie", base);
                d->grupos.push_back(gr);
            }
        }
        // Only the page header and page footer are checked here; report bands, group bands and
        // detail bands may hold sub-reports.
        for (const Banda* b : {&d->encabezadoPagina, &d->piePagina}) {
            for (const Item& it : b->items)
                if (it.tipo == TipoItem::Subinforme)
                    Invalido(nombre, QStringLiteral("los subinformes no van en el encabezado ni en el pie de página"));
        }
        // Example: A4 with 10 mm margins has 277 mm of usable height. A 20 mm header, a 15 mm
        // footer and a 250 mm detail band total 285 mm, so the layout is refused. Only the tallest
        // detail band counts.
        if (!d->pagina.rollo()) {
            double util = d->pagina.alto - d->pagina.margenSuperior - d->pagina.margenInferior;
            double detalle = 0;
            for (const Banda& b : d->detalles) detalle = std::max(detalle, b.alto);
            if (d->encabezadoPagina.alto + d->piePagina.alto + detalle >= util)
                Invalido(nombre, QStringLiteral("las bandas de página no dejan lugar al detalle"));
        }
        return d;
    }
};

// Case-insensitive file lookup in a folder.
QString EnCarpeta(const QString& carpeta, const QString& archivo) {
    // An empty or missing folder finds nothing. The exact name is tried first; then every file,
    // hidden ones included, is compared without regard to case, and the first match is returned.
    if (carpeta.isEmpty()) return QString();
    QDir dir(carpeta);
    if (!dir.exists()) return QString();
    QFileInfo exacto(dir.filePath(archivo));
    if (exacto.isFile()) return exacto.absoluteFilePath();
    const QStringList todos = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& n : todos)
        if (n.compare(archivo, Qt::CaseInsensitive) == 0) return dir.filePath(n);
    return QString();
}

}  // namespace

// The main table comes first, then each joined table in the order of the joins.
QStringList Origen::tablas() const {
    QStringList l{tabla};
    for (const Union& u : uniones) l << u.tabla;
    return l;
}

// Example: "C:\Informes\Asientos.rpt" becomes "C:/Informes/Asientos", and "Asientos.json" is then
// looked for in "C:/Informes", next in `carpeta`, and last in ":/reportes". The .rpt suffix is
// removed before the .json one, so "X.json.rpt" also becomes "X".
QString BuscarDisenio(const QString& nombreDado, const QString& carpeta) {
    // Paths built the suite's way may carry backslashes.
    QString nombre = nombreDado.trimmed();
    nombre.replace('\\', '/');
    if (nombre.isEmpty()) return QString();
    // The suite names layouts with ".rpt"; ours carry our own extension.
    static const QRegularExpression reRpt(QStringLiteral("\\.rpt$"), QRegularExpression::CaseInsensitiveOption);
    nombre.remove(reRpt);
    static const QRegularExpression reExt(QStringLiteral("\\.json$"), QRegularExpression::CaseInsensitiveOption);
    nombre.remove(reExt);
    const QString archivo = QFileInfo(nombre).fileName() + QLatin1String(kExtensionDisenio);
    if (nombre.contains('/')) {
        QString r = EnCarpeta(QFileInfo(nombre).path(), archivo);
        if (!r.isEmpty()) return r;
    }
    QString r = EnCarpeta(carpeta, archivo);
    if (!r.isEmpty()) return r;
    // Layouts built into the program.
    IniciarRecursosInformes();
    r = EnCarpeta(QStringLiteral(":/reportes"), archivo);
    return r;
}

// A layout read from text has no file, so its `archivo` stays empty.
std::shared_ptr<Disenio> LeerDisenioTexto(const QByteArray& texto, const QString& nombre, const QString& carpeta) {
    Lector l{nombre, carpeta, {}};
    l.enCurso.insert(nombre.toUpper());
    return l.Leer(texto, QString());
}

// The layout is named after the file's base name, and that name starts the chain used to refuse
// cycles.
std::shared_ptr<Disenio> LeerDisenio(const QString& archivo) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ErrorVB(ErrDisenioNoEncontrado, QStringLiteral("No se puede leer el diseño de informe %1").arg(archivo),
                      QStringLiteral("LibReporte"));
    QFileInfo fi(archivo);
    // Sub-reports come from the folder the caller named, else from the layout's own folder.
    Lector l{fi.completeBaseName(), fi.absolutePath(), {}};
    l.enCurso.insert(l.nombre.toUpper());
    auto d = l.Leer(f.readAll(), fi.absoluteFilePath());
    return d;
}

}  // namespace informes
