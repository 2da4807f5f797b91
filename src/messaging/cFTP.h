#pragma once
// FTP client of the messaging layer: one server connection at a time, block
// transfers with progress, remote folders and directory listings.
//
// OpenConnection logs in once; every later operation reuses that control connection
// (a new login only when the server dropped it, or after a stalled or cancelled
// exchange). The client keeps the current remote folder itself, so a relative path
// is always taken from it. CloseConnection and the client's end hand the connection
// to the network layer's goodbye thread: the QUIT never holds the window.
//
// An upload is stored under a temporary name in the remote file's folder and renamed over
// the remote file only when whole: a failed or cancelled upload leaves the old remote file
// as it was (the temporary name is deleted). The temporary name is the upload's own
// (".kal-<name>-<workstation>-<16 random hex>.part", without the dot where the server
// refuses names that begin with one), so no two uploads write one temporary file. Before
// any of a file's contents go there, the upload learns whether the server renames in that
// folder with an empty file of that pattern (stored, renamed to another such name,
// deleted), remembered for the connection and, on this workstation, for a day across
// program runs (a test file the server kept is the next test's); an account that may
// neither rename nor delete keeps that one empty file, never a copy of the contents.
// Where nothing can be renamed, the file goes straight to its name, a new name at once,
// an existing file only when the caller says so (the operator agreed); otherwise the
// upload fails, saying why. A STOR the server refuses for both temporary names is told in
// the server's own words, unless a new name then goes up directly. Whole is what the
// server holds, not its "226": the size it gives of what it got (SIZE, else the folder's
// listing) must be the local file's, and after the rename the final name must hold it; an
// answer to the rename other than the expected one is judged by what the final and
// temporary names hold. A server that gives no size is taken at its word.
//
// Each upload keeps a note on this workstation of what it is writing (its temporary
// name, or the final name of a direct upload): a temporary file of an upload that ended
// midway (the program killed) is deleted by the next upload to that server and account,
// a file the server does not let it delete is named once in the error text (or in Aviso)
// and its note closed; a direct upload is always noted, and one killed midway makes the
// next upload of that file say that the server's file may be incomplete (PosibleIncompleto).
// A note is trusted only for what the program writes there (within plataforma::kNotaMaxima,
// which the writer keeps too: a remote path whose note would not fit is refused before
// anything is sent); any other is dropped, and said once.
//
// Each operation starts by clearing the last error text, so the text always tells
// why the latest operation failed; a download says why in every case (a missing
// file, a size refused or not given, an empty file, a size the server did not keep).
//
// Every exchange runs through plataforma::EjecutarCurl: the window keeps handling its
// events (a box offers to cancel after a moment) and an operation without progress
// for KALDORINE_RED_SEGUNDOS (default 30) ends with an error; the progress bar and
// FileTransferProgress are still driven on the calling thread, block by block.
#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "messaging/ListadoFtp.h"
#include "platform/red.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Batch flag of the FTP layer (True = -1): set by the batch transfer; while it is
// on, server errors are only stored, never shown.
extern int16_t gModoLote;

class QLabel;
class QProgressBar;

// The client's progress and error window: the client writes its progress bar and
// the server's error text into it; it is loaded on first use and not shown.
class FrmMsg : public QDialog {
public:
    FrmMsg();
    QLabel* lbllinea1 = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* pb = nullptr;
};

// The program's single progress and error window of the FTP client.
FrmMsg& VentanaFrmMsg();

// Entries of a listing in the server's order, keyed by file name (letter case ignored):
// adding and looking up an entry take the same time whatever the list's length.
class cDirList {
public:
    // Adds an entry; a name already held (letter case ignored) throws std::invalid_argument.
    void Add(int32_t lAttrib, const QDateTime& dtCreationTime, const QDateTime& dtLastAccessTime,
             const QDateTime& dtLastWriteTime, int64_t lFileSize, const QString& sFilename);
    // Adds an entry as read from a listing (its name's bytes kept), as Add.
    void Agregar(cDirItem e);
    // Room for `n` entries (a listing whose length is known).
    void Reservar(int n) {
        items_.reserve(static_cast<size_t>(std::max(0, n)));
        indice_.reserve(std::max(0, n));
    }
    // Empties the list.
    void Clear() {
        items_.clear();
        indice_.clear();
    }
    // Entry at a position counted from 1, or under a file name; a missing one throws std::out_of_range.
    const cDirItem& Item(int indice) const;
    const cDirItem& Item(const QString& nombre) const;
    bool Contiene(const QString& nombre) const;
    int Count() const { return static_cast<int>(items_.size()); }
    std::vector<cDirItem>::const_iterator begin() const { return items_.begin(); }
    std::vector<cDirItem>::const_iterator end() const { return items_.end(); }

private:
    std::vector<cDirItem> items_;
    QHash<QString, int> indice_;  // case-folded name -> position in items_
};

