#pragma once
// What the tests of network waits share: a hook on the wait's box.
#include "platform/red.h"

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>

#include <functional>

namespace soporte {

// Calls `f` on the window's thread when the network wait's box shows.
class AlMostrarseLaCaja : public QObject {
public:
    explicit AlMostrarseLaCaja(std::function<void(QProgressDialog*)> f) : f_(std::move(f)) { qApp->installEventFilter(this); }
    ~AlMostrarseLaCaja() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* caja = qobject_cast<QProgressDialog*>(o); caja && caja == plataforma::CajaEsperaRed()) f_(caja);
        return false;
    }

private:
    std::function<void(QProgressDialog*)> f_;
};

}  // namespace soporte
