#pragma once
// A printout reached through its menu command, as the user starts it.
#include "Vista.h"

#include "core/services/Comandos.h"

#include <gtest/gtest.h>

// Runs the command and checks that it showed its preview once, in portrait,
// with that caption.
inline void EjecutaOrdenVertical(const char* manejador, const char* titulo)
{
    bool ejecutado = false;
    const Mostrado m = Ejecuta([&] { ejecutado = EjecutaComando(manejador); });
    EXPECT_TRUE(ejecutado) << manejador;
    EXPECT_EQ(m.veces, 1) << manejador;
    EXPECT_EQ(m.titulo, QString::fromUtf8(titulo)) << manejador;
    EXPECT_FALSE(m.apaisado) << manejador;
}
