#pragma once
#include "data/CaminhoIni.h"
