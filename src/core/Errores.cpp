// The core's error box, the QVERR.LOG line and the AUX_ERR row.
#include "core/Errores.h"

#include "core/Fechas.h"
#include "database/AvisoError.h"
#include "database/DB_Dll.h"
#include "database/frmAcceso.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/lib/ArchivosPrivados.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibSistema.h"
#include "platform/lib/Texto1252.h"
#include "platform/lib/vb.h"

using plataforma::ErrorVB;

namespace {

// An environment variable, found as the workstation finds it: without regard to
// letter case.
QString VariableEntorno(const QString& nombre) {
    using plataforma::Entorno;
    // Three tries: the name as given, then upper case, then lower case. The first non-empty value
    // wins.
    QString v = Entorno::Variable(nombre);
    if (v.isEmpty()) v = Entorno::Variable(nombre.toUpper());
    if (v.isEmpty()) v = Entorno::Variable(nombre.toLower());
    return v;
}

// An error text with the passwords the program knows masked, so that no box or log
// line shows one.
QString SinClaves(const QString& texto) {
    // DB_Dll::OcultarClave runs first, then the literal passwords of both connections are masked.
    QString r = DB_Dll::OcultarClave(texto);
    auto ocultar = [&r](const QString& clave) {
        // Passwords under 4 characters are left alone, so a one-letter password does not star out
        // every such letter in the text.
        if (clave.size() >= 4) r.replace(clave, QStringLiteral("****"));
    };
    // Existe is checked so masking also works before a connection object exists.
    if (gBaseDatos.Existe()) ocultar(gBaseDatos->gUserPassWord);
    if (gBaseEstadisticas.Existe()) ocultar(gBaseEstadisticas->gUserPassWord);
    return r;
}

}  // namespace

QString CarpetaTemporal() {
    QString carpeta;
    if (!VariableEntorno(QStringLiteral("temp")).isEmpty()) carpeta = VariableEntorno(QStringLiteral("tmp"));
    carpeta = vb::Trim(carpeta);
    if (carpeta.isEmpty()) carpeta = gLibSistema().CarpetaPredeterminada();
    carpeta = gLibFunciones().NormalizarCarpeta(carpeta);
    // Guarantees the trailing "/" even when NormalizarCarpeta gives none.
    if (!carpeta.endsWith(u'/')) carpeta += u'/';
    return carpeta;
}

QString LineaRegistroError(const QString& rutina, const QString& mensaje, int respuesta) {
    return aviso_error::LineaRegistro(vb::Trim(rutina), vb::Trim(mensaje), respuesta);
}

QString ArchivoRegistroErrores() {
    // Worked out anew on each call from the current temporary folder.
    return archivos_privados::CarpetaPrivada(CarpetaTemporal()) + QStringLiteral("QVERR.LOG");
}

void AnotarError(const QString& rutina, const QString& mensaje, int respuesta) {
    try {
        // Agregar appends to the log. Any failure, including one to open it, is swallowed.
        texto1252::Escritor log(ArchivoRegistroErrores(), texto1252::Escritor::Agregar);
        // Passwords are masked before the line reaches the file.
        log.EscribirLinea(LineaRegistroError(rutina, SinClaves(mensaje), respuesta));
        log.Cerrar();
    } catch (...) {
    }
}

int16_t ManejoErrores(const ErrorVB& ObjErr, const QVariant& Botones, const QVariant& Rutina) {
    int respuesta = 0;
    texto1252::Escritor log;
    // When opening fails the log stays closed; the write below checks Abierto, so the box is still
    // shown.
    try {
        // In this user's private folder inside the temporary one: TMP is shared.
        log.Abrir(ArchivoRegistroErrores(), texto1252::Escritor::Agregar);
    } catch (...) {
    }
    try {
        const QString texto = aviso_error::Texto(ObjErr.Number, vb::Trim(SinClaves(ObjErr.Description)));
        QString rutina;
        // The routine name appears in the title as " - name".
        if (Rutina.isValid() && !Rutina.isNull()) rutina = QStringLiteral(" - ") + Rutina.toString();
        const QString titulo = aviso_error::Titulo(ObjErr.Source, rutina, 2);
        // A caller without Botones gets style 18.
        const int estilo = (Botones.isValid() && !Botones.isNull()) ? Botones.toInt() : 18;
        // Number 0 shows no box and writes no line, so the answer stays 0.
        if (ObjErr.Number != 0) {
            try {
                respuesta = plataforma::MsgBox(texto, estilo, titulo);
            } catch (...) {
                // A box that cannot be shown counts as answer 0.
                respuesta = 0;
            }
            try {
                if (log.Abierto()) log.EscribirLinea(LineaRegistroError(rutina, texto, respuesta));
            } catch (...) {
            }
        }
    } catch (...) {
    }
    try {
        // Closed on every path, whether or not a box was shown.
        log.Cerrar();
    } catch (...) {
    }
    return static_cast<int16_t>(respuesta);
}

void ConectarManejoErroresAcceso() {
    // The dialog's routine name goes through to the box title.
    frmAcceso::FijarManejoErrores([](const ErrorVB& e, const QString& rutina) {
        return static_cast<int>(ManejoErrores(e, QVariant(), rutina));
    });
}

void RegistrarErrorSQL(const QString& Sentencia, QString& Proceso, int32_t NumeroError, const QString& Descripcion) {
    ado::RecordsetPtr rs;
    auto paso = [](const std::function<void()>& f) {
        try {
            f();
        } catch (...) {
        }
    };
    paso([&] {
        // Proceso is a reference, so the caller's variable keeps the program name.
        if (Proceso.isEmpty()) Proceso = DB_Dll::NombrePrograma();
    });
    paso([&] {
        // top 1 only opens an updatable recordset for AddNew; the row it reads is not used.
        gBaseDatos->AbrirRecordset(QStringLiteral("select  top 1 * from AUX_ERR  with(nolock) "), rs, nullptr,
                                   ado::adOpenDynamic, ado::adLockOptimistic, ado::adCmdUnspecified, true);
    });
    paso([&] { rs->AddNew(); });
    paso([&] { rs->Fields(QStringLiteral("Proceso")).SetValue(Proceso); });
    paso([&] {
        // The date is stored as text in the core's date-time format.
        rs->Fields(QStringLiteral("Fecha"))
            .SetValue(vb::Format(plataforma::Entorno::Ahora(), FormatoFechaHora()));
    });
    paso([&] { rs->Fields(QStringLiteral("Error")).SetValue(static_cast<int>(NumeroError)); });
    paso([&] {
        // The description is masked and then cut to 250 characters by AjustarLargo.
        rs->Fields(QStringLiteral("Descripcion")).SetValue(gLibFunciones().AjustarLargo(SinClaves(Descripcion), 250));
    });
    paso([&] { rs->Fields(QStringLiteral("sql")).SetValue(Sentencia); });
    paso([&] { rs->Fields(QStringLiteral("PC")).SetValue(gLibSistema().NombreEquipo()); });
    // The user of the main connection, not gUsuarioLogeado.
    paso([&] { rs->Fields(QStringLiteral("Usuario")).SetValue(gBaseDatos->gUsuario); });
    paso([&] { rs->Update(); });
    paso([&] { gBaseDatos->CierraRecordset(rs); });
}
