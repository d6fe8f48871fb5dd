// The files the program carries live in this library's Qt resources (:/recursos/TYPE/NAME).
#include "util/RecursosEmbutidos.h"

const char* RecursosEmbutidosDescricao() { return "recursos do programa"; }
