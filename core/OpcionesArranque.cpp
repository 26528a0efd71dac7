#include "core/OpcionesArranque.h"

OpcionesArranque& OpcionesDeArranque()
{
    static OpcionesArranque o;
    return o;
}
