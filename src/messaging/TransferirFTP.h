#pragma once
// Unattended FTP job driven by a parameter line of KEY=value; pairs: one file up,
// down or deleted, every file of a folder, or every file named in the list file
// ComandosI.txt of the program folder, with its progress in the notification window.
// An empty line opens the FTP browser window instead.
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

// Runs the job. Resultado: -1 at the start; 0 once a listed file went up (list mode),
// or when the single file or every file of the folder was transferred.
void TransferirFTP(QString& Parametros, int16_t& Resultado);