// A FILETIME (UTC, 100-nanosecond ticks since 1601-01-01) as a local date and time.
QDateTime FileTimeAFecha(int64_t ft);

// The text part of an error message for a code of the transfer library, in Spanish.
QString TextoErrorFTP(int codigo);

class cFTP {
public:
    cFTP();
    ~cFTP();
    cFTP(const cFTP&) = delete;
    cFTP& operator=(const cFTP&) = delete;

    // Proxy for the connections (bypass list in pProxyPass); applied when not empty.
    QVariant pProxyName;
    QVariant pProxyPass;

    // Raised during block transfers: bytes moved so far and the total.
    std::function<void(int32_t& lCurrentBytes, int32_t& lTotalBytes)> FileTransferProgress;

    // The entries of the last successful listing; an empty list when none is held.
    cDirList& Directory();
    // Why the latest operation failed ("" when it did not): cleared when an operation starts.
    // Like every message of the client, on one line (what came from outside cleaned).
    QString GetLastErrorMessage() const;
    // Whether the last failure was the operator's "Cancelar" in the wait box.
    bool Cancelado() const { return cancelado_; }

    // How an upload may replace a remote file that the server does not let it replace
    // safely (the whole upload renamed over it): not at all (the upload fails, and
    // ReemplazoInseguro tells so), or by writing straight over it, which the operator
    // must have agreed to: an upload that then fails midway loses the old file.
    enum class Reemplazo { SoloSeguro, Directo };
    // Whether the latest upload failed only because it could not replace the remote file safely.
    bool ReemplazoInseguro() const { return reemplazoInseguro_; }
    // What the latest upload left on the server and could not delete ("" when nothing),
    // each file named once: when the upload failed, its error text says it too.
    QString Aviso() const;
    // Whether the remote file of the latest upload may be an incomplete direct upload of
    // this workstation (one that ended midway before it was whole).
    bool PosibleIncompleto() const { return posibleIncompleto_; }

    void CloseConnection();
    bool SimpleFTPPutFile(const QString& sLocal, const QString& sRemote, Reemplazo reemplazo = Reemplazo::SoloSeguro);
    bool RenameFTPFile(const QString& sExisting, const QString& sNewName);
    bool CreateFTPDirectory(const QString& sDirectory);
    bool RemoveFTPDirectory(const QString& sDirectory);
    bool DeleteFTPFile(const QString& sRemote);
    // Logs in to the server; the port must fit a 16-bit signed integer
    // (std::out_of_range otherwise). Replaces a connection already held.
    bool OpenConnection(const QString& sServer, const QString& sUser, const QString& sPassword,
                        const QVariant& sPort);
    bool FTPUploadFile(const QString& sLocal, const QString& sRemote, Reemplazo reemplazo = Reemplazo::SoloSeguro);
    bool FTPDownloadFile(const QString& sLocal, const QString& sRemote);
    bool SimpleFTPGetFile(const QString& sLocal, const QString& sRemote);
    QString GetFTPDirectory();
    bool SetFTPDirectory(const QString& sDir);
    void FtpCreaArbolDirectorios(const QString& sDir);
    // Size of a remote file; -1 when it does not exist (or the server gives no size),
    // -2 on any other failure, the reason of either in GetLastErrorMessage. A file of
    // 2 GiB or more gives 2147483647.
    int32_t GetFTPFileSize(const QString& sFile);
    // Every entry of the last listing, in the server's order: those of Directory and
    // those it holds no entry for because an earlier one has their key (names that
    // differ only in letter case, or the same text in two encodings).
    std::vector<cDirItem> EntradasDelListado() const;
    // An entry of EntradasDelListado downloaded or sized as FTPDownloadFile and
    // GetFTPFileSize do, asked for by its name's bytes as listed, in the folder listed.
    bool FTPDownloadFile(const QString& sLocal, const cDirItem& entrada);
    int32_t GetFTPFileSize(const cDirItem& entrada);
    // Lists the current remote folder through a name pattern ("*.*" for all): MLSD
    // where the server knows it, else LIST; nullptr when nothing was found or the
    // listing failed (ListadoFallido tells them apart).
    cDirList* GetDirectoryListing(const QString& sFilter);
    // Whether the last GetDirectoryListing failed (rather than finding nothing).
    bool ListadoFallido() const { return listadoFallido_; }
    void SetTransferASCII() { tipoTransferencia_ = 1; }
    void SetTransferBinary() { tipoTransferencia_ = 2; }
    void SetModeActive() { pasivo_ = false; }
    void SetModePassive() { pasivo_ = true; }

