#pragma once
#include "Direitos.h"
