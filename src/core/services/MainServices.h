#pragma once

// The main window's services are declared in MainWindowServices.h.
#include "core/services/MainWindowServices.h"