    bool Conectado() const { return conectado_; }

    struct Sesion;

private:
    // Records the failure of an exchange: the server's refusal when its last answer was
    // one (a refusal the library got past, a 500 to EPSV before PASV, is not the cause),
    // else the library's reason. With `transferencia`, a refusal the server gave after it
    // opened the transfer (a STOR cut by "451", the answer read even where the library
    // dropped the connection without reading it) counts, even where the library's own
    // failure (the data connection cut) came first; a refusal before it opened does not.
    void RegistrarErrorFTP(int codigo, const QString& contexto, const Sesion* s, bool transferencia = false);
    void RegistrarErrorLocal(const QString& contexto, const QString& texto);
    void Limpiar();
    // The 64-bit size of a remote file, -1 or -2 as GetFTPFileSize; by the server's bytes
    // of its absolute path (`sFile` names it in the error text).
    int64_t Tamanio(const QString& sFile);
    int64_t Tamanio(const QByteArray& ruta, const QString& sFile);
    // The download of FTPDownloadFile, of the server's absolute path `ruta` (`remoto`
    // names it in the texts).
    bool Bajar(const QString& local, const QString& remoto, const QByteArray& ruta);
    // The server's absolute path of an entry of the last listing.
    QByteArray RutaDeEntrada(const cDirItem& entrada) const;
    // Runs the session's handle through the network wait with `texto` in its box.
    int Ejecutar(Sesion& s, const QString& texto);
    int Listar(Sesion& s, const char* orden, QByteArray& texto, const QByteArray* carpeta = nullptr);
    // Whether the names of the folder `carpeta` (NLST) hold `nombre` (the server's bytes):
    // 1 they do, 0 they do not, -1 the folder could not be listed.
    int EnLaCarpeta(const QByteArray& carpeta, const QByteArray& nombre);
    bool CambiarDirectorio(const QString& sDir, bool registrar);
    bool Comando(const QByteArrayList& ordenes, const QString& contexto);
    // The server's bytes of a remote name: a name of the current folder's last listing,
    // given as it was listed, is the server's own (blanks and all); any other is the
    // name's UTF-8, trimmed when `recortar`.
    QByteArray BytesRemotos(const QString& nombre, bool recortar) const;
    QByteArray RutaAbsoluta(const QString& remoto) const;
    QString UrlArchivo(const QString& remoto) const;
    QString UrlRuta(const QByteArray& ruta) const;
    // The one upload of FTPUploadFile (`porBloques`: progress block by block) and
    // SimpleFTPPutFile: through a temporary name with a dot, without one, else directly.
    bool Subir(const QString& local, const QString& remoto, const QString& contexto, bool porBloques,
               Reemplazo reemplazo);
    struct Envio;  // one upload under way
    // What a try through a temporary name came to.
    enum class Paso { Hecha, NombreRechazado, SinRenombre, Fallo };
    Paso SubirProvisional(Envio& e, bool punto);
    // What the server holds under each of `rutas` (absolute, in one folder): its size,
    // kNoEsta when it holds no file there, kSinTamanio when it does not say (no SIZE, and
    // no size in the folder's listing; always in ASCII, whose sizes may differ). The
    // answers to SIZE of an exchange that asked already (`hecha`) are taken, else asked.
    static constexpr int64_t kNoEsta = -1, kSinTamanio = -2;
    std::vector<int64_t> Tamanios(const QByteArrayList& rutas, const Sesion* hecha = nullptr);
    // Whether the server renames in the upload's folder, learned before any of the file's
    // contents go there: Hecha it does, SinRenombre it does not, NombreRechazado it took
    // neither temporary name, Fallo the exchange failed (recorded).
    Paso ProbarRenombre(Envio& e);
    // Stores an empty file as `ruta` (the server's bytes, absolute).
    int EnviarVacio(Sesion& s, const QByteArray& ruta);
    // Keeps what the connection learned of the upload's folder for this workstation's
    // later connections.
    void Recordar(const Envio& e);
    bool SubirDirecta(Envio& e);
    // Records that the server holds `recibido` bytes of the upload it answered as whole
    // (`despues`: what that left, told after).
    void RegistrarSubidaCorta(const Envio& e, const QString& contexto, int64_t recibido, const QString& despues);
    // Sends the file to `ruta` (the server's bytes, absolute).
    int Enviar(Envio& e, Sesion& s, const QByteArray& ruta);
    // Renames `de` to `a`, each answer read for its own command: 1 done, 0 the server
    // refused (`rechazo` is its answer), -1 the exchange failed or the server holds
    // something else than it said (recorded). With `tam` (the upload's bytes), done only
    // when `a` holds that many; an answer not expected (none, "421", one out of step) is
    // judged by what `a` and `de` hold.
    int Renombrar(const QByteArray& de, const QByteArray& a, QString& rechazo, int64_t tam = -1);
    // Deletes a temporary file the upload wrote; one it cannot delete is named, and its
    // note (`lugar`) kept for the next upload.
    void QuitarProvisional(Envio& e, const QByteArray& ruta, const QString& que);
    // Runs commands (the server's bytes, absolute paths) with nothing to transfer.
    int Ordenar(Sesion& s, const QByteArrayList& ordenes, const QString& texto);
    // 1 when the server holds a file `ruta`, 0 when it holds none, -1 when asking failed
    // (the reason recorded under `contexto`).
    int ExisteRemoto(const QByteArray& ruta, const QString& contexto);
    // Deletes a file an upload left on the server, keeping the failure already recorded
    // (an operator's cancel of this deletion stands): 1 deleted, 0 the server refused, -1
    // the connection failed or the operator cancelled (`porque` says why, `codigo` gives
    // the library's code).
    int BorrarArchivo(const QByteArray& ruta, QString& porque, int* codigo = nullptr);
    // Names a file the upload left on the server (`que`: what it is) in the upload's message.
    void Nombrar(const QString& que, const QByteArray& ruta, const QString& porque);
    // Deletes what this workstation's uploads to this server and account that ended
    // midway left there, and learns whether the file of `e` may be an incomplete upload.
    void BorrarRestos(Envio& e);
    // The end of an upload: what it left on the server goes with its error, or into Aviso.
    bool TerminarSubida(bool ok);
    // Whether the last part of a local path fits its folder's file names (NAME_MAX of
    // the folder); when it does not, the reason is recorded.
    bool NombreLocalAdmitido(const QString& local, const QString& contexto);

