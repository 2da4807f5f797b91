#pragma once
// The operator notice "Aviso al operador": a title and a message that the operator
// closes with "&Aceptar", or that hides itself after `Espera` seconds.
//
//   FrmMsgBox f;
//   f.mensaje = "Mensaje Enviado correctamente"; f.Titulo = "Aviso del mail"; f.Espera = 3;
//   f.exec();
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <functional>

class FrmMsgBox : public QDialog {
    Q_OBJECT
public:
    explicit FrmMsgBox(QWidget* parent = nullptr);

    QString Titulo;
    QString mensaje;
    qint16 Espera = 0;  // seconds; 0 or less: the notice waits for the operator

    QLabel* LblMensaje = nullptr;
    QPushButton* CmdAceptar = nullptr;

    // Copies `Titulo` into the caption and `mensaje` into the label, for a caller
    // that changes the texts while the notice is up.
    void ActualizarLeyenda();

    // The clock of the timed close: milliseconds of a monotonic clock (one that never
    // goes back, not the time of day). Tests install their own; an empty function
    // restores the real one.
    using Reloj = std::function<qint64()>;
    static void FijarReloj(Reloj reloj);

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void Form_Load();
    void Form_Activate();
    void CmdAceptar_Click();
    void RevisarEspera();

    bool cargado_ = false;
    QTimer* espera_ = nullptr;  // looks at the clock while the notice waits
    qint64 limite_ = 0;
};
