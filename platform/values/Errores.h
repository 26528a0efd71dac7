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
private:
    QString mensaje_;
};

// A text that should hold a number, an amount or a date and does not.
class ErrorConversion : public Error {
public:
    using Error::Error;
};