    plataforma::ManijaCurl conexion_;  // the control connection OpenConnection made
    QString servidor_, usuario_, clave_;
    int puerto_ = 21;
    bool conectado_ = false;
    bool pasivoConexion_ = false;
    bool pasivo_ = false;
    int tipoTransferencia_ = 1;
    QByteArray dirActual_ = QByteArrayLiteral("/");  // the server's bytes
    QByteArray dirListado_;  // the folder directorio_ lists
    QString ultimoError_;
    std::unique_ptr<cDirList> directorio_;
    // Entries of the last listing that directorio_ keeps as one with another, each with
    // the number of directorio_'s entries listed before it.
    std::vector<std::pair<int, cDirItem>> apartadas_;
    bool listadoFallido_ = false;
    bool cancelado_ = false;
    bool sinMlsd_ = false;  // the server refused MLSD: LIST from then on
    // What uploads learned of a remote folder on this connection (or this workstation
    // remembers of it).
    struct CarpetaSubidas {
        int renombra = -1;  // -1 not known, 0 the server renames nothing there, 1 it does
        bool sinPunto = false;  // the server refused a temporary name that begins with a dot
        QString motivo;  // why nothing can be renamed there
        QByteArray resto;  // the empty file of the test of renames the server kept there
    };
    QHash<QByteArray, CarpetaSubidas> carpetas_;
    bool reemplazoInseguro_ = false;
    bool posibleIncompleto_ = false;
    QString aviso_;
    // What the current upload has to tell besides its outcome: files it left on the
    // server and could not delete, notes it dropped.
    QStringList restos_;
};
