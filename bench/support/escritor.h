#pragma once
// Another program committing to the company while a benchmark runs: the writer process
// (kal_escritor_bench) started on the file, committing every `intervalo` ms, and
// stopped (its commits counted) when this object goes. An interval of 0 starts nothing.
#include <QProcess>
#include <QString>

class Escritor {
public:
    Escritor(const QString& archivo, int intervalo) {
        if (intervalo <= 0) return;
        proceso_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proceso_.start(QStringLiteral(KAL_ESCRITOR_BENCH), {archivo, QString::number(intervalo)});
        // (its first commit made: it writes from the start of the measures)
        if (!proceso_.waitForStarted(10000) || !proceso_.waitForReadyRead(60000) ||
            proceso_.readLine().trimmed() != "listo")
            error_ = QStringLiteral("the writer process did not start");
    }
    ~Escritor() { Terminar(); }
    Escritor(const Escritor&) = delete;
    Escritor& operator=(const Escritor&) = delete;

    // Stops the writer; the transactions it committed (-1 when it did not end well).
    long Terminar() {
        if (proceso_.state() == QProcess::NotRunning) return confirmadas_;
        proceso_.closeWriteChannel();
        if (!proceso_.waitForFinished(60000)) {
            proceso_.kill();
            proceso_.waitForFinished();
            return confirmadas_ = -1;
        }
        bool ok = false;
        const long n = proceso_.readAll().trimmed().toLong(&ok);
        return confirmadas_ = ok && proceso_.exitCode() == 0 ? n : -1;
    }
    // Empty when it runs (or was not asked for).
    const QString& Error() const { return error_; }

private:
    QProcess proceso_;
    QString error_;
    long confirmadas_ = 0;
};
