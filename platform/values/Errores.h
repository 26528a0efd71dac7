#pragma once
// Typed errors that carry a Spanish message for the user. Every layer throws
// these (or subclasses); the GUI shows mensaje() in the standard error box.
#include <QString>
#include <stdexcept>

class Error : public std::runtime_error {
public:
    explicit Error(const QString& mensaje)
        : std::runtime_error(mensaje.toStdString()), mensaje_(mensaje) {}
    const QString& mensaje() const { return mensaje_; }
    // What the message leaves out, for the details of the error box (the
    // engine's own text and codes, say); empty when there is nothing more.
    virtual QString detalle() const { return {}; }
private:
    QString mensaje_;
};

// A text that should hold a number, an amount or a date and does not.
class ErrorConversion : public Error {
public:
    using Error::Error;
};
