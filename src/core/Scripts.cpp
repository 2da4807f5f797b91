// Statement builders and the transaction script runner.
#include "core/Scripts.h"

#include "core/Errores.h"
#include "database/DB_Dll.h"
#include "platform/dialogos.h"
#include "platform/error.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"

using plataforma::ErrorVB;

// Shared by all callers of AgregarCampo and passed back to the builders by reference.
std::vector<ParCampoValor> gListaCampos;

namespace {

const QChar kCR(13);

[[noreturn]] void FueraDeRango() { throw ErrorVB(9, QStringLiteral("Subscript out of range")); }

// The pairs that carry a column name (an empty pair left by a builder is not a column).
std::vector<const ParCampoValor*> Pares(const std::vector<ParCampoValor>& lista) {
    // Only a list with no elements raises. A list holding only blank pairs gives no columns, so
    // ParteInsert then builds "() VALUES ()".
    if (lista.empty()) FueraDeRango();
    std::vector<const ParCampoValor*> r;
    for (const auto& p : lista)
        if (!p.NombreCampo.trimmed().isEmpty()) r.push_back(&p);
    return r;
}

// Names and values are joined in the same order, so the n-th name pairs with the n-th literal; for
// example, (Id, 5) and (Nombre, 'Ana') give "(Id,Nombre) VALUES (5,'Ana')".
QString ParteInsert(const std::vector<ParCampoValor>& lista) {
    QStringList nombres, valores;
    for (const ParCampoValor* p : Pares(lista)) {
        nombres << p->NombreCampo;
        valores << p->ValorSQL;
    }
    return QStringLiteral("(") + nombres.join(QLatin1Char(',')) + QStringLiteral(")") + QStringLiteral(" VALUES (") +
           valores.join(QLatin1Char(',')) + QStringLiteral(")");
}

}  // namespace

void AgregarCampo(const QString& NombreCampo, const QString& Valor, const QString& Tipo, bool Nueva) {
    // Nueva replaces the whole list with one fresh element, which back() below fills, so the new
    // list holds just this pair.
    if (Nueva) gListaCampos.assign(1, ParCampoValor{});
    else gListaCampos.emplace_back();
    ParCampoValor& p = gListaCampos.back();
    p.NombreCampo = NombreCampo;
    // The literal keeps every character of the value: SQLValue doubles apostrophes.
    if (Valor.toUpper() == QLatin1String("NULL")) p.ValorSQL = QStringLiteral("Null");
    else p.ValorSQL = gBaseDatos->SQLValue(Valor, Tipo);
}

void ArmarSentencia(std::vector<ParCampoValor>& Lista, QStringList& Sentencias, const QString& Tabla,
                    bool EsModificacion, QString& Condicion, bool Mantener) {
    QString sentencia;
    if (EsModificacion) {
        QStringList pares;
        for (const ParCampoValor* p : Pares(Lista)) pares << p->NombreCampo + QStringLiteral(" = ") + p->ValorSQL;
        // The word is searched for anywhere in the text, with letter case ignored; an empty
        // Condicion becomes just " WHERE ".
        if (!Condicion.contains(QLatin1String("WHERE"), Qt::CaseInsensitive))
            Condicion = QStringLiteral(" WHERE ") + Condicion;
        // Example: table CLIENTES, pairs (Nombre,'Ana') and (Saldo,0), and Condicion "Id=3" give
        // "UPDATE CLIENTES SET Nombre = 'Ana',Saldo = 0  WHERE Id=3".
        sentencia = QStringLiteral("UPDATE ") + Tabla + QStringLiteral(" SET ") + pares.join(QLatin1Char(',')) +
                    QStringLiteral(" ") + Condicion;
    } else {
        sentencia = QStringLiteral("INSERT INTO ") + Tabla + QStringLiteral(" ") + ParteInsert(Lista);
    }
    Sentencias.append(sentencia);
    Sentencias.append(QString());
    // The list is reset to one empty pair rather than emptied: the builders skip that pair, and a
    // later build with no added pair gives an empty column list instead of error 9.
    if (!Mantener) Lista.assign(1, ParCampoValor{});
}

