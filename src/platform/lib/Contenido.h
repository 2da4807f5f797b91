#pragma once
// The value a QVariant holds, read where it holds it: no copy and no conversion.
// A caller that must tell a number, a flag or a text from the others asks for the
// type it expects and gets null for any other (a Null value included).
#include <QVariant>

namespace vb {

template <typename T>
const T* Contenido(const QVariant& valor) {
    // The type the value holds, compared where it is kept (asking the value for it
    // is a call into the library, on every value of every row of a list).
    if (valor.data_ptr().type() != QMetaType::fromType<T>()) return nullptr;
    return static_cast<const T*>(valor.constData());
}

}  // namespace vb
