#pragma once
// The year-end tests write their journal rows as they stand with `anotaFila`.
#include "common/AnioPrueba.h"
