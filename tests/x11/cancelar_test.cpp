// A long run's "Cancelar", Escape and window close, given as a user gives
// them: through the X server, while the run keeps the windows painted.
#include "core/shell/ServiciosQt.h"
#include "core/shell/ShwProgress.h"
#include "engine/Ui.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>

namespace {

TProgreso* ventanaProgreso()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TProgreso*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

struct Caso {
    const char* nombre;
    // xdotool's arguments; %X %Y become the centre of "Cancelar" on screen.
    std::string orden;
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

class X11Cancelar : public ::testing::TestWithParam<Caso> {};

// A run of steps shaped as the journal search: it asks at each step whether
// it was cancelled and keeps the windows painted between steps, each step
// busy long enough for the user's input to arrive in the middle of one.
TEST_P(X11Cancelar, ParaLaEjecucion)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "sin servidor X";
    ServiciosQt qt;
    Servicios* antes = EstableceUi(&qt);
    constexpr int pasos = 150;
    int hechos = 0;
    bool cancelado = false;
    std::thread usuario;
    {
        auto p = Ui().progreso(FormaProgreso::Ventana, QStringLiteral("Consulta de Asientos"), pasos);
        p->ponTexto(QStringLiteral("Buscando asientos..."));
        p->permiteCancelar();
        TProgreso* f = ventanaProgreso();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        QTest::qWait(200);   // placed by the window manager
        const QPoint centro = f->Cancelar->mapToGlobal(f->Cancelar->rect().center());
        std::string orden = GetParam().orden;
        for (auto [marca, valor] : {std::pair{"%X", centro.x()}, std::pair{"%Y", centro.y()}})
            if (const auto i = orden.find(marca); i != std::string::npos)
                orden.replace(i, 2, std::to_string(valor));
        usuario = std::thread([orden] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            (void)std::system(("xdotool " + orden).c_str());
        });
        for (; hechos < pasos; ++hechos) {
            if (p->cancelado()) {
                cancelado = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            p->ponPaso(hechos + 1);
            Ui().procesaEventos();
        }
        EXPECT_TRUE(f->isVisible());   // it stays until the run ends
    }
    usuario.join();
    EstableceUi(antes);
    EXPECT_TRUE(cancelado);
    EXPECT_LT(hechos, pasos);
    EXPECT_EQ(ventanaProgreso(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Usuario, X11Cancelar,
                         ::testing::Values(Caso{"Clic", "mousemove --sync %X %Y click 1"},
                                           Caso{"Escape", "key Escape"},
                                           Caso{"Cierre", "key alt+F4"}),
                         [](const auto& i) { return std::string(i.param.nombre); });

} // namespace
