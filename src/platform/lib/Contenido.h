#pragma once
// The value a QVariant holds, read where it holds it: no copy and no conversion.
// A caller that must tell a number, a flag or a text from the others asks for the
// type it expects and gets null for any other (a Null value included).
#include <QVariant>

namespace vb {

template <typename T>
const T* Contenido(const QVariant& valor) {
    // The values asked for are of the types the library knows by number (texts,
    // numbers, flags, dates): the number the value keeps is compared with it, with no
    // call into the library (every value of every row of a list is asked).
    static_assert(QMetaTypeId2<T>::IsBuiltIn, "a type known by number");
    if (valor.data_ptr().typeId() != QMetaTypeId2<T>::MetaType) return nullptr;
    return static_cast<const T*>(valor.constData());
}

// The same, to be taken out of the variant (one that shares it with another copy is
// parted from it first).
template <typename T>
T* ContenidoPropio(QVariant& valor) {
    if (!Contenido<T>(valor)) return nullptr;
    return static_cast<T*>(valor.data());
}

}  // namespace vb
