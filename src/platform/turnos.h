#pragma once
// Numbered places of a key, each held by one process of this user at a time through a
// lock the system frees when the process ends, however it ends (a kill included). Each
// place keeps on disk a note of what its holder has still to undo; a free place that
// holds a note was left by a process that ended before undoing it, and only the
// processes of this user on this workstation read it.
//
// A place is a file of the places' folder, named by its group, its key and its number;
// it is taken with flock(2), and its file is removed only by its holder (a process that
// locked a file just removed tries again on the new one).
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace plataforma {

// The longest note a place keeps: a longer one is never written, nor read whole.
constexpr qsizetype kNotaMaxima = 64 * 1024;

class Turno {
public:
    ~Turno();
    Turno(const Turno&) = delete;
    Turno& operator=(const Turno&) = delete;

    // The place's number (1 for the first place of its key).
    int Numero() const { return numero_; }
    // What the last holder left to undo (empty when nothing); one longer than kNotaMaxima
    // is read only to one byte past it, so that it shows as too long.
    const QByteArray& Nota() const { return nota_; }
    // Writes the note: what this holder is about to do and a successor must undo if this
    // process ends first. Written to the file when it returns true, so a killed process
    // leaves it; not flushed to the disk (that would hold the caller), so a crash of the
    // whole system may lose it. A note longer than kNotaMaxima is not written (false,
    // and the place keeps the note it held).
    bool Anotar(const QByteArray& nota);
    // What the note said is undone (or was never done): the note and the place's file go.
    void Cerrar();

private:
    friend class Turnos;
    Turno(int fd, QString ruta, int numero, QByteArray nota);
    int fd_ = -1;
    QString ruta_;
    int numero_ = 0;
    QByteArray nota_;
};

class Turnos {
public:
    // The places kept in `carpeta` (created, for this user alone, when missing).
    explicit Turnos(QString carpeta);

    // The first place of `clave` in `grupo` that no process holds, from 1 to `maximo`,
    // with the note a process that ended left in it; nullptr when every place is held or
    // the folder cannot be used.
    std::unique_ptr<Turno> Tomar(const QString& grupo, const QString& clave, int maximo) const;
    // Every place of `grupo` that no process holds and that holds a note, taken (each is
    // held until it is released).
    std::vector<std::unique_ptr<Turno>> Abandonados(const QString& grupo) const;

private:
    QString carpeta_;
};

}  // namespace plataforma
