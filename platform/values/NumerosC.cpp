#include "platform/values/NumerosC.h"

#include <QCoreApplication>
#include <clocale>

void NumerosEnC()
{
    std::setlocale(LC_NUMERIC, "C");
}

Q_COREAPP_STARTUP_FUNCTION(NumerosEnC)
