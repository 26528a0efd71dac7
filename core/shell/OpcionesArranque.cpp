/*
 * Gives every caller the same options object, built on first use.
 */
#include "core/shell/OpcionesArranque.h"

OpcionesArranque& OpcionesDeArranque()
{
    static OpcionesArranque o;
    return o;
}
