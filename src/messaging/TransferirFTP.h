#pragma once
// Unattended FTP job driven by a parameter line of KEY=value; pairs: one file up,
// down or deleted, every file of a folder, or every file named in the list file
// ComandosI.txt (looked for in this user's work folder, then in the program folder),
// with its progress in the notification window. An empty line opens the FTP browser
// window instead.
#include <QString>

#include <cstdint>
#include <optional>

// The value of a key of a parameter line made of exact KEY=value; pairs (key names
// compared ignoring case, the first pair of a key wins). nullopt when the line has no
// such pair. A last pair that lacks its closing ";" raises ErrorVB 5.
std::optional<QString> LeerClaveFTP(const QString& parametros, const QString& clave);

// Server used when the job's server does not answer: the setting
// KALDORINE_DOCS_HOST_LOCAL of the environment (the document server's local host).
QString HostDocumentosLocal();

// This user's private work folder (inside the temporary folder, ending in "/") where
// the attachment upload writes its copies and the list file ComandosI.txt. Raises
// plataforma::ErrorVB (75) when no private folder can be had.
QString CarpetaTrabajoFTP();

// Runs the job. Resultado: -1 at the start; 0 once a listed file went up (list mode),
// when the single file was transferred, or when every file of the folder was (an empty
// remote folder is a success). Every listed file counts, those whose names the
// listing's collection keeps as one included (names that differ only in letter case,
// the same text in two encodings): a failed listing, a name from the listing that is
// no plain file name or whose local file an earlier listed name already took (the
// listed name trimmed is the local one; the same text in another encoding, or a name
// the local folder does not tell apart, comes to the same file) - each skipped with a
// "** FALLO" step - or any failed file leaves -1. Every failed file is named in
// UltimoErrorFTP, and so is every file that went up leaving something on the server
// (which does not make the job fail).
void TransferirFTP(QString& Parametros, int16_t& Resultado);

// Every file the last job failed, one line each (lines parted by CR LF), in the job's
// order: the file's name in quotes (a name from a listing as listed, control characters
// and line separators as "?", a quote or backslash inside it escaped with a backslash,
// with its encoding where another listed name is the same text), ": " and why
// it failed: the client's error message for its last attempt (a file that went up on
// its retry is not named), why it was skipped, or the error of its step the operator
// left in the job's error box (Ignore, Abort); the files an operator's cancel or Abort
// left untried, each as not tried; a cause's own line breaks (a server's answer holding
// one) as "?". A failure that is no file's (no server answered, the listing or the
// list file could not be read) is the first line, without a name. After the failed
// files, in the job's order, one line for each file whose upload went well but left
// something on the server that the client could not delete (the empty file of a test
// of renames, a temporary file whose rename and deletion the server refused, what an
// earlier upload left there: the client's Aviso), in the same form: the name in quotes, ": subió, pero " and the
// notice, on one line. Read whatever Resultado says (a list job that uploaded one file
// still names those it failed; a job that succeeded may hold only such notices); empty
// when nothing failed and every upload left the server clean.
QString UltimoErrorFTP();
