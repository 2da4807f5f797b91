#pragma once
// Kept for the files that still include it: the mask file lives in MascarasConsultas.h.
#include "core/MascarasConsultas.h"
