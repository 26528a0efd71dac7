#include "platform/sys/SpillSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Par = std::pair<std::string, std::string>;

// What the sort gives, read whole.
std::vector<Par> Ordena(const std::vector<Par>& entrada, std::size_t memoria, int* tandas = nullptr)
{
    sys::SpillSort s(memoria);
    for (const Par& p : entrada)
        s.add(p.first, p.second);
    s.finish();
    std::vector<Par> salida;
    while (s.next())
        salida.emplace_back(std::string(s.key()), std::string(s.record()));
    if (tandas)
        *tandas = s.runsWritten();
    return salida;
}

std::vector<Par> Esperado(std::vector<Par> v)
{
    std::stable_sort(v.begin(), v.end(), [](const Par& a, const Par& b) { return a.first < b.first; });
    return v;
}

} // namespace

// Keys that repeat, that are prefixes of others, that hold zero bytes or
// are empty, in memory alone and spilled over many runs: the order is that
// of their bytes, equal keys in the order they came.
TEST(SpillSort, OrdenaComoSusBytesYDejaLosIgualesEnSuOrden)
{
    std::mt19937 azar(7);
    std::vector<Par> entrada;
    const std::string claves[] = {"", "a", "ab", std::string("ab\0", 3), "abc", "b", std::string("\xff", 1), "5600"};
    for (int i = 0; i < 20000; ++i) {
        std::string clave = claves[azar() % std::size(claves)];
        if (azar() % 3 == 0)
            clave += std::to_string(azar() % 50);
        entrada.emplace_back(clave, "fila " + std::to_string(i));
    }
    const std::vector<Par> esperado = Esperado(entrada);
    for (const std::size_t memoria : {std::size_t(64) << 20, std::size_t(4096), std::size_t(1)}) {
        SCOPED_TRACE(memoria);
        int tandas = -1;
        EXPECT_EQ(Ordena(entrada, memoria, &tandas), esperado);
        EXPECT_EQ(tandas > 0, memoria < (std::size_t(1) << 20));
    }
}

// A record larger than what is read from the file at a time comes back whole.
TEST(SpillSort, UnaFilaGrandeVuelveEntera)
{
    const std::vector<Par> entrada = {
        {"c", std::string(700000, 'x')}, {"a", "corta"}, {"b", std::string(300000, 'y')}, {"a", ""}};
    EXPECT_EQ(Ordena(entrada, 1), Esperado(entrada));
}

TEST(SpillSort, SinFilas)
{
    sys::SpillSort s;
    s.finish();
    EXPECT_FALSE(s.next());
    EXPECT_FALSE(s.next());
}