void ArmarSentenciaInsert(QString& Sentencia, std::vector<ParCampoValor>& Lista, bool Vaciar) {
    Sentencia += ParteInsert(Lista);
    // Unlike ArmarSentencia, Vaciar leaves no element at all, so building again before any
    // AgregarCampo raises error 9.
    if (Vaciar) Lista.clear();
}

void GActualizarDatoScript(const QStringList& Sentencias, bool& Fallo, int32_t& NumeroError,
                           bool SilenciarError2627, bool SilenciarError547, QString& ScriptEnviado,
                           QString& MensajeError, bool MostrarMensaje) {
    Fallo = false;
    QString cuerpo;
    for (const QString& s : Sentencias)
        if (!s.trimmed().isEmpty()) cuerpo += kCR + s;
    if (cuerpo.isEmpty()) return;

    QString script = QStringLiteral("BEGIN TRANSACTION ") + kCR + kCR + cuerpo + kCR;
    ScriptEnviado = script;
    {
        long afectadas = 0;
        try {
            gBaseDatos->EjecutaConsultaSQL(script, afectadas);
        } catch (...) {
            // The outcome is judged from the connection's error collection alone.
        }
    }
    ScriptEnviado = script;

    long nativo = 0;
    QString mensaje;
    bool cerrada = false;  // COMMIT or ROLLBACK sent
    auto enviar = [](const QString& sentencia) {
        try {
            gBaseDatos->EjecutaConsultaSQL(sentencia);
        } catch (...) {
        }
    };
    auto deshacer = [&] {
        enviar(QStringLiteral("ROLLBACK TRANSACTION"));
        cerrada = true;
    };

    // The four steps run in order through EjecutarPasos with the handler below, so an error in one
    // step goes to ManejoErrores; cerrada then tells whether the transaction was closed.
    std::vector<std::function<void()>> pasos;
    // The provider's errors.
    pasos.emplace_back([&] {
        const ado::Errors& errores = gBaseDatos->gCnn->errors();
        const int n = errores.Count();
        if (n == 0) return;
        nativo = errores.Item(0).NativeError;
        Fallo = true;
        // With n errors, items 0 to n-2 are listed, or only item 0 when there is one; for example,
        // 3 errors list items 0 and 1.
        const int hasta = n == 1 ? 0 : n - 2;
        QString texto;
        for (int i = 0; i <= hasta; ++i)
            texto += QString::number(errores.Item(i).NativeError) + QStringLiteral(" : ") + errores.Item(i).Description +
                     QStringLiteral("\r\n");
        mensaje = texto;
        MensajeError = texto;
        // A silenced 2627 or 547 still counts as a failure and is rolled back. Only the message
        // box is avoided: MensajeError keeps the first description alone, and the logged message
        // is empty.
        if ((SilenciarError2627 && nativo == 2627) || (SilenciarError547 && nativo == 547)) {
            MensajeError = errores.Item(0).Description;
            mensaje.clear();
        }
    });
    // The collection is cleared before COMMIT or ROLLBACK is sent, so the script's errors do not
    // stay on the connection.
    pasos.emplace_back([&] { gBaseDatos->gCnn->errors().Clear(); });
    pasos.emplace_back([&] {
        if (Fallo) {
            deshacer();
            QString proceso;
            RegistrarErrorSQL(script, proceso, static_cast<int32_t>(nativo), mensaje);
            if (!mensaje.trimmed().isEmpty() && MostrarMensaje)
                plataforma::MsgBox(mensaje, plataforma::vbOKOnly + plataforma::vbCritical,
                                   QStringLiteral("Aviso al Operador!"));
        } else {
            enviar(QStringLiteral("COMMIT TRANSACTION"));
            cerrada = true;
        }
    });
    // Set only when every earlier step completed; it is 0 after a clean run, since nativo starts
    // at 0.
    pasos.emplace_back([&] { NumeroError = static_cast<int32_t>(nativo); });

    auto manejador = [](const ErrorVB& e) {
        return static_cast<int>(ManejoErrores(e, QVariant(), QStringLiteral("GActualizarDatoScript")));
    };
    try {
        plataforma::EjecutarPasos(pasos, manejador);
    } catch (...) {
    }
    // Left by the operator before the outcome was settled: nothing of the script may
    // stay pending on the connection.
    if (!cerrada) {
        Fallo = true;
        deshacer();
    }
}

