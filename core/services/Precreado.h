#pragma once
// A form created once, on first use, and kept for the whole run, so its state
// survives between showings (the pre-created forms of the program):
//   Precreado<TCalculador> Calculador;   ...   Calculador->Muestra();
// LiberaPrecreados() deletes them all while the application still exists.
#include <QPointer>
#include <functional>
#include <vector>

class QWidget;

namespace precreado {
void registra(std::function<void()> libera);
void anota(std::function<QWidget*()> crea);
// A form just made: it opens where it was when it last closed.
void hecho(QWidget* forma);
} // namespace precreado

// Deletes every pre-created form made so far (at shutdown, before the
// QApplication goes away). A later use creates a fresh one.
void LiberaPrecreados();

// Every pre-created form of the program, each made on first call: what
// holds for every form (its focus order) is checked over this list.
std::vector<std::function<QWidget*()>> TodosLosPrecreados();

template <class T>
class Precreado {
public:
    Precreado()
    {
        precreado::anota([this]() -> QWidget* { return get(); });
    }
    T* get()
    {
        if (!p_) {
            p_ = new T();
            precreado::hecho(p_.data());
            if (!registrado_) {
                registrado_ = true;
                precreado::registra([this] { delete p_.data(); });
            }
        }
        return p_.data();
    }
    T* operator->() { return get(); }
    T& operator*() { return *get(); }
    bool creado() const { return !p_.isNull(); }

private:
    QPointer<T> p_;
    bool registrado_ = false;
};
