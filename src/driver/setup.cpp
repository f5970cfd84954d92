#include "driver/setup.h"
