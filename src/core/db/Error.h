#pragma once

// The engine layer over SQLite: its failure type.

#include "core/AppError.h"

namespace db {

// A failure of the engine: SQLite's extended code and message, or the layer's own.
class Error : public AppError
{
public:
    using AppError::AppError;
};

} // namespace db