QString ArmarCondicionLista(const QString& Campo, const QString& Operador, const QStringList& Valores,
                            const QString& Conector, const QString& Comillas, const QVariant& IncluirNulos,
                            bool OmitirVacios) {
    if (Valores.isEmpty()) return QStringLiteral("1=1");
    bool nulos = false;
    // A missing or Null IncluirNulos gives "1=1" even when values were given, and that condition
    // matches every row.
    if (!IncluirNulos.isValid() || IncluirNulos.isNull()) return QStringLiteral("1=1");
    // A text value accepts True or Verdadero, False or Falso, or a number, where non-zero means
    // true. Any other type must convert to a double, or the result is "1=1".
    switch (IncluirNulos.typeId()) {
        case QMetaType::Bool: nulos = IncluirNulos.toBool(); break;
        case QMetaType::QString: {
            const QString t = IncluirNulos.toString().trimmed();
            if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                t.compare(QLatin1String("Verdadero"), Qt::CaseInsensitive) == 0)
                nulos = true;
            else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
                     t.compare(QLatin1String("Falso"), Qt::CaseInsensitive) == 0)
                nulos = false;
            else if (vb::EsNumerico(t))
                nulos = vb::Val(t) != 0;
            else
                return QStringLiteral("1=1");
            break;
        }
        default: {
            bool ok = false;
            const double d = IncluirNulos.toDouble(&ok);
            if (!ok) return QStringLiteral("1=1");
            nulos = d != 0;
        }
    }
    // The first value is always written, even when blank; OmitirVacios applies only from the
    // second value on. Example: Estado, "=", values A and B, " OR ", quote mark, IncluirNulos True
    // give "Estado='A' OR Estado='B' OR Estado is null ".
    QString r = Campo + Operador + Comillas + Valores.at(0) + Comillas;
    for (qsizetype i = 1; i < Valores.size(); ++i) {
        if (OmitirVacios && Valores.at(i).trimmed().isEmpty()) continue;
        r += Conector + Campo + Operador + Comillas + Valores.at(i) + Comillas;
    }
    if (nulos) r += Conector + Campo + QStringLiteral(" is null ");
    return r;
}

QString AdaptarSQLMotor(const QString& Texto) {
    if (!gBaseDatos->gConnString.contains(QLatin1String("oracle"), Qt::CaseInsensitive)) return Texto;
    // A single word is translated only when it is LEN, in any letter case; other single words pass
    // unchanged.
    if (gLibFunciones().CantidadPalabras(Texto) < 2)
        return Texto.toUpper() == QLatin1String("LEN") ? QStringLiteral("LENGTH") : Texto;
    if (!Texto.contains(QLatin1String("top "), Qt::CaseInsensitive)) return Texto;
    // The split is at the first "top" in any letter case. Example: "SELECT TOP 10 * FROM T" gives
    // "SELECT  *  FROM T WHERE ROWNUM <=  10 ", with the count keeping its surrounding blanks.
    const qsizetype p = Texto.indexOf(QLatin1String("top"), 0, Qt::CaseInsensitive);
    const QString cabeza = Texto.left(p);
    const QString resto = Texto.mid(p + 3);
    const qsizetype estrella = resto.indexOf(QLatin1Char('*'));
    if (estrella < 0) throw ErrorVB(5, QStringLiteral("Invalid procedure call or argument"));
    const QString cuenta = resto.left(estrella);
    const QString cola = resto.mid(estrella + 1);
    return cabeza + QStringLiteral(" * ") + cola + QStringLiteral(" WHERE ROWNUM <= ") + cuenta;
}
