#include "platform/informes/documento.h"

#include "platform/error.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace informes {
namespace {

constexpr const char* kFormato = "kaldorine-documento";

QJsonArray Rect(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }

const char* NombreAlineacion(Alineacion a) {
    switch (a) {
        case Alineacion::Centro: return "centro";
        case Alineacion::Derecha: return "derecha";
        default: return "izquierda";
    }
}

}  // namespace

QFont FuenteQt(const Fuente& f) {
    QFont q(f.familia);
    q.setPointSizeF(f.tamanio);
    q.setBold(f.negrita);
    q.setItalic(f.cursiva);
    // Any letter spacing other than none turns the shaper's ligatures off; this one
    // is a 64th of a device pixel.
    q.setLetterSpacing(QFont::AbsoluteSpacing, 1.0 / 64);
    return q;
}

QByteArray GuardarDocumento(const Documento& d) {
    QJsonObject raiz;
    raiz["formato"] = kFormato;
    raiz["version"] = 1;
    raiz["titulo"] = d.titulo;
    raiz["ancho"] = d.ancho;
    raiz["alto"] = d.alto;
    QJsonArray paginas;
    for (const PaginaDocumento& p : d.paginas) {
        QJsonArray trazos;
        for (const Trazo& t : p.trazos) {
            QJsonObject o;
            static const char* tipos[] = {"texto", "linea", "caja", "imagen"};
            o["tipo"] = tipos[t.tipo];
            o["r"] = Rect(t.rect);
            if (t.color != Qt::black) o["color"] = t.color.name();
            switch (t.tipo) {
                case Trazo::Texto:
                    o["texto"] = t.texto;
                    o["fuente"] = QJsonObject{{"familia", t.fuente.familia},
                                              {"tamanio", t.fuente.tamanio},
                                              {"negrita", t.fuente.negrita},
                                              {"cursiva", t.fuente.cursiva}};
                    o["alinear"] = NombreAlineacion(t.alineacion);
                    if (t.ajustar) o["ajustar"] = true;
                    break;
                case Trazo::Linea: o["grosor"] = t.grosor; break;
                case Trazo::Caja:
                    o["grosor"] = t.grosor;
                    if (t.relleno) o["relleno"] = t.relleno->name();
                    break;
                case Trazo::Imagen: {
                    QByteArray png;
                    QBuffer b(&png);
                    b.open(QIODevice::WriteOnly);
                    t.imagen.save(&b, "PNG");
                    o["png"] = QString::fromLatin1(png.toBase64());
                    break;
                }
            }
            trazos.append(o);
        }
        if (p.alto > 0) paginas.append(QJsonObject{{"alto", p.alto}, {"trazos", trazos}});
        else paginas.append(trazos);
    }
    raiz["paginas"] = paginas;
    return QJsonDocument(raiz).toJson(QJsonDocument::Compact);
}

Documento LeerDocumento(const QByteArray& datos) {
    auto invalido = [] {
        return plataforma::ErrorVB(ErrSalida, QStringLiteral("El archivo no es un documento de informe válido"),
                                   QStringLiteral("LibReporte"));
    };
    QJsonDocument j = QJsonDocument::fromJson(datos);
    if (!j.isObject() || j.object().value("formato").toString() != QLatin1String(kFormato)) throw invalido();
    QJsonObject raiz = j.object();
    Documento d;
    d.titulo = raiz.value("titulo").toString();
    d.ancho = raiz.value("ancho").toDouble();
    d.alto = raiz.value("alto").toDouble();
    if (d.ancho <= 0 || d.alto <= 0) throw invalido();
    for (const QJsonValue& pv : raiz.value("paginas").toArray()) {
        PaginaDocumento p;
        QJsonArray lista = pv.toArray();
        if (pv.isObject()) {
            p.alto = pv.toObject().value("alto").toDouble();
            lista = pv.toObject().value("trazos").toArray();
        }
        for (const QJsonValue& tv : lista) {
            QJsonObject o = tv.toObject();
            Trazo t;
            QString tipo = o.value("tipo").toString();
            QJsonArray r = o.value("r").toArray();
            if (r.size() != 4) throw invalido();
            t.rect = QRectF(r[0].toDouble(), r[1].toDouble(), r[2].toDouble(), r[3].toDouble());
            if (o.contains("color")) t.color = QColor::fromString(o.value("color").toString());
            t.grosor = o.value("grosor").toDouble(0.25);
            if (tipo == "texto") {
                t.tipo = Trazo::Texto;
                t.texto = o.value("texto").toString();
                QJsonObject f = o.value("fuente").toObject();
                t.fuente.familia = f.value("familia").toString(t.fuente.familia);
                t.fuente.tamanio = f.value("tamanio").toDouble(t.fuente.tamanio);
                t.fuente.negrita = f.value("negrita").toBool();
                t.fuente.cursiva = f.value("cursiva").toBool();
                QString al = o.value("alinear").toString();
                t.alineacion = al == "centro" ? Alineacion::Centro : al == "derecha" ? Alineacion::Derecha : Alineacion::Izquierda;
                t.ajustar = o.value("ajustar").toBool();
            } else if (tipo == "linea") {
                t.tipo = Trazo::Linea;
            } else if (tipo == "caja") {
                t.tipo = Trazo::Caja;
                if (o.contains("relleno")) t.relleno = QColor::fromString(o.value("relleno").toString());
            } else if (tipo == "imagen") {
                t.tipo = Trazo::Imagen;
                t.imagen.loadFromData(QByteArray::fromBase64(o.value("png").toString().toLatin1()), "PNG");
            } else {
                throw invalido();
            }
            p.trazos.push_back(std::move(t));
        }
        d.paginas.push_back(std::move(p));
    }
    return d;
}

}  // namespace informes
