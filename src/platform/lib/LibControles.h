#pragma once
// Data-entry control handling of the suite's library over Qt widgets: the keys that
// leave a field, the focus move they ask for, the filter of typed characters, and
// the lookup of a member of a control array by its data field.
//
// A control array is a list of widgets; a member's data field is its "DataField"
// property and its index its "Index" property (its position in the list when the
// property is not set). AsignarCampo sets both.
#include <QList>
#include <QString>
#include <QWidget>

#include <type_traits>

class LibControles {
public:
    static constexpr const char* PropiedadCampo = "DataField";
    static constexpr const char* PropiedadIndice = "Index";

    // True for a key code (KeyDown code, see vb::CodigoTecla) that leaves the field:
    // Enter (13), Up (38) and Down (40).
    bool EsTeclaNavegacion(int codigoTecla) const;
    // Moves the focus as the key asks: Enter and Down to the next control of the
    // window's tab order that takes the focus, Up to the previous one. `desde` is the
    // control the move starts from (the focused control when null).
    void MoverFoco(int codigoTecla, QWidget* desde = nullptr) const;
    // The filter of a typed character (KeyPress code): returns the character to
    // type, 0 to swallow it. Enter (13) is swallowed (the move is KeyDown's); every
    // other character passes unchanged.
    int FiltrarTecla(QWidget* control, int caracter) const;

    // The Index of the member whose data field equals `nombre` without regard to
    // letter case; -1 when none has it.
    int IndiceControl(const QString& nombre, const QList<QWidget*>& controles) const;
    template <typename Lista>
    int IndiceControl(const QString& nombre, const Lista& controles) const {
        QList<QWidget*> l;
        for (auto* c : controles) l << static_cast<QWidget*>(c);
        return IndiceControl(nombre, l);
    }
    // The member itself (error 340 when no member has that data field).
    QWidget* Control(const QString& nombre, const QList<QWidget*>& controles) const;
    template <typename Lista>
    auto Control(const QString& nombre, const Lista& controles) const {
        using T = std::remove_pointer_t<std::decay_t<decltype(*std::begin(controles))>>;
        QList<QWidget*> l;
        for (auto* c : controles) l << static_cast<QWidget*>(c);
        return static_cast<T*>(Control(nombre, l));
    }

    // Gives a control its data field and index.
    static void AsignarCampo(QWidget* control, const QString& campo, int indice);
    static QString CampoDe(const QWidget* control);
    // The control's Index property, else `porDefecto`.
    static int IndiceDe(const QWidget* control, int porDefecto = -1);
};

LibControles& gLibControles();
void LiberarLibControles();
bool LibControlesCreada();
